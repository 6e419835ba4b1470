#!/usr/bin/env bash
# Builds the utility and runs it on the example board for conference 3, then
# shows the list file it wrote (converted from code page 437 for the terminal).
set -euo pipefail
"$(dirname "$0")/deps.sh" example
cd "$(dirname "$0")/.."
cmake --preset example >/dev/null
cmake --build --preset example -j "$(nproc)" --target uploads
cd example
status=0
../build-example/uploads UPLOADS.CNF 3 || status=$?
echo "exit code $status"
[ "$status" -eq 0 ] || exit "$status"
echo "--- example/lists/UPLOADS.3 ---"
iconv -f CP437 -t UTF-8 lists/UPLOADS.3 | tr -d '\r'
