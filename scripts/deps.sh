#!/usr/bin/env bash
# Installs the Debian packages that one of the scripts needs, those that are
# missing only; with everything there it does nothing and prints nothing.
#
#   scripts/deps.sh example|test|bench
#
# As root it runs apt-get itself, otherwise through sudo where sudo works
# without asking for a password. Where neither can, it names the missing
# packages on one line and exits 1. It never prompts.
set -euo pipefail

# The packages of each purpose, the lists to extend. The example builds the
# utility and its viewer; nproc is part of every Debian system.
example=(cmake ninja-build g++)
test=(
  "${example[@]}"
  libgtest-dev               # the tests
  googletest                 # the GoogleTest sources, for the Windows build
  tmux                       # the real binary at 80x25
  valgrind                   # memcheck on the runs of the real binary
  clang libclang-rt-14-dev   # the fuzz targets (libFuzzer)
  strace                     # the trace of the finished list's flushes
  mingw-w64 g++-mingw-w64-x86-64-posix wine64   # the Windows build and its runs
  mandoc man-db              # the man pages
  build-essential dpkg-dev debhelper git   # the .deb, built by dpkg-buildpackage from the files git knows
  lintian devscripts         # the .deb linted; hardening-check on its programs
  systemd                    # systemd-analyze verify on the units
  unzip                      # the Windows zip's contents
  chromium fonts-dejavu-core python3   # the viewer's page in a browser, its screenshot read back
  python3-feedparser         # the night's Atom feed read by a real feed parser
  file                       # the kind of the Windows executable
)
bench=("${example[@]}" gcc hyperfine time valgrind)

usage="usage: scripts/deps.sh example|test|bench"
[ $# = 1 ] || { echo "$usage" >&2; exit 2; }
case $1 in
  example) wanted=("${example[@]}") ;;
  test) wanted=("${test[@]}") ;;
  bench) wanted=("${bench[@]}") ;;
  *) echo "$usage" >&2; exit 2 ;;
esac

# Installed is what dpkg holds as "install ok installed" (for any
# architecture); a name that stands in a list twice is missing once.
declare -A installed=()
while IFS=$'\t' read -r pkg status; do
  [ "$status" != "install ok installed" ] || installed[$pkg]=yes
done < <(dpkg-query -W -f='${Package}\t${Status}\n' "${wanted[@]}" 2>/dev/null)
missing=()
for pkg in "${wanted[@]}"; do
  [ -z "${installed[$pkg]-}" ] || continue
  missing+=("$pkg")
  installed[$pkg]=listed
done
[ ${#missing[@]} -gt 0 ] || exit 0

cannot_install() {
  echo "deps.sh: missing packages: ${missing[*]} — install them with: apt-get install ${missing[*]}" >&2
  exit 1
}
command -v apt-get >/dev/null || cannot_install
if [ "$(id -u)" = 0 ]; then
  as_root=()
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  as_root=(sudo -n)
else
  cannot_install
fi

# apt-get's own report goes to standard error, so a script's standard output
# stays its own. No question reaches the terminal, not even one about a
# changed configuration file of a package that comes along as a dependency.
apt_get() {
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -y \
    -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold "$@" </dev/null >&2
}
echo "deps.sh: installing ${missing[*]}" >&2
# Package lists that do not know every name (a fresh system may have none)
# are fetched first, as a dry run of the install tells; lists that are merely
# old show when a download fails, and are fetched then.
updated=no
if ! apt-get -s install --no-install-recommends "${missing[@]}" >/dev/null 2>&1; then
  apt_get update || true
  updated=yes
fi
if ! apt_get install --no-install-recommends "${missing[@]}"; then
  if [ "$updated" = yes ] || ! { apt_get update && apt_get install --no-install-recommends "${missing[@]}"; }; then
    echo "deps.sh: apt-get could not install: ${missing[*]}" >&2
    exit 1
  fi
fi
