#!/usr/bin/env bash
# Builds the Debian package from the default preset, lints it with lintian
# and checks what it holds. With --install (root only) it also installs the
# package, checks that `man -w uploads` and `uploads-view --version` work
# and that the systemd units verify and are not enabled, removes it again and checks that nothing of it is left.
#
# Needs cmake, ninja-build, g++, dpkg-dev (dpkg-shlibdeps) and lintian;
# --install needs man-db too.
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

for tool in cmake cpack ninja g++ readelf dpkg-deb dpkg-shlibdeps lintian gzip; do
  command -v "$tool" >/dev/null || fail "$tool is missing (apt-get install cmake ninja-build g++ dpkg-dev lintian)"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== build the package (preset default, then package preset deb)"
cmake --preset default >/dev/null
# Only what the package holds: the programs and the gzipped pages.
cmake --build --preset default --target uploads uploads-view uploads_gzipped
rm -f build/uploads_*.deb
cpack --preset deb >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=(build/uploads_*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb in build/"
deb=${debs[0]}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)
[ "$deb" = "build/uploads_${version}_$(dpkg --print-architecture).deb" ] || fail "unexpected package name $deb"
echo "$deb"

echo "== lintian"
# No error and no warning; run as root lintian says it would rather not.
lintian --fail-on error,warning "$deb" 2> >(grep -v 'running with root privileges' >&2)

echo "== contents"
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = uploads ] || fail "package name is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "version is $(field Version), not $version"
[ "$(field Section)" = utils ] || fail "section is $(field Section)"
field Depends | grep -q 'libc6' || fail "no shared library dependencies: $(field Depends)"

expected="./usr/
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
./usr/share/doc/uploads/README.md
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
./usr/share/lintian/
./usr/share/lintian/overrides/
./usr/share/lintian/overrides/uploads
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

dpkg-deb --extract "$deb" "$work/root"
for gz in usr/share/man/man1/uploads.1.gz usr/share/man/man1/uploads-view.1.gz usr/share/doc/uploads/changelog.gz; do
  # gzip -9n: no name, no time stamp, best compression.
  header=$(head -c 10 "$work/root/$gz" | od -An -tx1 | tr -d ' \n')
  [ "$header" = 1f8b0800000000000203 ] || fail "$gz is not gzip -9n (header $header)"
done
cmp <(gzip -dc "$work/root/usr/share/man/man1/uploads.1.gz") man/uploads.1 || fail "uploads.1.gz is not man/uploads.1"
[ "$("$work/root/usr/bin/uploads-view" --version)" = "uploads-view (uploads) $version" ] ||
  fail "the packaged uploads-view gives another version"
[ "$("$work/root/usr/bin/uploads" --version)" = "uploads $version" ] || fail "the packaged uploads gives another version"
# The utility is a static PIE, which starts at process cost; the viewer
# keeps the shared C library.
# (readelf's whole answer first: grep -q leaving a pipe early would fail it under pipefail.)
headers() { readelf "$1" "$work/root/usr/bin/$2"; }
grep -q 'Requesting program interpreter' <<<"$(headers -l uploads)" && fail "the packaged uploads is not static"
grep -q 'DYN (' <<<"$(headers -h uploads)" || fail "the packaged uploads is not position independent"
grep -q 'Requesting program interpreter' <<<"$(headers -l uploads-view)" || fail "the packaged uploads-view is static"
cmp "$work/root/usr/share/doc/uploads/example/lists/FILES.3" example/lists/FILES.3 || fail "FILES.3 differs"
# The units name the packaged program, and nothing enables them: no
# maintainer script at all.
grep -qx 'ExecStart=/usr/bin/uploads $OPTIONS ${CONFIGFILE} ${CONFERENCE}' "$work/root/usr/lib/systemd/system/uploads@.service" ||
  fail "uploads@.service does not start /usr/bin/uploads"
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep . | sort | tr '\n' ' ')
[ "$control" = "control md5sums " ] || fail "the control archive holds more than control and md5sums: $control"

if [ "$install" -eq 0 ]; then
  echo "== package checked: $deb"
  exit 0
fi

echo "== install, use, remove"
[ "$(id -u)" -eq 0 ] || fail "--install needs root"
command -v man >/dev/null || fail "man is missing (apt-get install man-db)"
dpkg-query -W -f='${Status}' uploads 2>/dev/null | grep -qx 'install ok installed' && fail "uploads is installed already; not touching it"
paths=$(dpkg-deb --contents "$deb" | awk '{print substr($6, 2)}' | grep -v '/$')
for path in $paths; do
  [ ! -e "$path" ] || fail "$path exists already; not overwriting it"
done
installed=0
cleanup() {
  [ "$installed" -eq 0 ] || dpkg -r uploads >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
dpkg -i "$deb"
installed=1
[ "$(man -w uploads)" = /usr/share/man/man1/uploads.1.gz ] || fail "man -w uploads gives '$(man -w uploads)'"
[ "$(man -w uploads-view)" = /usr/share/man/man1/uploads-view.1.gz ] || fail "man -w uploads-view fails"
MANWIDTH=80 man uploads 2>/dev/null | grep -q 'EXIT STATUS' || fail "man uploads shows no page"
[ "$(command -v uploads)" = /usr/bin/uploads ] || fail "uploads is not /usr/bin/uploads"
[ "$(uploads-view --version)" = "uploads-view (uploads) $version" ] || fail "uploads-view --version: $(uploads-view --version)"
if command -v systemd-analyze >/dev/null; then
  systemd-analyze verify --man=no /usr/lib/systemd/system/uploads@board.service /usr/lib/systemd/system/uploads@board.timer ||
    fail "the installed units do not verify"
fi
find /etc/systemd -name 'uploads@*' 2>/dev/null | grep -q . && fail "installing enabled a unit"
dpkg -r uploads
installed=0
dpkg-query -W -f='${Status}' uploads 2>/dev/null | grep -qx 'install ok installed' && fail "uploads is still installed"
for path in $paths /usr/share/doc/uploads; do
  [ ! -e "$path" ] || fail "$path is left after dpkg -r"
done
echo "== package installed, used and removed cleanly: $deb"
