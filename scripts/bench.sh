#!/usr/bin/env bash
# Measures the utility on generated boards of 10, 10,000 and 1,000,000 uploads
# against the floor of copying its inputs (cat FILES.3 SIZE.3 > copy), its peak
# memory, and the sweep of old lists with a huge highest conference against one
# with conference 0 only. Every run has no terminal, no input and no output,
# as on a night run by the board's event.
#
#   scripts/bench.sh
#
# Needs cmake, a C++20 compiler, awk, setsid, hyperfine and GNU time;
# scripts/deps.sh bench installs what is missing (as root or through sudo).
# Boards and results go to bench/work/, the Release build to build-bench/.
# Settings: BENCH_SIZES ("10 10000 1000000"), BENCH_WARMUP (3), BENCH_RUNS
# (at least this many timed runs, 10), BENCH_JOBS (build jobs).
#
# A missed target is reported as MISSED and still exits 0; the exit code is 1
# only when a run breaks (a wrong exit code, output, list file or sweep) and 2
# when a tool is missing.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
work=$root/bench/work
build=$root/build-bench
sizes=${BENCH_SIZES:-10 10000 1000000}
warmup=${BENCH_WARMUP:-3}
runs=${BENCH_RUNS:-10}
jobs=${BENCH_JOBS:-$(($(nproc) > 8 ? 4 : ($(nproc) + 1) / 2))}
export LC_ALL=C

fail() {
  echo "BROKEN: $*" >&2
  exit 1
}

# --- tools -------------------------------------------------------------------
"$root/scripts/deps.sh" bench || exit 2
gnu_time=/usr/bin/time
for tool in cmake awk setsid; do
  command -v "$tool" >/dev/null || { echo "$tool is needed (apt-get install -y cmake g++ util-linux)" >&2; exit 2; }
done
# Every run goes through this: a new session has no controlling terminal, so
# the utility finds no console and draws nothing.
if setsid -w sh -c ': 3>/dev/tty' 2>/dev/null; then fail "setsid still leaves a controlling terminal"; fi

# --- build -------------------------------------------------------------------
echo "== Release build in ${build#"$root"/}"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
mkdir -p "$work"
configure=(cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF)
[ -f "$build/CMakeCache.txt" ] || configure+=("${generator[@]}")
if ! { "${configure[@]}" && cmake --build "$build" --target uploads -j "$jobs"; } >"$work/build.log" 2>&1; then
  tail -n 30 "$work/build.log" >&2
  fail "the build failed (all of it in ${work#"$root"/}/build.log)"
fi
bin=$build/uploads
export UPLOADS_BIN=$bin  # for the shell that starts the utility in the list timings
[ -x "$bin" ] || fail "no binary at $bin"

# Runs the utility once as the benchmark does and checks what a good run
# leaves: exit code 0, nothing on standard output.
run_once() { # dir cnf conference
  local out=$work/stdout.txt rc=0
  (cd "$1" && setsid -w "$bin" "$2" "$3" </dev/null >"$out") || rc=$?
  [ "$rc" = 0 ] || fail "$1: exit code $rc"
  [ ! -s "$out" ] || fail "$1: standard output: $(head -c 200 "$out")"
}

# A list of N uploads: 6 lines around ceil(N/4) rows, and the generated total.
check_list() { # dir uploads
  local list=$1/lists/UPLOADS.3 want lines
  [ -f "$list" ] || fail "$1: no UPLOADS.3"
  want=$((6 + ($2 + 3) / 4))
  lines=$(wc -l <"$list")
  [ "$lines" = "$want" ] || fail "$1: UPLOADS.3 has $lines lines, not $want"
  grep -aqF "[@X0F$(cat "$1/expected-total")@X01]" "$list" || fail "$1: the total line does not hold $(cat "$1/expected-total")"
}

# The value of one column of hyperfine's CSV for a named command, in seconds.
csv_value() { # file command column
  awk -F, -v cmd="$2" -v col="$3" '
    NR == 1 { for (i = 1; i <= NF; i++) if ($i == col) c = i; next }
    $1 == cmd { print $c }' "$1"
}

ms() { awk -v s="$1" 'BEGIN { printf "%.2f ms", s * 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# hyperfine times one command after the other, so a burst of the machine's
# other load falls on one of them only: three rounds, the order turned in the
# second, and the median of each command's three medians, in med_a and med_b.
three_rounds() { # dir csv-prefix min-runs name-a command-a name-b command-b [hyperfine option...]
  local dir=$1 prefix=$2 min=$3 na=$4 ca=$5 nb=$6 cb=$7 round csv as=() bs=() order
  shift 7
  for round in 1 2 3; do
    csv=$prefix-$round.csv
    order=(-n "$na" "$ca" -n "$nb" "$cb")
    [ "$round" != 2 ] || order=(-n "$nb" "$cb" -n "$na" "$ca")
    (cd "$dir" && setsid -w hyperfine --style basic -N --warmup "$warmup" --min-runs "$min" \
      --export-csv "$csv" "$@" "${order[@]}") || return 1
    as+=("$(csv_value "$csv" "$na" median)")
    bs+=("$(csv_value "$csv" "$nb" median)")
  done
  med_a=$(printf '%s\n' "${as[@]}" | sort -g | sed -n 2p)
  med_b=$(printf '%s\n' "${bs[@]}" | sort -g | sed -n 2p)
}
mib() { awk -v k="$1" 'BEGIN { printf "%.2f MiB", k / 1024 }'; }
grouped() { echo "$1" | sed -e ':a' -e 's/\([0-9]\)\([0-9]\{3\}\)\($\|,\)/\1,\2\3/' -e 'ta'; }

declare -A t_utility t_cat peak
largest=${sizes##* }

# --- list boards -------------------------------------------------------------
for n in $sizes; do
  board=$work/board-$n
  echo
  echo "== $(grouped "$n") uploads"
  rm -rf "$board"
  "$root/bench/make-board.sh" "$board" "$n" 12 3
  run_once "$board" UPLOADS.CNF 3
  check_list "$board" "$n"

  # Both commands start the same way, a shell that execs the program, so
  # neither pays for a start-up the other does not; hyperfine runs them with
  # no shell of its own (its estimate of a shell's start-up is too rough for
  # runs of a millisecond).
  three_rounds "$board" "$work/times-$n" "$runs" \
    uploads "sh -c 'exec \"\$UPLOADS_BIN\" UPLOADS.CNF 3 </dev/null >/dev/null'" \
    cat "sh -c 'cd lists && exec cat FILES.3 SIZE.3 > copy'" || fail "hyperfine failed on $(grouped "$n") uploads"
  t_utility[$n]=$med_a
  t_cat[$n]=$med_b
  check_list "$board" "$n"

  # What the flush to the disk costs on this machine: the utility writes a
  # new file, flushes it and renames it over the list; so does the copy here,
  # with and without the flush (sync FILE).
  if [ "$n" = "$largest" ]; then
    three_rounds "$board" "$work/times-flush-$n" "$runs" \
      flushed "sh -c 'cd lists && cat FILES.3 SIZE.3 > copy.new && sync copy.new && exec mv copy.new copy'" \
      unflushed "sh -c 'cd lists && cat FILES.3 SIZE.3 > copy.new && exec mv copy.new copy'" ||
      fail "hyperfine failed on the flushed copy"
    t_flushed=$med_a
    t_unflushed=$med_b
  fi

  # Peak resident memory of three runs, the largest.
  max=0
  for _ in 1 2 3; do
    (cd "$board" && setsid -w "$gnu_time" -f %M -o "$work/rss.txt" "$bin" UPLOADS.CNF 3 </dev/null >/dev/null) ||
      fail "$(grouped "$n") uploads: the run under GNU time failed"
    kb=$(tail -n 1 "$work/rss.txt")
    if [ "$kb" -gt "$max" ]; then max=$kb; fi
  done
  peak[$n]=$max
  echo "peak memory: $max KiB"
  rm -f "$board/lists/copy" "$board/lists/copy.new"
done

# --- the sweep ---------------------------------------------------------------
# One run per variant of the directory (see bench/make-sweep-dir.sh): "same",
# where both sweeps erase the same lists, and "old", where the sweep up to
# 2000000000 also erases 42 old lists.
declare -A t_high t_zero
for variant in same old; do
  echo
  echo "== sweep of a list directory of 1,000 entries ($variant)"
  sweep=$work/sweep-$variant
  "$root/bench/make-sweep-dir.sh" "$sweep" "$([ "$variant" = old ] && echo old)"
  run_once "$sweep" HIGH.CNF 0
  while read -r name; do [ ! -e "$sweep/lists/$name" ] || fail "sweep up to 2000000000 left $name"; done <"$sweep/swept"
  while read -r name; do [ -e "$sweep/lists/$name" ] || fail "sweep up to 2000000000 erased $name"; done <"$sweep/kept"
  "$sweep/refill.sh"
  run_once "$sweep" ZERO.CNF 0
  while read -r name; do [ -e "$sweep/lists/$name" ] || fail "sweep up to 0 erased $name"; done <"$sweep/swept"
  [ -f "$sweep/lists/UPLOADS.0" ] || fail "sweep up to 0 wrote no UPLOADS.0"

  # No shell between hyperfine and the runs; hyperfine gives them /dev/null
  # as input and output.
  three_rounds "$sweep" "$work/times-sweep-$variant" $((runs * 3)) \
    high "\"$bin\" HIGH.CNF 0" zero "\"$bin\" ZERO.CNF 0" --prepare ./refill.sh || fail "hyperfine failed on the sweep"
  t_high[$variant]=$med_a
  t_zero[$variant]=$med_b
  "$sweep/refill.sh"
done

# --- summary -----------------------------------------------------------------
verdict() { # condition
  if awk "BEGIN { exit !($1) }"; then echo "ok"; else echo "MISSED"; fi
}

echo
echo "== summary (times: the median of three rounds' medians of hyperfine; memory: the largest max RSS of three runs)"
printf '%-12s %14s %14s %10s %14s\n' uploads utility "cat floor" ratio "peak memory"
for n in $sizes; do
  printf '%-12s %14s %14s %9sx %14s\n' "$(grouped "$n")" "$(ms "${t_utility[$n]}")" "$(ms "${t_cat[$n]}")" \
    "$(ratio "${t_utility[$n]}" "${t_cat[$n]}")" "$(mib "${peak[$n]}")"
done
for variant in same old; do
  printf '%-12s %14s %14s %9sx\n' "sweep $variant" "$(ms "${t_high[$variant]}")" "$(ms "${t_zero[$variant]}")" \
    "$(ratio "${t_high[$variant]}" "${t_zero[$variant]}")"
done
echo "(sweeps: HighConference 2000000000 against HighConference 0; \"same\": both erase the same lists,"
echo " \"old\": the first also erases 42 old lists of other nights)"

echo
echo "(the flush: a new copy of the inputs at $(grouped "$largest") uploads, flushed and renamed, $(ms "$t_flushed"),"
echo " unflushed $(ms "$t_unflushed"): $(awk -v a="$t_flushed" -v b="$t_unflushed" 'BEGIN { printf "%.2f ms", (a - b) * 1000 }') for the flush, which the utility pays for its list too)"

echo
echo "targets:"
smallest=${sizes%% *}
r=$(ratio "${t_utility[$largest]}" "${t_cat[$largest]}")
v=$(verdict "$r <= 3")
aim=""
if [ "$v" = ok ]; then aim=$(awk -v r="$r" 'BEGIN { print (r <= 2 ? ", aim of 2x reached" : ", aim of 2x not reached") }'); fi
echo "  time at $(grouped "$largest") uploads: ${r}x the cat floor (at most 3x, aim 2x): $v$aim"
top=0
for n in $sizes; do if [ "${peak[$n]}" -gt "$top" ]; then top=${peak[$n]}; fi; done
echo "  peak memory: at most $(mib "$top") (under 8 MiB): $(verdict "$top < 8192")"
growth=$((top - peak[$smallest]))
echo "  peak memory growth over the $(grouped "$smallest")-upload run: $(mib "$growth") (at most 1 MiB): $(verdict "$growth <= 1024")"
r=$(ratio "${t_high[same]}" "${t_zero[same]}")
echo "  sweep with HighConference 2000000000: ${r}x the sweep with 0 (at most 1.2x): $(verdict "$r <= 1.2")"
r=$(ratio "${t_high[old]}" "${t_zero[old]}")
echo "  (the same with 42 more old lists to erase: ${r}x, for information)"
