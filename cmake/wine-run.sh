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

# Tests run in parallel: one of them makes the prefix, the others wait.
mkdir -p "$prefix"
(
  flock 9
  if [ ! -f "$prefix/system.reg" ]; then
    "$wine" wineboot --init >/dev/null 2>&1 9>&-
    "$wineserver" -w 9>&-
  fi
  # A server that is already running for the prefix makes this one leave at
  # once. The server must not inherit the lock, or it would hold it for good.
  "$wineserver" -p >/dev/null 2>&1 9>&- || true
) 9>"$prefix.lock"

exec "$wine" "$@"
