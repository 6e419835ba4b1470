#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UBSan) and runs each
# for a bounded time on a working copy of its seed corpus, all at once.
#
#   scripts/fuzz.sh [SECONDS]     SECONDS per target, default 10
#
# Seeds: fuzz/corpus/<target>; dictionaries: fuzz/dict/<target>.dict; reproducers
# of faults found: fuzz/regressions/<target> (replayed first, never written).
# Working corpora: fuzz/corpus-work/<target>; logs: fuzz/corpus-work/logs;
# crash, timeout and leak files: fuzz/corpus-work/artifacts/<target>/.
# Exits non-zero when a target finds anything.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-10}
case $seconds in '' | *[!0-9]*) seconds=0 ;; esac
seconds=$((10#$seconds))
# libFuzzer takes 0 seconds as no limit at all.
if [ "$seconds" -eq 0 ]; then echo "usage: $0 [seconds per target, 1 or more]" >&2; exit 2; fi
build="build-fuzz"
work="fuzz/corpus-work"

if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang++ is missing (apt-get install clang libclang-rt-14-dev)" >&2
  exit 1
fi

echo "== building the fuzz targets in $build"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
# The targets are the ones fuzz/CMakeLists.txt names, as built.
targets=()
for f in "$build"/fuzz/fuzz_*; do if [ -x "$f" ]; then targets+=("${f##*/fuzz_}"); fi; done
[ "${#targets[@]}" -gt 0 ] || { echo "fuzz.sh: no fuzz targets were built" >&2; exit 1; }

mkdir -p "$work/logs"
for t in "${targets[@]}"; do
  mkdir -p "$work/$t" "$work/artifacts/$t"
  # The seeds as they are now join the working corpus; what earlier runs
  # found stays (libFuzzer names it by its hash, never seed-*).
  cp fuzz/corpus/"$t"/* "$work/$t"/
  rm -f "$work/logs/$t.log" "$work/logs/$t.rc"
done

run_target() {
  local t=$1 rc=0
  # libFuzzer adds new inputs to the first directory only: the working copy.
  # The reproducers of faults found before are replayed from the second.
  local dirs=("$work/$t")
  [ -d "fuzz/regressions/$t" ] && dirs+=("fuzz/regressions/$t")
  local dict=()
  [ -f "fuzz/dict/$t.dict" ] && dict=(-dict="fuzz/dict/$t.dict")
  # Through a pipe, so that a target that dies still leaves its whole report.
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    "${dict[@]}" -artifact_prefix="$work/artifacts/$t/" "${dirs[@]}" 2>&1 | cat >"$work/logs/$t.log" || rc=$?
  echo "$rc" >"$work/logs/$t.rc"
}

# As many at a time as there are processors, each for its bounded time.
slots=$(nproc)
touch "$work/logs/started"  # artifacts older than this are from earlier runs
echo "== fuzzing ${#targets[@]} targets for ${seconds}s each, $slots at a time"
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do sleep 1; done
  run_target "$t" &
done
wait

failed=0
for t in "${targets[@]}"; do
  rc=$(cat "$work/logs/$t.rc" 2>/dev/null || echo 1)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/logs/$t.log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$work/logs/$t.log" | tail -1 || true)
  found=$(find "$work/artifacts/$t" -type f -newer "$work/logs/started" | head -1)
  if [ "$rc" != 0 ] || [ -n "$found" ]; then
    failed=1
    echo "FAIL $t (exit code $rc); log: $work/logs/$t.log"
    grep -E 'property failed|at .*:[0-9]+$|ERROR: |SUMMARY: |Test unit written to' "$work/logs/$t.log" | head -8 | sed 's/^/    /'
    find "$work/artifacts/$t" -type f -newer "$work/logs/started" | sed 's/^/    reproducer: /'
    echo "    replay: $build/fuzz/fuzz_$t <reproducer>"
  else
    printf 'ok   %-12s %10s runs  %s\n' "$t" "${runs:-?}" "$cov"
  fi
done
exit "$failed"
