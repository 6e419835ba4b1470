#!/bin/sh
# wine-run.sh PREFIX PROGRAM [ARGUMENT...]
# Runs a cross-built Windows program under wine in the prefix PREFIX. The
# prefix is made on first use, and its wine server is started once and kept,
# so that a run costs a tenth of a second instead of seconds. Nothing needs a
# display. The program's exit code is this script's.
set -eu
prefix=$1
shift
wine=${UPLOADS_WINE:-/usr/lib/wine/wine64}
wineserver=${UPLOADS_WINESERVER:-/usr/lib/wine/wineserver}
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
# No installers for .NET or the HTML engine: console programs need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

# Tests run in parallel: one of them starts the server, the others wait.
mkdir -p "$prefix"
(
  flock 9
  # 0: a new server; 2: one is running for the prefix already. The server
  # must not inherit the lock, or it would hold it for good.
  if "$wineserver" -p >/dev/null 2>&1 9>&-; then
    # The prefix's own programs (services.exe and the like) start now, the
    # prefix made first if need be, with none of the caller's files open:
    # they live as long as the server and would hold a run's output open.
    init=--init
    [ -f "$prefix/system.reg" ] && init=
    "$wine" wineboot $init </dev/null >/dev/null 2>&1 9>&- || true
  fi
) 9>"$prefix.lock"

exec "$wine" "$@"
