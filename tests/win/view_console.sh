#!/bin/sh
# uploads-view.exe on a console under wine, the console on a real terminal
# (tmux), with TERM unset as on every Windows console: with nothing chosen it
# writes the colours, the very sequences --ansi writes to a pipe, whatever
# TERM says; NO_COLOR and --plain still mean none, and so does a pipe.
#
# wine's console takes virtual-terminal processing when asked (its mode reads
# back with the bit set) but shows the sequences as text, each byte a cell of
# its own between its cursor sequences. So the bytes are read as the terminal
# got them, less those cursor sequences, rather than as the pane's colours.
#
#   view_console.sh WINE_RUN PREFIX VIEWER
set -eu
wine_run=${1:?usage: view_console.sh WINE_RUN PREFIX VIEWER}
prefix=${2:?prefix}
viewer=${3:?viewer}
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 1; }
work=$(mktemp -d)
server=uploads-view-console-$$
trap 'tmux -L "$server" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

# One row in two colours, short enough that no sequence wraps.
printf '@X0EYellow @X1Fon blue\r\n' >"$work/UPLOADS.1"

# The SGR sequences in a stream, one a line.
sgr() { LC_ALL=C grep -ao "$(printf '\033')\[[0-9;]*m" "$1" || true; }

env -u TERM "$wine_run" "$prefix" "$viewer" --ansi "$work/UPLOADS.1" >"$work/ansi" </dev/null
sgr "$work/ansi" >"$work/expected"
[ -s "$work/expected" ] || { echo "--ansi wrote no colour"; cat -v "$work/ansi"; exit 1; }

# Runs the viewer in a pane of its own: ENV... [OPTION] is what precedes the
# file. Leaves what the terminal got, cursor sequences removed, in $work/got.
on_console() {
  rm -f "$work/go" "$work/status" "$work/raw"
  tmux -L "$server" kill-server 2>/dev/null || true
  tmux -L "$server" -f /dev/null new-session -d -x 80 -y 25 \
    "while [ ! -e '$work/go' ]; do sleep 0.05; done; env -u TERM $* '$work/UPLOADS.1' </dev/null; echo \$? >'$work/status'; sleep 30"
  tmux -L "$server" pipe-pane -o "cat >'$work/raw'"
  : >"$work/go"
  tries=0
  until [ -s "$work/status" ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 600 ] || { echo "the run on the console did not end"; exit 1; }
    sleep 0.1
  done
  sleep 0.3
  tmux -L "$server" kill-server 2>/dev/null || true
  [ "$(cat "$work/status")" = 0 ] || { echo "$*: exit status $(cat "$work/status")"; exit 1; }
  LC_ALL=C sed "s/$(printf '\033')\[?25[lh]//g" "$work/raw" >"$work/got"
}

status=0
# label, the environment and option, colours or none
while IFS='|' read -r label environment option want; do
  on_console "$environment" "'$wine_run' '$prefix' '$viewer'" $option
  sgr "$work/got" >"$work/sequences"
  if [ "$want" = colours ]; then
    if ! cmp -s "$work/expected" "$work/sequences"; then
      echo "$label: the console did not get the sequences of --ansi"
      diff "$work/expected" "$work/sequences" || true
      status=1
    fi
  elif [ -s "$work/sequences" ]; then
    echo "$label: colours on the console"; cat -v "$work/sequences"; status=1
  fi
done <<EOF
TERM unset|||colours
TERM dumb|TERM=dumb||colours
NO_COLOR set|NO_COLOR=1||none
--plain||--plain|none
EOF

# A pipe is no console, whatever TERM says.
TERM=xterm-256color "$wine_run" "$prefix" "$viewer" "$work/UPLOADS.1" </dev/null >"$work/piped"
if [ -n "$(sgr "$work/piped")" ]; then
  echo "a pipe got colours"; status=1
fi
[ "$status" = 0 ] && echo "colours on wine's console with TERM unset, none where they must not be"
exit "$status"
