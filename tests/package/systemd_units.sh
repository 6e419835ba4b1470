#!/bin/sh
# The systemd units as `cmake --install` puts them: installed into a scratch
# prefix, they name the program installed there, and systemd-analyze verify
# finds nothing to say about the service (an instance of the template) or
# the timer. Unknown keys are only warned about, so any message fails.
# No running systemd is needed. Then the service's hardening as systemd
# rates it offline: an exposure of at most 2.0.
#
#   systemd_units.sh BUILD_DIR
set -eu
build=${1:?usage: systemd_units.sh BUILD_DIR}
command -v systemd-analyze >/dev/null || { echo "systemd-analyze is not installed (Debian package systemd)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/usr" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
units=$work/usr/lib/systemd/system
for unit in uploads@.service uploads@.timer; do
  [ -f "$units/$unit" ] || { echo "no $unit installed"; exit 1; }
done
want="ExecStart=$work/usr/bin/uploads \$OPTIONS \${CONFIGFILE} \${CONFERENCE}"
grep -qxF "$want" "$units/uploads@.service" || { echo "the service does not start the installed program:"; grep ExecStart "$units/uploads@.service"; exit 1; }
[ -x "$work/usr/bin/uploads" ] || { echo "the program named is not installed"; exit 1; }

status=0
systemd-analyze verify --man=no "$units/uploads@board.service" "$units/uploads@board.timer" >"$work/verify.log" 2>&1 || status=$?
if [ "$status" != 0 ] || [ -s "$work/verify.log" ]; then
  echo "systemd-analyze verify (exit code $status):"
  cat "$work/verify.log"
  exit 1
fi
grep -qx 'Persistent=true' "$units/uploads@.timer" || { echo "the timer does not catch up on a missed night"; exit 1; }
grep -qx 'WantedBy=timers.target' "$units/uploads@.timer" || { echo "the timer cannot be enabled"; exit 1; }
grep -qx 'SyslogLevelPrefix=yes' "$units/uploads@.service" || { echo "the journal does not read the priority of a failure's lines"; exit 1; }
if grep -q '^\[Install\]' "$units/uploads@.service"; then echo "the service is meant to be started by its timer only"; exit 1; fi

if ! systemd-analyze security --offline=true --threshold=20 --no-pager "$units/uploads@board.service" >"$work/security.log" 2>&1; then
  grep -E '✗|Overall' "$work/security.log"
  echo "the service is less hardened than an exposure of 2.0"
  exit 1
fi
echo "verified: $(grep Overall "$work/security.log")"
