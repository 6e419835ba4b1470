#!/usr/bin/env bash
# Builds and runs every test: the plain build, the AddressSanitizer+UBSan
# build, the runs of the real binary under valgrind's memcheck, the Windows
# cross build under wine, the Debian package, and a short run of every fuzz
# target.
set -euo pipefail
"$(dirname "$0")/deps.sh" test
cd "$(dirname "$0")/.."
jobs=$(nproc)
export LANG=C.UTF-8

# Each stage is a CMake workflow preset (configure, build, test); the jobs
# come from the environment, as presets cannot take them.
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs CTEST_PARALLEL_LEVEL=$jobs

echo "== build and test"
cmake --workflow --preset default

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
cmake --workflow --preset asan

echo "== valgrind memcheck on the runs of the real binary"
logs=$(mktemp -d)
UPLOADS_WRAPPER="valgrind -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite --log-file=$logs/memcheck-%p.log" \
  ctest --preset default -j "$jobs" -L 'e2e|fault|view|hostile'
if find "$logs" -name 'memcheck-*.log' -size +0 | grep -q .; then
  cat "$logs"/memcheck-*.log
  echo "valgrind reported errors" >&2
  exit 1
fi
rm -rf "$logs"

echo "== Windows: the mingw-w64 cross build and its tests under wine"
cmake --workflow --preset mingw

echo "== the Debian package"
# As root (CI) it is installed, used and removed again as well.
if [ "$(id -u)" = 0 ]; then scripts/package.sh --install; else scripts/package.sh; fi

if [ -x scripts/fuzz.sh ]; then
  echo "== fuzz targets, a short bounded run each"
  scripts/fuzz.sh "${FUZZ_SECONDS:-10}"
fi
echo "== all tests passed"
