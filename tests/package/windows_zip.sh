#!/bin/sh
# The Windows zip as `cpack` makes it from the mingw build: made into a
# scratch directory, it holds the two programs, the README, the copyright,
# both man pages as HTML and the example board, under one folder named for
# the version, and nothing else: nothing of the Debian package (gzipped
# pages, the picture, the systemd units) and no list a run wrote.
#
#   windows_zip.sh BUILD_DIR UNZIP VERSION
set -eu
build=${1:?usage: windows_zip.sh BUILD_DIR UNZIP VERSION}
unzip=${2:?unzip}
version=${3:?version}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -G ZIP -B "$work" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
zip=$work/uploads-$version-win64.zip
[ -f "$zip" ] || { echo "cpack made no $(basename "$zip"):"; ls "$work"; exit 1; }

top=uploads-$version-win64
expected="$top/README.md
$top/copyright.txt
$top/example/UPLOADS.CNF
$top/example/lists/FILES.3
$top/example/lists/SIZE.3
$top/example/pcb/PCBOARD.DAT
$top/uploads-view.exe
$top/uploads-view.html
$top/uploads.exe
$top/uploads.html"
actual=$("$unzip" -Z1 "$zip" | grep -v '/$' | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
  echo "the zip holds other files:"
  printf '%s\n' "$expected" >"$work/expected"
  printf '%s\n' "$actual" >"$work/actual"
  diff "$work/expected" "$work/actual" || true
  exit 1
fi

"$unzip" -q "$zip" -d "$work/out"
out=$work/out/$top
for exe in uploads.exe uploads-view.exe; do
  [ "$(head -c 2 "$out/$exe")" = MZ ] || { echo "$exe is no Windows executable"; exit 1; }
done
for page in uploads uploads-view; do
  title=$(echo "$page" | tr a-z A-Z)
  grep -q '<html' "$out/$page.html" && grep -qF "<title>$title(1)</title>" "$out/$page.html" &&
    grep -q 'id="SYNOPSIS"' "$out/$page.html" || { echo "$page.html is not the man page as HTML"; exit 1; }
done
for file in README.md example/UPLOADS.CNF example/lists/FILES.3 example/lists/SIZE.3 example/pcb/PCBOARD.DAT; do
  cmp "$out/$file" "$(dirname "$0")/../../$file" || { echo "$file is not the one of the source"; exit 1; }
done
echo "the zip holds the expected $(printf '%s\n' "$expected" | wc -l) files"
