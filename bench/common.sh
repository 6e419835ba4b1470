# What the benchmark scripts of bench/ share: their failure, a checked run,
# the check of a list, and hyperfine's timings in three rounds. Sourced, with
# $work (where a run's standard output goes) and $warmup set.

fail() {
  echo "BROKEN: $*" >&2
  exit 1
}

# Builds a program (the utility unless $4 names the other) in Release, as a
# night run takes it, from source $1 into $2 with $3 jobs; the log goes to
# $work/<build-dir's name>.log.
build_release() { # source build-dir jobs [program]
  local configure=(cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF)
  local log program=${4:-uploads}
  log=$work/$(basename "$2").log
  [ -f "$2/CMakeCache.txt" ] || ! command -v ninja >/dev/null || configure+=(-G Ninja)
  if ! { "${configure[@]}" && cmake --build "$2" --target "$program" -j "$3"; } >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    fail "the build of $1 failed (all of it in $log)"
  fi
  [ -x "$2/$program" ] || fail "no binary at $2/$program"
}

# One run as the timings make it, checked: exit code 0, nothing on standard
# output. The binary is $UPLOADS_BIN unless a fourth argument names another.
run_once() { # dir cnf conference [binary]
  local out=$work/stdout.txt rc=0
  (cd "$1" && setsid -w "${4:-$UPLOADS_BIN}" "$2" "$3" </dev/null >"$out") || rc=$?
  [ "$rc" = 0 ] || fail "$1: $2 $3: exit code $rc"
  [ ! -s "$out" ] || fail "$1: $2 $3: standard output: $(head -c 200 "$out")"
}

# A list of N uploads: 6 lines around ceil(N/4) rows and the total that
# make-board.sh gave.
check_list() { # list uploads total-file
  local want lines
  [ -f "$1" ] || fail "no $1"
  want=$((6 + ($2 + 3) / 4))
  lines=$(wc -l <"$1")
  [ "$lines" = "$want" ] || fail "$1 has $lines lines, not $want"
  grep -aqF "[@X0F$(cat "$3")@X01]" "$1" || fail "$1: the total line does not hold $(cat "$3")"
}

# The median of a command in hyperfine's CSV, in seconds.
median() { # csv command
  awk -F, -v cmd="$2" 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "median") c = i; next }
                       $1 == cmd { print $c }' "$1"
}

# Commands timed side by side: three rounds of hyperfine, the order turned in
# the second (a burst of other load falls on some commands only). Each
# command comes as a name, what prepares each of its runs (`true` for nothing)
# and the command; the median of its three medians goes to times[name].
declare -A times
timed_set() { # dir csv-prefix min-runs name prepare command ...
  local dir=$1 prefix=$2 min=$3 round i names=() args=() order=() name
  shift 3
  while [ $# -gt 0 ]; do
    names+=("$1")
    args+=("$1" "$2" "$3")
    shift 3
  done
  declare -A seen=()
  for round in 1 2 3; do
    order=()
    for ((i = 0; i < ${#names[@]}; i++)); do
      local at=$i
      [ "$round" != 2 ] || at=$((${#names[@]} - 1 - i))
      order+=(-n "${args[at * 3]}" --prepare "${args[at * 3 + 1]}" "${args[at * 3 + 2]}")
    done
    (cd "$dir" && setsid -w hyperfine --style basic -N --warmup "$warmup" --min-runs "$min" \
      --export-csv "$prefix-$round.csv" "${order[@]}") >/dev/null || return 1
    for name in "${names[@]}"; do seen[$name]+="$(median "$prefix-$round.csv" "$name") "; done
  done
  for name in "${names[@]}"; do
    times[$name]=$(printf '%s\n' ${seen[$name]} | sort -g | sed -n 2p)
  done
}

# Two commands of timed_set, their medians in $first and $second.
timed_pair() { # dir csv-prefix min-runs name-a command-a name-b command-b
  timed_set "$1" "$2" "$3" "$4" true "$5" "$6" true "$7" || return 1
  first=${times[$4]}
  second=${times[$6]}
}

ms() { awk -v s="$1" 'BEGIN { printf "%.1f ms", s * 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
