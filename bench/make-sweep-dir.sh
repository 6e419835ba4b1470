#!/usr/bin/env bash
# Makes the board for the sweep benchmark: one list directory of 1,000 entries
# and two configurations that differ only in the highest conference that
# PCBOARD.DAT gives, 2000000000 (HIGH.CNF) and 0 (ZERO.CNF). Both run for
# conference 0 with ten uploads.
#
#   make-sweep-dir.sh DIR [old]
#
# Without "old" the only list in reach of either sweep is UPLOADS.0, so both
# runs erase the same and differ only in how far the sweep counts. With "old"
# 42 old lists of other nights are there too, which only the run up to
# 2000000000 erases: that run then also pays for 42 erasures.
#
# Beside the board it writes:
#   DIR/refill.sh  puts back what a run erased (old lists from other nights);
#   DIR/swept      the names a run with HIGH.CNF erases;
#   DIR/kept       the names both runs leave alone.
set -euo pipefail

dir=${1:?usage: make-sweep-dir.sh DIR [old]}
with_old=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$dir"
"$here/make-board.sh" "$dir" 10 2000000000 0 HIGH.CNF pcbhigh
"$here/make-board.sh" "$dir" 10 0 0 ZERO.CNF pcbzero
lists=$dir/lists

# Old lists that the sweep up to 2000000000 erases: conference numbers of all
# sizes, the highest included, and a few written in other cases.
swept=(UPLOADS.1 UPLOADS.2 UPLOADS.3 UPLOADS.4 UPLOADS.7 UPLOADS.8 UPLOADS.9 UPLOADS.10
  UPLOADS.11 UPLOADS.12 UPLOADS.13 UPLOADS.20 UPLOADS.42 UPLOADS.64 UPLOADS.99 UPLOADS.100
  UPLOADS.127 UPLOADS.128 UPLOADS.255 UPLOADS.256 UPLOADS.300 UPLOADS.999 UPLOADS.1000
  UPLOADS.4096 UPLOADS.9999 UPLOADS.10000 UPLOADS.32767 UPLOADS.32768 UPLOADS.65535
  UPLOADS.65536 UPLOADS.100000 UPLOADS.123456 UPLOADS.999999 UPLOADS.1000000
  UPLOADS.16777216 UPLOADS.99999999 UPLOADS.100000000 UPLOADS.1999999999 UPLOADS.2000000000
  uploads.17 Uploads.500 uploads.70000)
[ "$with_old" = old ] || swept=()
# Names the sweep must leave: read-only, a directory, numbers it never forms
# (zeros in front, signs, beyond the highest or the 32-bit range) and others.
kept=(UPLOADS.5 UPLOADS.6 UPLOADS.007 UPLOADS.00 UPLOADS.2000000001 UPLOADS.2147483647
  UPLOADS.2147483648 UPLOADS.9999999999 UPLOADS.12345678901 UPLOADS.-1 UPLOADS.+5
  UPLOADS.BAK UPLOADS.TXT UPLOADS.1A UPLOADS UPLOADS. XUPLOADS.1 UPLOADS.1.BAK)

# An old list of a few kilobytes, as a night with a dozen uploads leaves it.
old_list=$(printf 'an old list of uploads, twenty-five rows of it\r\n%.0s' {1..60})

{
  echo '#!/usr/bin/env bash'
  echo '# Puts back the old lists that a run erased.'
  echo "cd \"\$(dirname \"\$0\")/lists\" || exit 1"
  printf 'old=%q\n' "$old_list"
  for name in UPLOADS.0 ${swept[@]+"${swept[@]}"}; do printf 'printf %%s "$old" > %q\n' "$name"; done
} >"$dir/refill.sh"
chmod +x "$dir/refill.sh"
# No old lists: an empty file, not one blank line that names the directory.
: >"$dir/swept"
[ ${#swept[@]} -eq 0 ] || printf '%s\n' "${swept[@]}" >"$dir/swept"
printf '%s\n' "${kept[@]}" >"$dir/kept"

for name in "${kept[@]}"; do printf '%s' "$old_list" >"$lists/$name"; done
rm -f "$lists/UPLOADS.6" && mkdir "$lists/UPLOADS.6"
chmod a-w "$lists/UPLOADS.5"
"$dir/refill.sh"

# The rest: work files of other conferences, other display files and uploads
# waiting to be moved, up to 1,000 entries.
entries=$(find "$lists" -mindepth 1 -maxdepth 1 | wc -l)
k=1
while [ "$entries" -lt 1000 ]; do
  case $((k % 4)) in
    0) name=FILES.$((k / 2)) ;;
    1) name=SIZE.$((k / 2)) ;;
    2) name=$(printf 'NEWS%04d.TXT' "$k") ;;
    3) name=$(printf 'UP%06d.ZIP' "$k") ;;
  esac
  k=$((k + 1))
  [ -e "$lists/$name" ] && continue
  printf 'C:\\PCB\\UPLOAD\\X%07d.ZIP\r\n' "$k" >"$lists/$name"
  entries=$((entries + 1))
done
