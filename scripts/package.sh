#!/usr/bin/env bash
# Builds the Debian package from debian/ with dpkg-buildpackage, twice, in two
# copies of the checkout's files, and checks that both builds give the same
# bytes; lints it with lintian (no error, no warning, no override), checks
# the programs' hardening and their shared C library, and what the package
# holds. With --install (root only) it also installs the package, runs the
# example board with it, enables a timer the way a sysop does, removes the
# package (no link left) and purges it (nothing of it left).
#
# Needs dpkg-dev, debhelper, cmake, ninja-build, g++, lintian and devscripts
# (hardening-check); --install needs man-db and systemd (systemctl).
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "package.sh: $*" >&2
  exit 1
}

install=0
case "${1:-}" in
  "") ;;
  --install) install=1 ;;
  *) echo "usage: scripts/package.sh [--install]" >&2; exit 2 ;;
esac

for tool in git dpkg-buildpackage dh cmake ninja g++ readelf dpkg-deb lintian hardening-check gzip; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps.sh test installs what the package needs)"
done
[ -d .git ] || [ -f .git ] || fail "not a git checkout: the package is built from the files git knows"

work=$(mktemp -d)
installed=0
cleanup() {
  [ "$installed" -eq 0 ] || dpkg --purge uploads >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

version=$(dpkg-parsechangelog -l debian/changelog -S Version)
project=$(sed -n 's/^project(uploads VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ "$version" = "$project" ] || fail "debian/changelog is at $version, CMakeLists.txt at $project"
arch=$(dpkg --print-architecture)
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

# The files git knows, as they stand in the checkout (uncommitted edits too),
# copied to DIR/uploads-VERSION; the package is built there, so nothing of
# the build lands in the checkout or beside it.
build_in() {
  local source=$1/uploads-$version
  mkdir -p "$source"
  git ls-files -z | while IFS= read -r -d '' file; do
    [ -e "$file" ] || [ -L "$file" ] || continue
    cp -P --parents "$file" "$source"
  done
  (cd "$source" && dpkg-buildpackage -us -uc -b -J"$jobs") >"$1/build.log" 2>&1 ||
    { tail -40 "$1/build.log" >&2; fail "dpkg-buildpackage failed in $1 (the log's end above)"; }
}

echo "== build the package (dpkg-buildpackage, twice)"
build_in "$work/one"
build_in "$work/two"
deb=$work/one/uploads_${version}_${arch}.deb
[ -f "$deb" ] || fail "dpkg-buildpackage made no $(basename "$deb")"
echo "$(basename "$deb")"

echo "== the two builds"
# Another directory, another time: the same commit gives the same bytes
# (dpkg-buildpackage dates everything from the changelog's last entry).
for built in "$work"/one/*.deb; do
  other=$work/two/$(basename "$built")
  [ -f "$other" ] || fail "the second build made no $(basename "$built")"
  cmp -s "$built" "$other" && continue
  if command -v diffoscope >/dev/null; then
    diffoscope --text - "$built" "$other" >&2 || true
  else
    for side in one two; do
      mkdir -p "$work/diff/$side"
      dpkg-deb --raw-extract "$work/$side/$(basename "$built")" "$work/diff/$side"
    done
    diff -r "$work/diff/one" "$work/diff/two" >&2 || true
  fi
  fail "two builds of the same files give different $(basename "$built")"
done
echo "the same bytes: $(cd "$work/one" && ls ./*.deb | sed 's|^\./||' | tr '\n' ' ')"

echo "== lintian"
# Every tag, pedantic ones too, shown; none of them an error or a warning,
# and none overridden: the package ships no override and the source has none.
lintian_log=$work/lintian.log
lintian -EviIL +pedantic --show-overrides --fail-on error,warning "$work/one/uploads_${version}_${arch}.changes" \
  >"$lintian_log" 2>&1 || { cat "$lintian_log" >&2; fail "lintian found errors or warnings"; }
grep -E '^[A-Z]: ' "$lintian_log" || echo "no tags"
grep -q '^O: ' "$lintian_log" && fail "lintian shows overridden tags"
find debian -name '*lintian-overrides*' | grep -q . && fail "debian/ holds a lintian override"

echo "== contents"
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = uploads ] || fail "package name is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "version is $(field Version), not $version"
[ "$(field Section)" = utils ] || fail "section is $(field Section)"
for library in libc6 libstdc++6; do
  field Depends | grep -q "$library" || fail "no dependency on $library: $(field Depends)"
done

expected="./
./etc/
./etc/uploads/
./etc/uploads/example.conf
./usr/
./usr/bin/
./usr/bin/uploads
./usr/bin/uploads-view
./usr/lib/
./usr/lib/systemd/
./usr/lib/systemd/system/
./usr/lib/systemd/system/uploads@.service
./usr/lib/systemd/system/uploads@.timer
./usr/share/
./usr/share/doc/
./usr/share/doc/uploads/
./usr/share/doc/uploads/README.md.gz
./usr/share/doc/uploads/changelog.gz
./usr/share/doc/uploads/copyright
./usr/share/doc/uploads/docs/
./usr/share/doc/uploads/docs/uploads-view-html.png
./usr/share/doc/uploads/example/
./usr/share/doc/uploads/example/UPLOADS.CNF
./usr/share/doc/uploads/example/lists/
./usr/share/doc/uploads/example/lists/FILES.3
./usr/share/doc/uploads/example/lists/SIZE.3
./usr/share/doc/uploads/example/pcb/
./usr/share/doc/uploads/example/pcb/PCBOARD.DAT
./usr/share/man/
./usr/share/man/man1/
./usr/share/man/man1/uploads-view.1.gz
./usr/share/man/man1/uploads.1.gz"
actual=$(dpkg-deb --contents "$deb" | awk '{print $6}' | sort)
[ "$actual" = "$expected" ] || fail "the package holds other files:
$(diff <(echo "$expected") <(echo "$actual") || true)"
if dpkg-deb --contents "$deb" | awk '$2 != "root/root"' | grep -q .; then
  fail "files not owned by root in the package"
fi
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep . | sort | tr '\n' ' ')
[ "$control" = "conffiles control md5sums postrm prerm " ] || fail "the control archive holds $control"
[ "$(dpkg-deb --info "$deb" conffiles)" = /etc/uploads/example.conf ] || fail "the conffiles are not /etc/uploads/example.conf"

root=$work/root
dpkg-deb --extract "$deb" "$root"
for gz in usr/share/man/man1/uploads.1.gz usr/share/man/man1/uploads-view.1.gz usr/share/doc/uploads/changelog.gz; do
  # gzip -9n: no name, no time stamp, best compression.
  header=$(head -c 10 "$root/$gz" | od -An -tx1 | tr -d ' \n')
  [ "$header" = 1f8b0800000000000203 ] || fail "$gz is not gzip -9n (header $header)"
done
cmp <(gzip -dc "$root/usr/share/man/man1/uploads.1.gz") man/uploads.1 || fail "uploads.1.gz is not man/uploads.1"
cmp <(gzip -dc "$root/usr/share/doc/uploads/changelog.gz") debian/changelog || fail "changelog.gz is not debian/changelog"
cmp "$root/usr/share/doc/uploads/copyright" debian/copyright || fail "the copyright file is not debian/copyright"
cmp "$root/etc/uploads/example.conf" dist/systemd/example.conf || fail "example.conf is not dist/systemd/example.conf"
cmp "$root/usr/share/doc/uploads/example/lists/FILES.3" example/lists/FILES.3 || fail "FILES.3 differs"
[ "$("$root/usr/bin/uploads-view" --version)" = "uploads-view (uploads) $version" ] ||
  fail "the packaged uploads-view gives another version"
[ "$("$root/usr/bin/uploads" --version)" = "uploads $version" ] || fail "the packaged uploads gives another version"
# The units name the packaged program.
grep -qx 'ExecStart=/usr/bin/uploads $OPTIONS ${CONFIGFILE} ${CONFERENCE}' "$root/usr/lib/systemd/system/uploads@.service" ||
  fail "uploads@.service does not start /usr/bin/uploads"

echo "== the programs: shared C library, hardening"
for program in uploads uploads-view; do
  file=$root/usr/bin/$program
  # (readelf's whole answer first: grep -q leaving a pipe early would fail it under pipefail.)
  dynamic=$(readelf -d "$file")
  for needed in libc.so.6 libstdc++.so.6; do
    grep -qF "(NEEDED)             Shared library: [$needed]" <<<"$dynamic" || fail "$program does not take $needed shared"
  done
  grep -q 'Requesting program interpreter' <<<"$(readelf -l "$file")" || fail "$program has no program interpreter"
  grep -q 'BIND_NOW' <<<"$dynamic" || fail "$program is not bound at start"
  # Control-flow protection is marked in a program only when every object
  # linked into it is: Debian 12's C library start files are not, so no
  # program of it can pass that check; the compiler's flag is given anyway.
  hardening-check --nocfprotection "$file" || fail "hardening-check fails on $program"
done

if [ "$install" -eq 0 ]; then
  echo "== package checked: $(basename "$deb")"
  exit 0
fi

echo "== install, use, enable, remove, purge"
[ "$(id -u)" -eq 0 ] || fail "--install needs root"
for tool in man systemctl; do
  command -v "$tool" >/dev/null || fail "$tool is missing (apt-get install man-db systemd)"
done
dpkg-query -W -f='${Status}' uploads 2>/dev/null | grep -q 'installed' && fail "uploads is installed already; not touching it"
paths=$(dpkg-deb --contents "$deb" | awk '{print substr($6, 2)}' | grep -v '/$')
for path in $paths /etc/uploads; do
  [ ! -e "$path" ] || fail "$path exists already; not overwriting it"
done
find /etc/systemd -name 'uploads@*' | grep -q . && fail "/etc/systemd holds uploads@ units already; not touching them"

dpkg -i "$deb"
installed=1
[ "$(man -w uploads)" = /usr/share/man/man1/uploads.1.gz ] || fail "man -w uploads gives '$(man -w uploads)'"
[ "$(man -w uploads-view)" = /usr/share/man/man1/uploads-view.1.gz ] || fail "man -w uploads-view fails"
MANWIDTH=80 man uploads 2>/dev/null | grep -q 'EXIT STATUS' || fail "man uploads shows no page"
[ "$(command -v uploads)" = /usr/bin/uploads ] || fail "uploads is not /usr/bin/uploads"
[ "$(dpkg-query -W -f='${Conffiles}' uploads | awk 'NF {print $1}')" = /etc/uploads/example.conf ] ||
  fail "/etc/uploads/example.conf is not the package's conffile"

# The example board, copied from the package's documents, run as the
# README's quick start runs it.
cp -r /usr/share/doc/uploads/example "$work/board"
status=0
(cd "$work/board" && uploads UPLOADS.CNF 3 </dev/null >"$work/run.out" 2>&1) || status=$?
[ "$status" -eq 0 ] || { cat "$work/run.out" >&2; fail "the installed uploads ends with $status on the example board"; }
uploads-view --plain "$work/board/lists/UPLOADS.3" >"$work/view.out" || fail "uploads-view cannot show the list written"
grep -q '[0-9]' "$work/view.out" || fail "the list written shows nothing"

if command -v systemd-analyze >/dev/null; then
  systemd-analyze verify --man=no /usr/lib/systemd/system/uploads@board.service /usr/lib/systemd/system/uploads@board.timer ||
    fail "the installed units do not verify"
fi
find /etc/systemd -name 'uploads@*' | grep -q . && fail "installing enabled a unit"

# As a sysop sets up a board: its environment file and an enabled timer,
# which makes only a link and needs no running systemd.
link=/etc/systemd/system/timers.target.wants/uploads@x.timer
cp /etc/uploads/example.conf /etc/uploads/x.conf
systemctl enable uploads@x.timer
[ -L "$link" ] || fail "systemctl enable made no $link"

dpkg --remove uploads
[ ! -e "$link" ] && [ ! -L "$link" ] || fail "$link is left after the package was removed"
for path in $paths; do
  [ "$path" = /etc/uploads/example.conf ] && continue
  [ ! -e "$path" ] || fail "$path is left after dpkg --remove"
done
[ -f /etc/uploads/example.conf ] || fail "the conffile went with dpkg --remove; only a purge takes it"

dpkg --purge uploads
installed=0
dpkg-query -W -f='${Status}' uploads 2>/dev/null | grep -q 'installed' && fail "uploads is still known to dpkg"
for path in $paths /usr/share/doc/uploads; do
  [ ! -e "$path" ] || fail "$path is left after dpkg --purge"
done
# The sysop's own environment file is not the package's: it stays, alone.
[ "$(ls -A /etc/uploads 2>/dev/null)" = x.conf ] || fail "/etc/uploads after dpkg --purge is not the sysop's x.conf alone"
rm /etc/uploads/x.conf
rmdir /etc/uploads
left=$(find /etc/systemd -name 'uploads@*')
[ -z "$left" ] || fail "left in /etc/systemd after dpkg --purge: $left"
echo "== package installed, used, removed and purged cleanly: $(basename "$deb")"
