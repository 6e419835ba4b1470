#!/usr/bin/env bash
# Peak memory of uploads-view on a long list in every form: it reads and
# renders a block at a time, so a list of 200 MB must take no more than a
# small one. Two lists: the example list repeated (rows of a real board),
# and one with a colour code before every glyph (the most output per byte:
# a span or an SGR sequence for each).
#
#   bench/view-memory.sh
#
# Needs cmake, a C++20 compiler and GNU time (/usr/bin/time, Debian package
# time). The lists go to bench/work/view/ and are removed at the end; the
# Release build goes to build-bench/.
# Settings: BENCH_VIEW_MB (size of each list in MB, 200), BENCH_JOBS (build jobs).
#
# Target: under 32 MiB peak resident memory in every form. A missed target
# prints MISSED and still exits 0; a run that fails exits 1; a missing tool 2.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
work=$root/bench/work/view
build=$root/build-bench
megabytes=${BENCH_VIEW_MB:-200}
jobs=${BENCH_JOBS:-$(($(nproc) > 8 ? 4 : ($(nproc) + 1) / 2))}
target_kib=$((32 * 1024))
export LC_ALL=C

gnu_time=/usr/bin/time
[ -x "$gnu_time" ] || { echo "GNU time is needed (apt-get install -y time)" >&2; exit 2; }
command -v cmake >/dev/null || { echo "cmake is needed (apt-get install -y cmake g++)" >&2; exit 2; }

echo "== Release build of uploads-view in ${build#"$root"/}"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
configure=(cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF)
[ -f "$build/CMakeCache.txt" ] || configure+=("${generator[@]}")
if ! { "${configure[@]}" && cmake --build "$build" --target uploads-view -j "$jobs"; } >"$work/build.log" 2>&1; then
  tail -n 30 "$work/build.log" >&2
  echo "BROKEN: the build failed" >&2
  exit 1
fi
bin=$build/uploads-view

# A list of $megabytes MB: a chunk of about 1 MB repeated.
make_list() {
  local chunk=$1 list=$2 i
  local size
  size=$(wc -c <"$chunk")
  : >"$list"
  for ((i = 0; i < megabytes * 1000000 / size + 1; i++)); do cat "$chunk"; done >"$list"
}

echo "== generating two lists of $megabytes MB in ${work#"$root"/}"
example=$root/tests/view/data/UPLOADS.3
for ((i = 0; i < 1300; i++)); do cat "$example"; done >"$work/chunk-example"
make_list "$work/chunk-example" "$work/example"
awk 'BEGIN { for (i = 0; i < 20000; i++) printf "@X1E<@X2F&@X4C\333@X9F\260\r\n"; }' >"$work/chunk-coloured"
make_list "$work/chunk-coloured" "$work/coloured"

failed=0
missed=0
printf '%-9s %-16s %14s %10s\n' list form "peak memory" seconds
for list in example coloured; do
  for form in ansi plain html "html-output"; do
    args=("--$form")
    out=/dev/null
    if [ "$form" = html-output ]; then args=(--html --output "$work/page.html"); fi
    rc=0
    "$gnu_time" -v -o "$work/time.txt" "$bin" "${args[@]}" "$work/$list" >"$out" 2>"$work/err.txt" || rc=$?
    kib=$(sed -n 's/.*Maximum resident set size (kbytes): *//p' "$work/time.txt")
    wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): *//p' "$work/time.txt")
    rm -f "$work/page.html"
    if [ "$rc" != 0 ] || [ -s "$work/err.txt" ]; then
      echo "BROKEN: $list $form: exit code $rc: $(head -c 300 "$work/err.txt")" >&2
      failed=1
      continue
    fi
    verdict=""
    if [ "$kib" -ge "$target_kib" ]; then verdict="  MISSED (target under 32 MiB)"; missed=1; fi
    printf '%-9s %-16s %10s KiB %10s%s\n' "$list" "$form" "$kib" "$wall" "$verdict"
  done
done
[ "$missed" = 0 ] && echo "target met: every form under 32 MiB"
exit "$failed"
