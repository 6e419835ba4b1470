#!/bin/sh
# The Windows zip as `cpack` makes it from the mingw build, made into a
# scratch directory, against what the README's Windows section says of it:
#
# - it holds one folder named for the version, and in it the two programs,
#   the UPLOADS.CNF to edit (Windows paths, CR LF), the README, copyright.txt,
#   the licence, both man pages as HTML and the example board, and nothing
#   else: nothing of the Debian package and no list a run wrote;
# - the folder's content copied to C:\BBS of a wine prefix, the example lists
#   and PCBOARD.DAT put where the UPLOADS.CNF names them, the README's own
#   Task Scheduler command runs from another folder, the way Task Scheduler
#   starts it, and writes the list; every C:\ path the section names is
#   there afterwards;
# - copyright.txt names every library the linker took into the programs
#   (their link maps), and not the C library of Linux.
#
#   windows_zip.sh BUILD_DIR UNZIP VERSION WINE_RUN PREFIX
set -eu
build=${1:?usage: windows_zip.sh BUILD_DIR UNZIP VERSION WINE_RUN PREFIX}
unzip=${2:?unzip}
version=${3:?version}
wine_run=${4:?wine_run}
prefix=${5:?prefix}
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
drive=$prefix/drive_c
trap 'rm -rf "$work" "$drive/BBS" "$drive/PCB"' EXIT

cpack --config "$build/CPackConfig.cmake" -G ZIP -B "$work" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
zip=$work/uploads-$version-win64.zip
[ -f "$zip" ] || { echo "cpack made no $(basename "$zip"):"; ls "$work"; exit 1; }

top=uploads-$version-win64
licence=
[ -f "$source/LICENSE" ] && licence="
$top/LICENSE.txt"
expected=$(LC_ALL=C sort <<LIST
$top/README.md
$top/UPLOADS.CNF
$top/copyright.txt$licence
$top/example/UPLOADS.CNF
$top/example/lists/FILES.3
$top/example/lists/SIZE.3
$top/example/pcb/PCBOARD.DAT
$top/uploads-view.exe
$top/uploads-view.html
$top/uploads.exe
$top/uploads.html
LIST
)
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
    grep -q 'id="SYNOPSIS"' "$out/$page.html" && grep -q 'id="WINDOWS"' "$out/$page.html" ||
    { echo "$page.html is not the man page as HTML with its WINDOWS section"; exit 1; }
done
for file in README.md example/UPLOADS.CNF example/lists/FILES.3 example/lists/SIZE.3 example/pcb/PCBOARD.DAT; do
  cmp "$out/$file" "$source/$file" || { echo "$file is not the one of the source"; exit 1; }
done
[ -z "$licence" ] || cmp "$out/LICENSE.txt" "$source/LICENSE" || { echo "LICENSE.txt is not the LICENSE of the source"; exit 1; }

# The README's Windows section, its folder and what it says is in it.
sed -n '/^## Windows$/,/^## /p' "$source/README.md" >"$work/section"
contents=$(sed -n '/^holds one folder/,/inside that folder/p' "$work/section" | tr '\n' ' ' |
  sed 's/Copy what.*//' | grep -o '`[^`]*`' | tr -d '`')
[ "$(echo "$contents" | head -n 1)" = "$top\\" ] || { echo "the README names the folder otherwise: $(echo "$contents" | head -n 1)"; exit 1; }
for name in $(echo "$contents" | tail -n +2); do
  # The zip takes the licence from the source's LICENSE, when there is one.
  [ "$name" = LICENSE.txt ] && [ -z "$licence" ] && continue
  path=$out/$(echo "$name" | tr '\\' /)
  [ -e "$path" ] || { echo "the README says the folder holds $name; the zip does not"; exit 1; }
done

# The configuration to edit: nine lines of CR LF, the directories the README names.
printf 'C:\\PCB\\LISTS\r\n' >"$work/first"
printf 'C:\\PCB\r\n' >"$work/last"
[ "$(wc -l <"$out/UPLOADS.CNF")" = 9 ] && [ "$(grep -c "$(printf '\r')\$" "$out/UPLOADS.CNF")" = 9 ] &&
  head -n 1 "$out/UPLOADS.CNF" | cmp -s - "$work/first" && tail -n 1 "$out/UPLOADS.CNF" | cmp -s - "$work/last" ||
  { echo "UPLOADS.CNF is not nine CR LF lines from C:\\PCB\\LISTS to C:\\PCB:"; cat -A "$out/UPLOADS.CNF"; exit 1; }
grep -qF '(`C:\PCB\LISTS`), its last the' "$work/section" && grep -qF '(`C:\PCB`)' "$work/section" ||
  { echo "the README names other directories than UPLOADS.CNF"; exit 1; }

# The README's route: the folder's content in C:\BBS, the board where
# UPLOADS.CNF says, and the nightly task's command as the README gives it.
rm -rf "$drive/BBS" "$drive/PCB"
mkdir -p "$drive/PCB/LISTS"
cp -r "$out" "$drive/BBS"
cp "$source/example/lists/FILES.3" "$source/example/lists/SIZE.3" "$drive/PCB/LISTS/"
cp "$source/example/pcb/PCBOARD.DAT" "$drive/PCB/"
line=$(grep '^    schtasks /Create ' "$work/section") || { echo "the README has no schtasks line"; exit 1; }
for option in '/RU ' '/SC DAILY' '/TR "cmd /c \"'; do
  case $line in *"$option"*) ;; *) echo "the schtasks line lacks $option"; exit 1 ;; esac
done
# What /TR holds, its \" the quotes schtasks keeps: cmd /c "...".
task=$(printf '%s\n' "$line" | sed 's/.* \/TR "cmd \/c \\"\(.*\)\\""$/\1/')
(cd "$work" && "$wine_run" "$prefix" cmd /c "$task" </dev/null >"$work/task.out" 2>&1) ||
  { echo "the task's command failed: $task"; cat "$work/task.out" "$drive/BBS/uploads.log" 2>/dev/null; exit 1; }
[ -s "$drive/PCB/LISTS/UPLOADS.3" ] || { echo "the task's command wrote no C:\\PCB\\LISTS\\UPLOADS.3"; ls -R "$drive/PCB"; exit 1; }
# And the viewer on it, as the README tries it by hand.
grep -qxF '    uploads-view.exe C:\PCB\LISTS\UPLOADS.3' "$work/section" || { echo "the README shows no list"; exit 1; }
"$wine_run" "$prefix" "$drive/BBS/uploads-view.exe" 'C:\PCB\LISTS\UPLOADS.3' </dev/null >"$work/shown" ||
  { echo "uploads-view.exe C:\\PCB\\LISTS\\UPLOADS.3 failed"; exit 1; }
grep -q 'The Harbour Light BBS' "$work/shown" || { echo "uploads-view.exe showed no list:"; cat "$work/shown"; exit 1; }
for name in $(grep -o '`C:\\[^` ]*`' "$work/section" | tr -d '`' | sort -u); do
  path=$drive/$(echo "$name" | cut -c4- | tr '\\' /)
  case $name in 'C:\Windows\System32') path=$drive/windows/system32 ;; esac
  [ -e "$path" ] || { echo "the README names $name; after the task's run it is not there"; exit 1; }
done

# copyright.txt against the link maps: every archive the linker took a
# member of, and every object it loaded, from the toolchain is named there;
# the number formatting of gdtoa by name.
for map in "$build/uploads.map" "$build/uploads-view.map"; do
  [ -s "$map" ] || { echo "no link map $map"; exit 1; }
done
taken=$(for map in "$build/uploads.map" "$build/uploads-view.map"; do
  grep -o '^/usr/[^ ()]*\.a([^)]*)' "$map" || true
  grep -o '^LOAD /usr/[^ ]*\.o$' "$map" | cut -c6- || true
done | sed -e 's/.*\///' -e '/gdtoa/{s/(.*$/(gdtoa/;b' -e '}' -e 's/(.*$//' | LC_ALL=C sort -u)
[ -n "$taken" ] || { echo "the link maps name nothing of the toolchain"; exit 1; }
for part in $taken; do
  case $part in
    libstdc++.a) word=libstdc++ ;;
    libgcc.a) word=libgcc ;;
    libgcc_eh.a) word=libgcc_eh ;;
    crtbegin.o | crtend.o) word=crtbegin ;;
    libpthread.a | libwinpthread.a) word=winpthreads ;;
    crt2.o) word="start-up code" ;;
    libmingw32.a) word=libmingw32 ;;
    libmingwex.a) word=libmingwex ;;
    'libmingwex.a(gdtoa') word=gdtoa ;;
    libmoldname.a | libkernel32.a | libmsvcrt.a | libshell32.a | libuser32.a | libadvapi32.a) word="import libraries" ;;
    *) echo "the programs hold $part, which copyright.txt does not account for"; exit 1 ;;
  esac
  grep -qF "$word" "$out/copyright.txt" || { echo "copyright.txt does not name $word ($part)"; exit 1; }
done
if grep -qi 'GNU C Library\|glibc' "$out/copyright.txt"; then
  echo "copyright.txt names the C library of Linux"; exit 1
fi
echo "the zip holds the expected $(printf '%s\n' "$expected" | wc -l) files in $top, the README's route runs"
