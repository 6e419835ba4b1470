#!/usr/bin/env bash
# Makes a board for the benchmark: a configuration file, PCBOARD.DAT and the
# list directory with FILES.<n> and SIZE.<n> of a given number of uploads.
#
#   make-board.sh DIR UPLOADS [HIGH_CONFERENCE [CONFERENCE [CNF_NAME [PCB_DIR]]]]
#
# DIR/CNF_NAME (UPLOADS.CNF) names the list directory "lists" and the board
# directory "..\PCB_DIR" (pcb), both relative, so the board runs from DIR:
#   cd DIR && uploads UPLOADS.CNF CONFERENCE
# UPLOADS 0 writes no FILES or SIZE (the empty-day list). DIR/expected-total
# receives the total as the list's total line gives it. Every line ends CR LF.
set -euo pipefail

dir=${1:?usage: make-board.sh DIR UPLOADS [HIGH_CONFERENCE [CONFERENCE [CNF_NAME [PCB_DIR]]]]}
count=${2:?number of uploads}
high=${3:-12}
conference=${4:-3}
cnf=${5:-UPLOADS.CNF}
pcb=${6:-pcb}

mkdir -p "$dir/lists" "$dir/$pcb"

printf '%s\r\n' lists '@X0B' '@X09' '@X0F' '@X01' '@X0E' 'The Harbour Light BBS' \
  '@X0ENO UPLOADS TODAY' "..\\$pcb" >"$dir/$cnf"

# 300 lines: the port on 52, the speed on 53, the highest conference on 108.
awk -v high="$high" 'BEGIN {
  for (i = 1; i <= 300; i++) {
    v = "0"
    if (i == 1) v = "board system file"
    if (i == 52) v = "COM2:"
    if (i == 53) v = "38400"
    if (i == 108) v = high
    printf "%s\r\n", v
  }
}' >"$dir/$pcb/PCBOARD.DAT"

[ "$count" -gt 0 ] || exit 0

# Names as a board's upload directory holds them: eight-character names of
# letters and digits, a few shorter ones and a few in lower case, the usual
# archive extensions; sizes from a few hundred bytes to a few megabytes.
awk -v n="$count" -v files="$dir/lists/FILES.$conference" -v sizes="$dir/lists/SIZE.$conference" \
    -v totalfile="$dir/expected-total" 'BEGIN {
  split("ZIP ARJ LZH EXE TXT ZIP RAR ZIP", ext, " ")
  letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
  seed = 12345
  total = 0
  for (i = 1; i <= n; i++) {
    k = int((i - 1) / 10000)
    stem = substr(letters, k % 26 + 1, 1) substr(letters, int(k / 26) % 26 + 1, 1) \
           substr(letters, int(k / 676) % 26 + 1, 1) substr(letters, int(k / 17576) % 26 + 1, 1)
    name = sprintf("%s%04d", stem, (i - 1) % 10000)
    if (i % 7 == 0) name = substr(name, 3)
    name = name "." ext[i % 8 + 1]
    if (i % 11 == 0) name = tolower(name)
    printf "C:\\PCB\\UPLOAD\\%s\r\n", name > files
    seed = (seed * 16807) % 2147483647
    size = 300 + seed % 3000000
    printf "%d\r\n", size > sizes
    total += size
  }
  # The total grouped by thousands with ".", right-aligned in ten columns.
  digits = sprintf("%.0f", total)
  text = ""
  for (j = 1; j <= length(digits); j++) {
    if (j > 1 && (length(digits) - j + 1) % 3 == 0) text = text "."
    text = text substr(digits, j, 1)
  }
  printf "%10s\n", text > totalfile
}'
