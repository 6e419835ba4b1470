#!/usr/bin/env bash
# Measures the utility on generated boards of 10, 10,000 and 1,000,000 uploads
# side by side with three references: the floor of copying its inputs (cat
# FILES.3 SIZE.3 > copy), a C program doing a run's own I/O
# (bench/reference.c: the inputs read in large blocks, a list of the same
# size written, flushed, renamed, the directory flushed) and the same list
# written by awk (bench/uploads.awk, checked byte for byte against the
# utility's). Then the start-up of a run of 10 uploads against starting
# `true` (on the disk and in a tmpfs, wall times and instructions), its peak
# memory, and the
# sweep of old lists with a huge highest conference against one with
# conference 0 only.
# Every run has no terminal, no input and no output, as on a night run by
# the board's event.
#
#   scripts/bench.sh
#
# Needs cmake, a C++20 compiler, a C compiler (cc), awk, setsid, hyperfine,
# GNU time and valgrind (callgrind); scripts/deps.sh bench installs what is
# missing (as root or through sudo). Boards and results go to bench/work/,
# the Release build to build-bench/.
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
for tool in cmake cc awk setsid valgrind; do
  command -v "$tool" >/dev/null || { echo "$tool is needed (apt-get install -y cmake g++ util-linux)" >&2; exit 2; }
done
# Every run goes through this: a new session has no controlling terminal, so
# the utility finds no console and draws nothing.
if setsid -w sh -c ': 3>/dev/tty' 2>/dev/null; then fail "setsid still leaves a controlling terminal"; fi

# --- build -------------------------------------------------------------------
# The shipped build: the system's C library and C++ runtime shared.
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
mkdir -p "$work"
echo "== Release build in ${build#"$root"/}"
configure=(cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF)
[ -f "$build/CMakeCache.txt" ] || configure+=("${generator[@]}")
if ! { "${configure[@]}" && cmake --build "$build" --target uploads -j "$jobs"; } >"$work/build.log" 2>&1; then
  tail -n 30 "$work/build.log" >&2
  fail "the build failed (all of it in ${work#"$root"/}/build.log)"
fi
bin=$build/uploads
[ -x "$bin" ] || fail "no binary at $bin"
reference=$build/reference
cc -O2 -o "$reference" "$root/bench/reference.c" || fail "cc could not build bench/reference.c"
# For the shells that start the commands in the list timings.
export UPLOADS_BIN=$bin BENCH_REFERENCE=$reference BENCH_AWK=$root/bench/uploads.awk
awk_name=$(basename "$(readlink -f "$(command -v awk)")")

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
# other load falls on some of them only: three rounds, the order turned in
# the second, and the median of each command's three medians, in med[NAME].
declare -A med
rounds() { # dir csv-prefix min-runs name command [name command...] [-- hyperfine option...]
  local dir=$1 prefix=$2 min=$3 round csv i j name names=() cmds=() opts=() order
  shift 3
  while [ $# -gt 0 ]; do
    if [ "$1" = -- ]; then shift; opts=("$@"); break; fi
    names+=("$1"); cmds+=("$2"); shift 2
  done
  local -A got=()
  for round in 1 2 3; do
    csv=$prefix-$round.csv
    order=()
    for i in "${!names[@]}"; do
      j=$i
      [ "$round" != 2 ] || j=$((${#names[@]} - 1 - i))
      order+=(-n "${names[$j]}" "${cmds[$j]}")
    done
    (cd "$dir" && setsid -w hyperfine --style basic -N --warmup "$warmup" --min-runs "$min" \
      --export-csv "$csv" ${opts[@]+"${opts[@]}"} "${order[@]}") || return 1
    for name in "${names[@]}"; do got[$name]+="$(csv_value "$csv" "$name" median) "; done
  done
  for name in "${names[@]}"; do
    # shellcheck disable=SC2086 # three numbers, one per line
    med[$name]=$(printf '%s\n' ${got[$name]} | sort -g | sed -n 2p)
  done
}

# Instructions of one run (callgrind), in the directory given.
instructions() { # dir command...
  local dir=$1
  shift
  (cd "$dir" && setsid -w valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" </dev/null 2>&1 >/dev/null) |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
mib() { awk -v k="$1" 'BEGIN { printf "%.2f MiB", k / 1024 }'; }
grouped() { echo "$1" | sed -e ':a' -e 's/\([0-9]\)\([0-9]\{3\}\)\($\|,\)/\1,\2\3/' -e 'ta'; }

declare -A t_utility t_cat t_reference t_awk peak
largest=${sizes##* }
smallest=${sizes%% *}

# --- list boards -------------------------------------------------------------
for n in $sizes; do
  board=$work/board-$n
  echo
  echo "== $(grouped "$n") uploads"
  rm -rf "$board"
  "$root/bench/make-board.sh" "$board" "$n" 12 3
  run_once "$board" UPLOADS.CNF 3
  check_list "$board" "$n"

  # The references: awk's list is the utility's, byte for byte; the C
  # reference writes as many bytes.
  export BENCH_BYTES
  BENCH_BYTES=$(wc -c <"$board/lists/UPLOADS.3")
  check_references() {
    (cd "$board" && awk -f "$BENCH_AWK" -v out=AWK.3 UPLOADS.CNF 3) || fail "$board: bench/uploads.awk failed"
    cmp -s "$board/lists/UPLOADS.3" "$board/lists/AWK.3" || fail "$board: the list of bench/uploads.awk is not the utility's"
    (cd "$board" && "$reference" lists 3 "$BENCH_BYTES") || fail "$board: bench/reference.c failed"
    [ "$(wc -c <"$board/lists/REFERENCE.3")" = "$BENCH_BYTES" ] || fail "$board: the C reference wrote another size"
  }
  check_references

  # All four start the same way, a shell that execs the program, so none
  # pays for a start-up the others do not; hyperfine runs them with no shell
  # of its own (its estimate of a shell's start-up is too rough for runs of a
  # millisecond).
  rounds "$board" "$work/times-$n" "$runs" \
    uploads "sh -c 'exec \"\$UPLOADS_BIN\" UPLOADS.CNF 3 </dev/null >/dev/null'" \
    cat "sh -c 'cd lists && exec cat FILES.3 SIZE.3 > copy'" \
    reference "sh -c 'exec \"\$BENCH_REFERENCE\" lists 3 \"\$BENCH_BYTES\"'" \
    awk "sh -c 'exec awk -f \"\$BENCH_AWK\" -v out=AWK.3 UPLOADS.CNF 3'" || fail "hyperfine failed on $(grouped "$n") uploads"
  t_utility[$n]=${med[uploads]}
  t_cat[$n]=${med[cat]}
  t_reference[$n]=${med[reference]}
  t_awk[$n]=${med[awk]}
  check_list "$board" "$n"
  check_references

  # What the flush to the disk costs on this machine: the utility writes a
  # new file, flushes it and renames it over the list; so does the copy here,
  # with and without the flush (sync FILE).
  if [ "$n" = "$largest" ]; then
    rounds "$board" "$work/times-flush-$n" "$runs" \
      flushed "sh -c 'cd lists && cat FILES.3 SIZE.3 > copy.new && sync copy.new && exec mv copy.new copy'" \
      unflushed "sh -c 'cd lists && cat FILES.3 SIZE.3 > copy.new && exec mv copy.new copy'" ||
      fail "hyperfine failed on the flushed copy"
    t_flushed=${med[flushed]}
    t_unflushed=${med[unflushed]}
    # The same board in a tmpfs, where a flush costs nothing: what is left
    # is the reading, the work on every line and the writing.
    if [ -d /dev/shm ] && [ -w /dev/shm ]; then
      large_tmpfs=$(mktemp -d /dev/shm/uploads-bench.XXXXXX)
      cp -r "$board/." "$large_tmpfs"
      rounds "$large_tmpfs" "$work/times-tmpfs-$n" "$runs" \
        uploads "sh -c 'exec \"\$UPLOADS_BIN\" UPLOADS.CNF 3 </dev/null >/dev/null'" \
        reference "sh -c 'exec \"\$BENCH_REFERENCE\" lists 3 \"\$BENCH_BYTES\"'" || fail "hyperfine failed in a tmpfs"
      t_tmpfs_utility=${med[uploads]}
      t_tmpfs_reference=${med[reference]}
      rm -rf "$large_tmpfs"
    fi
  fi

  # Start-up: a night of a few uploads against starting `true`, each
  # command started by hyperfine itself, no shell between. On the disk the
  # run pays for its flushes, so the C reference, which flushes as much, is
  # the floor there; in a tmpfs a flush costs nothing and what is left is
  # starting the process and its small work.
  if [ "$n" = "$smallest" ]; then
    declare -A t_start_disk t_start_tmpfs ir_start
    startup=(true true uploads "\"$bin\" UPLOADS.CNF 3"
      reference "\"$reference\" lists 3 $BENCH_BYTES")
    rounds "$board" "$work/times-start-disk" $((runs * 10)) "${startup[@]}" || fail "hyperfine failed on the start-up"
    for name in true uploads reference; do t_start_disk[$name]=${med[$name]}; done
    tmpfs=""
    if [ -d /dev/shm ] && [ -w /dev/shm ]; then
      tmpfs=$(mktemp -d /dev/shm/uploads-bench.XXXXXX)
      cp -r "$board/." "$tmpfs"
      rounds "$tmpfs" "$work/times-start-tmpfs" $((runs * 10)) "${startup[@]}" || fail "hyperfine failed on the start-up in a tmpfs"
      for name in true uploads reference; do t_start_tmpfs[$name]=${med[$name]}; done
    fi
    ir_start[true]=$(instructions "$board" true)
    ir_start[uploads]=$(instructions "$board" "$bin" UPLOADS.CNF 3)
    ir_start[reference]=$(instructions "$board" "$reference" lists 3 "$BENCH_BYTES")
    [ -z "$tmpfs" ] || rm -rf "$tmpfs"
    run_once "$board" UPLOADS.CNF 3
    check_list "$board" "$n"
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
  rm -f "$board/lists/copy" "$board/lists/copy.new" "$board/lists/AWK.3" "$board/lists/REFERENCE.3"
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
  rounds "$sweep" "$work/times-sweep-$variant" $((runs * 3)) \
    high "\"$bin\" HIGH.CNF 0" zero "\"$bin\" ZERO.CNF 0" -- --prepare ./refill.sh || fail "hyperfine failed on the sweep"
  t_high[$variant]=${med[high]}
  t_zero[$variant]=${med[zero]}
  "$sweep/refill.sh"
done

# --- summary -----------------------------------------------------------------
verdict() { # condition
  if awk "BEGIN { exit !($1) }"; then echo "ok"; else echo "MISSED"; fi
}

echo
echo "== summary (times: the median of three rounds' medians of hyperfine; memory: the largest max RSS of three runs)"
printf '%-12s %11s %11s %11s %11s %8s %8s %8s %12s\n' uploads utility "cat floor" "C ref" "$awk_name" "/cat" "/C ref" "/$awk_name" "peak memory"
for n in $sizes; do
  printf '%-12s %11s %11s %11s %11s %7sx %7sx %7sx %12s\n' "$(grouped "$n")" "$(ms "${t_utility[$n]}")" \
    "$(ms "${t_cat[$n]}")" "$(ms "${t_reference[$n]}")" "$(ms "${t_awk[$n]}")" \
    "$(ratio "${t_utility[$n]}" "${t_cat[$n]}")" "$(ratio "${t_utility[$n]}" "${t_reference[$n]}")" \
    "$(ratio "${t_utility[$n]}" "${t_awk[$n]}")" "$(mib "${peak[$n]}")"
done
echo "(C ref: bench/reference.c, the same I/O with nothing parsed; $awk_name: bench/uploads.awk, the same list)"
echo
echo "start-up, $(grouped "$smallest") uploads  on the disk           in a tmpfs        instructions"
for name in true uploads reference; do
  label=$name
  [ "$name" != reference ] || label="C reference"
  tmpfs_text="-"
  [ -z "${t_start_tmpfs[$name]-}" ] || tmpfs_text="$(ms "${t_start_tmpfs[$name]}") $(ratio "${t_start_tmpfs[$name]}" "${t_start_tmpfs[true]}")x"
  printf '%-22s %10s %6sx %16s %14s\n' "$label" "$(ms "${t_start_disk[$name]}")" \
    "$(ratio "${t_start_disk[$name]}" "${t_start_disk[true]}")" "$tmpfs_text" "$(grouped "${ir_start[$name]}")"
done
echo "(the ratios against \`true\`; instructions counted by callgrind, in one run on the disk)"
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
r=$(ratio "${t_utility[$largest]}" "${t_cat[$largest]}")
v=$(verdict "$r <= 3")
aim=""
if [ "$v" = ok ]; then aim=$(awk -v r="$r" 'BEGIN { print (r <= 2 ? ", aim of 2x reached" : ", aim of 2x not reached") }'); fi
echo "  time at $(grouped "$largest") uploads: ${r}x the cat floor (at most 3x, aim 2x): $v$aim"
r=$(ratio "${t_utility[$largest]}" "${t_reference[$largest]}")
echo "  time at $(grouped "$largest") uploads: ${r}x the C reference (at most 1.15x): $(verdict "$r <= 1.15")"
if [ -n "${t_tmpfs_utility-}" ]; then
  r=$(ratio "$t_tmpfs_utility" "$t_tmpfs_reference")
  echo "  time at $(grouped "$largest") uploads in a tmpfs: ${r}x the C reference, $(ms "$t_tmpfs_utility") against" \
    "$(ms "$t_tmpfs_reference") (at most 1.5x): $(verdict "$r <= 1.5")"
fi
top=0
for n in $sizes; do if [ "${peak[$n]}" -gt "$top" ]; then top=${peak[$n]}; fi; done
echo "  peak memory: at most $(mib "$top") (under 4 MiB): $(verdict "$top < 4096")"
growth=$((top - peak[$smallest]))
echo "  peak memory growth over the $(grouped "$smallest")-upload run: $(mib "$growth") (at most 1 MiB): $(verdict "$growth <= 1024")"
echo "  a night of $(grouped "$smallest") uploads on the disk: $(ms "${t_start_disk[uploads]}") (under 5 ms):" \
  "$(verdict "${t_start_disk[uploads]} < 0.005")"
r=$(ratio "${t_start_disk[uploads]}" "${t_start_disk[reference]}")
echo "  (${r}x the C reference, $(ratio "${t_start_disk[uploads]}" "${t_start_disk[true]}")x \`true\`; in a tmpfs" \
  "$(ratio "${t_start_tmpfs[uploads]-0}" "${t_start_tmpfs[true]-1}")x \`true\`: for information)"
r=$(ratio "${t_high[same]}" "${t_zero[same]}")
echo "  sweep with HighConference 2000000000: ${r}x the sweep with 0 (at most 1.2x): $(verdict "$r <= 1.2")"
r=$(ratio "${t_high[old]}" "${t_zero[old]}")
echo "  (the same with 42 more old lists to erase: ${r}x, for information)"
