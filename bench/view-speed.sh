#!/usr/bin/env bash
# The speed of uploads-view on a long list beside a plain converter: its
# three forms (--plain, --html, --ansi) against `iconv -f CP437 -t UTF-8` and
# `cat` of the same file, each writing into a pipe that hyperfine reads and
# drops; and the peak memory of each (GNU time %M). With BENCH_VIEW_BEFORE
# set to a commit (main, say), that commit's viewer is built too and timed
# in the same runs, and its output is checked to be the same byte for byte.
#
#   bench/view-speed.sh
#   BENCH_VIEW_BEFORE=main bench/view-speed.sh
#
# Needs cmake, a C++20 compiler, iconv (libc-bin), hyperfine and GNU time;
# scripts/deps.sh bench installs what is missing. The Release builds go to
# build-bench-view/ (and build-bench-view-before/), the list and hyperfine's
# CSV files to bench/work/view-speed/; the list is removed at the end.
# Settings: BENCH_VIEW_MB (the list's size in MB, 200), BENCH_WARMUP (1),
# BENCH_RUNS (at least this many timed runs a round, 5), BENCH_JOBS (build
# jobs), BENCH_VIEW_BEFORE (a commit to time beside this tree).
#
# The list: the example list (tests/view/data/UPLOADS.3) repeated, rows of a
# real board, a colour code every few glyphs, box lines in high CP437 bytes.
# Each set is timed in three rounds, the order turned in the second; a
# ratio is the median of the three rounds' ratios of medians.
#
# Targets: --plain within 1.0 times iconv, --html within 1.5 times; memory
# under 4 MiB in every form. A missed target prints MISSED and still exits
# 0; a run that fails or an output that differs exits 1; a missing tool 2.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
work=$root/bench/work/view-speed
build=$root/build-bench-view
build_before=$root/build-bench-view-before
megabytes=${BENCH_VIEW_MB:-200}
warmup=${BENCH_WARMUP:-1}
runs=${BENCH_RUNS:-5}
jobs=${BENCH_JOBS:-$(($(nproc) > 8 ? 4 : ($(nproc) + 1) / 2))}
before=${BENCH_VIEW_BEFORE:-}
memory_target_kib=$((4 * 1024))
export LC_ALL=C

. "$root/bench/common.sh"

"$root/scripts/deps.sh" bench || exit 2
gnu_time=/usr/bin/time
[ -x "$gnu_time" ] || { echo "GNU time is needed (apt-get install -y time)" >&2; exit 2; }
for tool in cmake iconv hyperfine; do
  command -v "$tool" >/dev/null || { echo "$tool is needed (scripts/deps.sh bench)" >&2; exit 2; }
done

mkdir -p "$work"
trap 'rm -f "$work/list" "$work/chunk" "$work"/out-*' EXIT
echo "== Release build of uploads-view in ${build#"$root"/}"
build_release "$root" "$build" "$jobs" uploads-view
viewers=(now)
declare -A bin=([now]=$build/uploads-view)
if [ -n "$before" ]; then
  commit=$(git -C "$root" rev-parse --verify --quiet "$before^{commit}") || fail "no commit $before"
  # The commit's tree as it stands, beside the build; rebuilt when it changes.
  source_before=$build_before/source
  if [ "$(cat "$build_before/commit" 2>/dev/null)" != "$commit" ]; then
    rm -rf "$build_before"
    mkdir -p "$source_before"
    git -C "$root" archive "$commit" | tar -x -C "$source_before"
    echo "$commit" >"$build_before/commit"
  fi
  echo "== Release build of uploads-view in ${build_before#"$root"/}/build"
  build_release "$source_before" "$build_before/build" "$jobs" uploads-view
  viewers=(before now)
  bin[before]=$build_before/build/uploads-view
fi

echo "== a list of $megabytes MB in ${work#"$root"/}"
example=$root/tests/view/data/UPLOADS.3
for ((i = 0; i < 1300; i++)); do cat "$example"; done >"$work/chunk"
chunk_size=$(wc -c <"$work/chunk")
for ((i = 0; i < megabytes * 1000000 / chunk_size + 1; i++)); do cat "$work/chunk"; done >"$work/list"
list=$work/list

# Every run once: it works, and the builds agree byte for byte.
forms=(plain html ansi)
for form in "${forms[@]}"; do
  for viewer in "${viewers[@]}"; do
    "${bin[$viewer]}" "--$form" "$list" >"$work/out-$viewer" || fail "$viewer --$form: exit code $?"
  done
  if [ -n "$before" ]; then
    cmp -s "$work/out-before" "$work/out-now" || fail "--$form: the output differs from $before's"
  fi
done
rm -f "$work"/out-*
iconv -f CP437 -t UTF-8 "$list" >/dev/null || fail "iconv failed"

median3() { printf '%s\n' "$@" | sort -g | sed -n 2p; }

names=(cat iconv)
cmds=("cat $list" "iconv -f CP437 -t UTF-8 $list")
for viewer in "${viewers[@]}"; do
  for form in "${forms[@]}"; do
    names+=("$viewer-$form")
    cmds+=("${bin[$viewer]} --$form $list")
  done
done

echo "== timing ${#names[@]} commands in three rounds"
declare -A seconds=() ratios=()
for round in 1 2 3; do
  order=()
  for i in "${!names[@]}"; do
    j=$i
    [ "$round" != 2 ] || j=$((${#names[@]} - 1 - i))
    order+=(-n "${names[$j]}" "${cmds[$j]}")
  done
  csv=$work/times-$round.csv
  hyperfine --style basic -N --output=pipe --warmup "$warmup" --min-runs "$runs" --export-csv "$csv" "${order[@]}" \
    >"$work/hyperfine-$round.log" 2>&1 || fail "hyperfine failed (${work#"$root"/}/hyperfine-$round.log)"
  iconv_s=$(median "$csv" iconv)
  for name in "${names[@]}"; do
    s=$(median "$csv" "$name")
    seconds[$name]+="$s "
    ratios[$name]+="$(awk -v a="$s" -v b="$iconv_s" 'BEGIN { printf "%.4f", a / b }') "
  done
done

# Peak memory: the largest of three runs.
peak() { # command...
  local k best=0
  for _ in 1 2 3; do
    "$gnu_time" -f %M -o "$work/time.txt" "$@" >/dev/null
    k=$(tail -n 1 "$work/time.txt")
    [ "$k" -le "$best" ] || best=$k
  done
  echo "$best"
}

echo
echo "== $megabytes MB list (seconds: the median of three rounds' medians; x iconv: the median of the rounds' ratios)"
printf '%-14s %10s %10s %10s %12s\n' command seconds "x iconv" "x cat" "peak memory"
missed=0
for i in "${!names[@]}"; do
  name=${names[$i]}
  # shellcheck disable=SC2086 # three numbers a name
  s=$(median3 ${seconds[$name]})
  # shellcheck disable=SC2086
  r=$(median3 ${ratios[$name]})
  # shellcheck disable=SC2086
  c=$(median3 ${seconds[cat]})
  read -r -a argv <<<"${cmds[$i]}"
  kib=$(peak "${argv[@]}")
  verdict=""
  case $name in
    now-plain) awk -v r="$r" 'BEGIN { exit !(r > 1.0) }' && verdict="  MISSED (target within 1.0x iconv)" ;;
    now-html) awk -v r="$r" 'BEGIN { exit !(r > 1.5) }' && verdict="  MISSED (target within 1.5x iconv)" ;;
  esac
  case $name in now-*) [ "$kib" -lt "$memory_target_kib" ] || verdict+="  MISSED (memory under 4 MiB)" ;; esac
  [ -z "$verdict" ] || missed=1
  printf '%-14s %10.3f %9.2fx %9.1fx %8s KiB%s\n' "$name" "$s" "$r" "$(awk -v a="$s" -v b="$c" 'BEGIN { print a / b }')" \
    "$kib" "$verdict"
done
[ "$missed" = 0 ] && echo "targets met: --plain within 1.0x iconv, --html within 1.5x, memory under 4 MiB"
exit 0
