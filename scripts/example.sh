#!/usr/bin/env bash
# Builds the utility and its viewer, runs the utility on the example board for
# conference 3, then shows the list file it wrote through uploads-view: in
# colour on a terminal, as plain text in a pipe or a file (or with NO_COLOR
# set, or TERM dumb), and says where the file is.
set -euo pipefail
"$(dirname "$0")/deps.sh" example
cd "$(dirname "$0")/.."
cmake --preset example >/dev/null
cmake --build --preset example -j "$(nproc)" --target uploads uploads-view
cd example
status=0
../build-example/uploads UPLOADS.CNF 3 || status=$?
echo "exit code $status"
[ "$status" -eq 0 ] || exit "$status"
../build-example/uploads-view lists/UPLOADS.3
echo "The list is example/lists/UPLOADS.3 (code page 437 with @X colour codes, as the board shows it)."
