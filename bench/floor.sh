#!/usr/bin/env bash
# Measures runs of many lists and the sweep near their floors, on the disk of
# bench/work/, as a night event meets them: no terminal, no input, no output.
#
#  (a) ALL on a board of 200 conferences with 5,000 uploads each, against
#      writing the same bytes and flushing them once (the lists of a checked
#      run, copied into one file with cat and flushed with sync), and against
#      the build of the commit this tree started from;
#  (b) the same with 2,000 conferences of 10 uploads each, and for scale
#      2,000 runs of one conference each;
#  (c) the sweep of 1,000 old lists (a run of conference 0 with
#      HighConference 1000) against rm of the same lists: each against the
#      same command with nothing to erase, so that what is compared is the
#      erasing alone. hyperfine puts the lists back before every run. strace
#      counts the system calls of each erased list.
# The commands of each set are timed side by side in three rounds, the order
# turned in the second; each command's median of its three medians counts.
#
#   bench/floor.sh
#
# Needs cmake, a C++20 compiler, git, awk, setsid, hyperfine and strace
# (scripts/deps.sh bench installs what is missing). Boards and results go to
# bench/work/floor/, the builds to build-bench/ and bench/work/floor/base-build/.
# Settings: BENCH_BASE (the commit to compare with: where this branch left
# main), BENCH_WARMUP (2), BENCH_RUNS (at least this many timed runs, 10; the
# sweep three times as many), BENCH_ONE_BY_ONE (1: time the 2,000 runs one by
# one; 0: not), BENCH_PARTS (the parts to run, "a b c"), BENCH_JOBS (build jobs).
#
# Targets: (a) within 2x the bytes flushed once; (c) the sweep's erasing
# within 1.3x rm's. A miss prints MISSED and still exits 0; a run that
# breaks exits 1, a missing tool 2.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
work=$root/bench/work/floor
build=$root/build-bench
base_src=$work/base-src
base_build=$work/base-build
warmup=${BENCH_WARMUP:-2}
runs=${BENCH_RUNS:-10}
one_by_one=${BENCH_ONE_BY_ONE:-1}
parts=" ${BENCH_PARTS:-a b c} "
jobs=${BENCH_JOBS:-$(($(nproc) > 8 ? 4 : ($(nproc) + 1) / 2))}
export LC_ALL=C

. "$root/bench/common.sh"

"$root/scripts/deps.sh" bench || exit 2
for tool in cmake git awk setsid hyperfine strace; do
  command -v "$tool" >/dev/null || { echo "$tool is needed (scripts/deps.sh bench)" >&2; exit 2; }
done
base=${BENCH_BASE:-$(git -C "$root" merge-base HEAD main)}
base=$(git -C "$root" rev-parse --verify "$base^{commit}") || fail "no commit $base"

# --- build -------------------------------------------------------------------
mkdir -p "$work"
echo "== Release builds: this tree in ${build#"$root"/}, ${base:0:12} in ${base_build#"$root"/}"
build_release "$root" "$build" "$jobs"
if [ "$(cat "$base_src/.commit" 2>/dev/null)" != "$base" ]; then
  rm -rf "$base_src" "$base_build"
  mkdir -p "$base_src"
  git -C "$root" archive "$base" | tar -x -C "$base_src"
  echo "$base" >"$base_src/.commit"
fi
build_release "$base_src" "$base_build" "$jobs"
export UPLOADS_BIN=$build/uploads UPLOADS_BASE=$base_build/uploads

# A command that runs a build for the board in the current directory, as a
# shell that execs, like the floor's.
run_of() { # variable-of-the-binary conference
  echo "sh -c 'exec \"\$$1\" UPLOADS.CNF $2 </dev/null >/dev/null'"
}

# A board of N conferences with U uploads each, and its check.
make_many() { # dir conferences uploads
  local k
  rm -rf "$1"
  for ((k = 0; k < $2; k++)); do
    "$root/bench/make-board.sh" "$1" "$3" $(($2 - 1)) "$k"
    mv "$1/expected-total" "$1/expected-total.$k"
  done
}
check_many() { # dir conferences uploads
  local k
  for ((k = 0; k < $2; k++)); do check_list "$1/lists/UPLOADS.$k" "$3" "$1/expected-total.$k"; done
}

# The system calls of one run of a command in a directory, by strace -c.
calls_of() { # dir command...
  local dir=$1 out=$work/strace.txt
  shift
  (cd "$dir" && setsid -w strace -f -c -o "$out" "$@" </dev/null >/dev/null) || fail "strace: $*"
  awk '$NF == "total" { print $4 }' "$out"
}
# The calls of one name in strace -c's table of the last calls_of.
calls_named() { # syscall
  awk -v name="$1" '$NF == name { print $4 }' "$work/strace.txt" | grep . || echo 0
}

# --- (a), (b): many lists ----------------------------------------------------
many() { # label conferences uploads
  local label=$1 n=$2 u=$3 dir=$work/$1
  echo
  echo "== ($label) ALL on $n conferences of $u uploads each"
  make_many "$dir" "$n" "$u"
  run_once "$dir" UPLOADS.CNF ALL "$UPLOADS_BASE"
  check_many "$dir" "$n" "$u"
  run_once "$dir" UPLOADS.CNF ALL
  check_many "$dir" "$n" "$u"
  rm -rf "$dir/saved"
  mkdir "$dir/saved"
  cp "$dir"/lists/UPLOADS.* "$dir/saved/"
  # What each build flushes and places in one run.
  for build_var in UPLOADS_BIN UPLOADS_BASE; do
    calls_of "$dir" "${!build_var}" UPLOADS.CNF ALL >/dev/null
    printf -v "flushes_${label}_$build_var" '%s' \
      "$(calls_named fsync) fsync, $(calls_named sync_file_range) sync_file_range, $(calls_named renameat) renameat"
  done
  check_many "$dir" "$n" "$u"
  timed_set "$dir" "$work/times-$label" "$runs" \
    now true "$(run_of UPLOADS_BIN ALL)" \
    before true "$(run_of UPLOADS_BASE ALL)" \
    floor true "sh -c 'cat saved/UPLOADS.* > lists/copy && exec sync lists/copy'" || fail "hyperfine failed on ($label)"
  rm -f "$dir/lists/copy"
  check_many "$dir" "$n" "$u"
  printf -v "now_$label" '%s' "${times[now]}"
  printf -v "before_$label" '%s' "${times[before]}"
  printf -v "floor_$label" '%s' "${times[floor]}"
}
t_one_by_one=
[[ "$parts" != *" a "* ]] || many a 200 5000
rm -rf "$work/a"
[[ "$parts" != *" b "* ]] || many b 2000 10
if [[ "$parts" == *" b "* ]] && [ "$one_by_one" = 1 ]; then
  loop="sh -c 'k=0; while [ \$k -lt 2000 ]; do \"\$UPLOADS_BIN\" UPLOADS.CNF \$k </dev/null >/dev/null || exit 1; k=\$((k + 1)); done'"
  (cd "$work/b" && setsid -w hyperfine --style basic -N --warmup 0 --runs 3 --export-csv "$work/times-one-by-one.csv" \
    -n one-by-one "$loop") >/dev/null || fail "hyperfine failed on the runs one by one"
  t_one_by_one=$(median "$work/times-one-by-one.csv" one-by-one)
  # Each of those runs swept the others' lists: only the last one's stands.
  check_list "$work/b/lists/UPLOADS.1999" 10 "$work/b/expected-total.1999"
fi
rm -rf "$work/b"

# --- (c): the sweep ------------------------------------------------------------
if [[ "$parts" == *" c "* ]]; then
  echo
  echo "== (c) the sweep of 1,000 old lists against rm"
  dir=$work/sweep
  rm -rf "$dir"
  "$root/bench/make-board.sh" "$dir" 10 1000 0
  # An old list of a few kilobytes, as a night with a dozen uploads leaves it.
  old_list=$(printf 'an old list of uploads, twenty-five rows of it\r\n%.0s' {1..60})
  {
    echo '#!/usr/bin/env bash'
    echo '# Puts back the 1,000 old lists that a run erased.'
    echo "cd \"\$(dirname \"\$0\")/lists\" || exit 1"
    printf 'old=%q\n' "$old_list"
    echo 'k=1; while [ $k -le 1000 ]; do printf %s "$old" > UPLOADS.$k; k=$((k + 1)); done'
  } >"$dir/refill.sh"
  {
    echo '#!/usr/bin/env bash'
    echo '# Takes the old lists away, for the runs with nothing to erase.'
    echo "cd \"\$(dirname \"\$0\")/lists\" && exec rm -f UPLOADS.[1-9]*"
  } >"$dir/empty.sh"
  chmod +x "$dir/refill.sh" "$dir/empty.sh"
  rm_lists="sh -c 'cd lists && exec rm -f UPLOADS.[1-9]*'"
  check_swept() {
    [ "$(ls -A "$dir/lists" | sort | tr '\n' ' ')" = "FILES.0 SIZE.0 UPLOADS.0 " ] ||
      fail "the sweep left other names than FILES.0, SIZE.0 and UPLOADS.0"
    check_list "$dir/lists/UPLOADS.0" 10 "$dir/expected-total"
  }
  for build_var in UPLOADS_BASE UPLOADS_BIN; do
    "$dir/refill.sh"
    run_once "$dir" UPLOADS.CNF 0 "${!build_var}"
    check_swept
  done
  # Calls of each erased list: a run that erases 1,000, less one with none.
  for build_var in UPLOADS_BIN UPLOADS_BASE; do
    "$dir/refill.sh"
    full=$(calls_of "$dir" "${!build_var}" UPLOADS.CNF 0)
    empty=$(calls_of "$dir" "${!build_var}" UPLOADS.CNF 0)
    printf -v "per_list_$build_var" '%s' "$(awk -v a="$full" -v b="$empty" 'BEGIN { printf "%.2f", (a - b) / 1000 }')"
  done
  "$dir/refill.sh"
  full=$(calls_of "$dir" sh -c 'cd lists && exec rm -f UPLOADS.[1-9]*')
  empty=$(calls_of "$dir" sh -c 'cd lists && exec rm -f UPLOADS.[1-9]*')
  per_list_rm=$(awk -v a="$full" -v b="$empty" 'BEGIN { printf "%.2f", (a - b) / 1000 }')
  check_swept

  timed_set "$dir" "$work/times-sweep" $((runs * 3)) \
    sweep "$dir/refill.sh" "$(run_of UPLOADS_BIN 0)" \
    sweep-before "$dir/refill.sh" "$(run_of UPLOADS_BASE 0)" \
    nothing-to-sweep "$dir/empty.sh" "$(run_of UPLOADS_BIN 0)" \
    rm "$dir/refill.sh" "$rm_lists" \
    rm-nothing "$dir/empty.sh" "$rm_lists" || fail "hyperfine failed on (c)"
  check_swept
fi

# --- summary -----------------------------------------------------------------
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t ? "ok" : "MISSED") }'; }
row() { printf '    %-34s %10s   %s\n' "$1" "$(ms "$2")" "${3:-}"; }
echo
echo "== summary (the median of three rounds' medians of hyperfine; before: ${base:0:12})"
for label in a b; do
  [[ "$parts" == *" $label "* ]] || continue
  now=now_$label before=before_$label floor=floor_$label
  if [ "$label" = a ]; then echo "(a) ALL, 200 conferences x 5,000 uploads:"; else echo "(b) ALL, 2,000 conferences x 10 uploads:"; fi
  r=$(ratio "${!now}" "${!floor}")
  target=
  [ "$label" != a ] || target="(within 2x): $(verdict "$r" 2)"
  row "this tree" "${!now}" "${r}x the floor $target"
  row "before" "${!before}" "$(ratio "${!before}" "${!floor}")x the floor, $(ratio "${!before}" "${!now}")x this tree"
  row "the same bytes, flushed once" "${!floor}"
  flushes=flushes_${label}_UPLOADS_BIN flushes_before=flushes_${label}_UPLOADS_BASE
  echo "    calls of one run: this tree ${!flushes}; before ${!flushes_before}"
done
[ -z "$t_one_by_one" ] || row "2,000 runs, one each" "$t_one_by_one" "$(ratio "$t_one_by_one" "$now_b")x the run of ALL"
[[ "$parts" == *" c "* ]] || exit 0
sweep=$(awk -v a="${times[sweep]}" -v b="${times[nothing-to-sweep]}" 'BEGIN { print a - b }')
sweep_before=$(awk -v a="${times[sweep-before]}" -v b="${times[nothing-to-sweep]}" 'BEGIN { print a - b }')
erase=$(awk -v a="${times[rm]}" -v b="${times[rm-nothing]}" 'BEGIN { print a - b }')
r=$(ratio "$sweep" "$erase")
echo "(c) 1,000 old lists:"
row "run that sweeps them" "${times[sweep]}"
row "the same, before" "${times[sweep-before]}"
row "run with nothing to sweep" "${times[nothing-to-sweep]}"
row "rm of them" "${times[rm]}"
row "rm with nothing to erase" "${times[rm-nothing]}"
row "the sweep's erasing" "$sweep" "${r}x rm's (within 1.3x): $(verdict "$r" 1.3)"
row "the same, before" "$sweep_before" "$(ratio "$sweep_before" "$erase")x rm's"
row "rm's erasing" "$erase"
echo "    system calls per erased list (strace -c): this tree $per_list_UPLOADS_BIN, before $per_list_UPLOADS_BASE, rm $per_list_rm"
