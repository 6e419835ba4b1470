#!/usr/bin/env bash
# Measures runs of several conferences at once, as a night event with ALL
# meets them: no terminal, no input, no output.
#
#  (a) ALL on a board of 200 conferences with 5,000 uploads each, against
#      the floor of copying every input (cat FILES.* SIZE.* > copy) and, for
#      scale, one list of all 1,000,000 uploads and 200 runs of one
#      conference each, one after the other.
#  (b) ALL with HighConference 2000000000 against ALL with HighConference 12,
#      over the same list directory of 1,000 entries, where both find the
#      same four FILES.<k>: the listing of the directory, not the highest
#      conference, decides what a run does, so the ratio should be about 1.
#
#   bench/several.sh
#
# Needs cmake, a C++20 compiler, awk, setsid and hyperfine (scripts/deps.sh
# bench installs what is missing). Boards and results go to
# bench/work/several/, the Release build to build-bench/.
# Settings: BENCH_CONFERENCES (200), BENCH_UPLOADS (5000), BENCH_WARMUP (3),
# BENCH_RUNS (at least this many timed runs, 10), BENCH_JOBS (build jobs).
#
# Exit code 1 when a run breaks (exit code, output, a list), 2 when a tool is
# missing; a ratio of (b) above 1.2 is reported as MISSED and still exits 0.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
work=$root/bench/work/several
build=$root/build-bench
conferences=${BENCH_CONFERENCES:-200}
uploads=${BENCH_UPLOADS:-5000}
warmup=${BENCH_WARMUP:-3}
runs=${BENCH_RUNS:-10}
jobs=${BENCH_JOBS:-$(($(nproc) > 8 ? 4 : ($(nproc) + 1) / 2))}
export LC_ALL=C

. "$root/bench/common.sh"

"$root/scripts/deps.sh" bench || exit 2
for tool in cmake awk setsid hyperfine; do
  command -v "$tool" >/dev/null || { echo "$tool is needed (scripts/deps.sh bench)" >&2; exit 2; }
done

echo "== Release build in ${build#"$root"/}"
mkdir -p "$work"
build_release "$root" "$build" "$jobs"
export UPLOADS_BIN=$build/uploads

# --- (a) many conferences, many uploads -------------------------------------
board=$work/board
echo
echo "== (a) ALL on $conferences conferences of $uploads uploads each"
rm -rf "$board"
for ((k = 0; k < conferences; k++)); do
  "$root/bench/make-board.sh" "$board" "$uploads" $((conferences - 1)) "$k"
  mv "$board/expected-total" "$board/expected-total.$k"
done
check_all() {
  local k
  for ((k = 0; k < conferences; k++)); do
    check_list "$board/lists/UPLOADS.$k" "$uploads" "$board/expected-total.$k"
  done
}
run_once "$board" UPLOADS.CNF ALL
check_all

# Both start as a shell that execs, so that neither pays for a start-up the
# other does not.
timed_pair "$board" "$work/times-all" "$runs" \
  all "sh -c 'exec \"\$UPLOADS_BIN\" UPLOADS.CNF ALL </dev/null >/dev/null'" \
  cat "sh -c 'cd lists && exec cat FILES.* SIZE.* > copy'" || fail "hyperfine failed on ALL"
t_all=$first
t_cat=$second
rm -f "$board/lists/copy"
check_all

# For scale: the same uploads in the list of one conference, the cost of
# many lists over one.
one=$work/one
rm -rf "$one"
"$root/bench/make-board.sh" "$one" $((conferences * uploads)) 12 3
run_once "$one" UPLOADS.CNF 3
check_list "$one/lists/UPLOADS.3" $((conferences * uploads)) "$one/expected-total"
timed_pair "$board" "$work/times-one-list" "$runs" \
  all "sh -c 'exec \"\$UPLOADS_BIN\" UPLOADS.CNF ALL </dev/null >/dev/null'" \
  one-list "sh -c 'cd ../one && exec \"\$UPLOADS_BIN\" UPLOADS.CNF 3 </dev/null >/dev/null'" ||
  fail "hyperfine failed on the one list"
t_one_list=$second
rm -rf "$one"

# For scale: the same lists made by one run per conference.
one_by_one="sh -c 'k=0; while [ \$k -lt $conferences ]; do \"\$UPLOADS_BIN\" UPLOADS.CNF \$k </dev/null >/dev/null || exit 1; k=\$((k + 1)); done'"
(cd "$board" && setsid -w hyperfine --style basic -N --warmup 1 --min-runs 3 --export-csv "$work/times-one-by-one.csv" \
  -n one-by-one "$one_by_one") >/dev/null || fail "hyperfine failed on the runs one by one"
t_one_by_one=$(median "$work/times-one-by-one.csv" one-by-one)
run_once "$board" UPLOADS.CNF ALL
check_all

# --- (b) the highest conference ----------------------------------------------
dir=$work/listing
echo
echo "== (b) ALL with HighConference 2000000000 and 12, a list directory of 1,000 entries"
rm -rf "$dir"
for k in 0 3 7 12; do
  "$root/bench/make-board.sh" "$dir" 10 2000000000 "$k" HIGH.CNF pcbhigh
  mv "$dir/expected-total" "$dir/expected-total.$k"
done
"$root/bench/make-board.sh" "$dir" 0 12 0 TWELVE.CNF pcbtwelve
lists=$dir/lists
# Names neither run lists: work files the run never forms (zeros in front,
# signs, above the highest of both or the 32-bit range), a directory, old
# lists it never sweeps; then other files of the board up to 1,000 entries.
kept=(FILES.007 FILES.00 FILES.-1 FILES.+5 FILES.2000000001 FILES.2147483648 FILES.9999999999
  FILES.BAK FILES FILES. XFILES.1 FILES.1.BAK UPLOADS.007 UPLOADS.2000000001 UPLOADS.BAK)
for name in "${kept[@]}"; do printf 'C:\\PCB\\UPLOAD\\KEPT.ZIP\r\n' >"$lists/$name"; done
mkdir "$lists/FILES.5"
entries=$(find "$lists" -mindepth 1 -maxdepth 1 | wc -l)
k=1
while [ "$entries" -lt 1000 ]; do
  case $((k % 3)) in
    0) name=$(printf 'NEWS%04d.TXT' "$k") ;;
    1) name=$(printf 'UP%06d.ZIP' "$k") ;;
    2) name=$(printf 'SIZE.%d' $((k + 100))) ;;
  esac
  k=$((k + 1))
  [ -e "$lists/$name" ] && continue
  printf 'C:\\PCB\\UPLOAD\\X%07d.ZIP\r\n' "$k" >"$lists/$name"
  entries=$((entries + 1))
done
names_before=$(ls -A "$lists" | sort)

# Both runs leave the directory as the other does: the same four lists,
# nothing else added or erased.
check_listing() { # cnf
  local k after
  for k in 0 3 7 12; do check_list "$lists/UPLOADS.$k" 10 "$dir/expected-total.$k"; done
  after=$(ls -A "$lists" | sort)
  [ "$after" = "$(printf '%s\nUPLOADS.0\nUPLOADS.12\nUPLOADS.3\nUPLOADS.7\n' "$names_before" | sort)" ] ||
    fail "$1: the list directory holds other names than it should"
}
run_once "$dir" HIGH.CNF ALL
check_listing HIGH.CNF
cp "$lists/UPLOADS.12" "$work/high-12"
run_once "$dir" TWELVE.CNF ALL
check_listing TWELVE.CNF
cmp -s "$lists/UPLOADS.12" "$work/high-12" || fail "the two runs wrote different lists"

timed_pair "$dir" "$work/times-listing" $((runs * 3)) \
  high "\"$UPLOADS_BIN\" HIGH.CNF ALL" twelve "\"$UPLOADS_BIN\" TWELVE.CNF ALL" || fail "hyperfine failed on (b)"
t_high=$first
t_twelve=$second
check_listing "the timed runs"

# --- summary -----------------------------------------------------------------
echo
echo "== summary (the median of three rounds' medians of hyperfine)"
row() { printf '    %-28s %10s   %s\n' "$1" "$(ms "$2")" "${3:-}"; }
echo "(a) $conferences conferences x $uploads uploads:"
row ALL "$t_all"
row "cat of every input" "$t_cat" "ALL is $(ratio "$t_all" "$t_cat")x the floor"
row "one list of all the uploads" "$t_one_list" "ALL is $(ratio "$t_all" "$t_one_list")x one list"
row "$conferences runs, one each" "$t_one_by_one" "$(ratio "$t_one_by_one" "$t_all")x the run of ALL"
r=$(ratio "$t_high" "$t_twelve")
verdict=$(awk -v r="$r" 'BEGIN { print (r <= 1.2 ? "ok" : "MISSED") }')
echo "(b) ALL over 1,000 entries:"
row "HighConference 2000000000" "$t_high"
row "HighConference 12" "$t_twelve" "ratio $r (about 1, at most 1.2): $verdict"
