# The list of a run in awk, for the benchmark: the same UPLOADS.<n> that the
# utility writes, byte for byte, on the boards that bench/make-board.sh makes.
# It knows only what those boards hold: a configuration with CR LF lines and
# a relative list directory, FILES.<n> of paths with names of at most 12
# characters, SIZE.<n> of plain decimal numbers, at least one upload. No
# sweep, no PCBOARD.DAT, no flush, no case-insensitive names.
#
#   LC_ALL=C awk -f bench/uploads.awk -v out=NAME CONFIGFILE CONFERENCE
#
# Writes LISTDIR/NAME (UPLOADS.<n> when no out is given). LC_ALL=C keeps
# toupper to ASCII and every byte a byte.
function repeat(glyph, times,    s) {
  s = ""
  while (times-- > 0) s = s glyph
  return s
}

function grouped(total,    digits, text, j, n) {
  digits = sprintf("%.0f", total)
  n = length(digits)
  text = ""
  for (j = 1; j <= n; j++) {
    if (j > 1 && (n - j + 1) % 3 == 0) text = text "."
    text = text substr(digits, j, 1)
  }
  return sprintf("%10s", text)
}

BEGIN {
  cnf = ARGV[1]
  conference = ARGV[2]
  ARGC = 1
  for (i = 1; i <= 9 && (getline line < cnf) > 0; i++) {
    sub(/\r$/, "", line)
    v[i] = line
  }
  dir = v[1]; k1 = v[2]; k2 = v[3]; k3 = v[4]; k4 = v[5]; k5 = v[6]; board = v[7]
  if (out == "") out = "UPLOADS." conference
  files = dir "/FILES." conference
  sizes = dir "/SIZE." conference
  out = dir "/" out
  ORS = "\r\n"

  # CP437: 0xF0 the "identical to" sign, 0xC4 and 0xCD single and double
  # rules, 0xDA 0xBF 0xC0 0xD9 the corners, 0xB3 the side, 0xAF and 0xED the
  # row mark and the cell separator.
  print k1 "[" k2 "Brindlemoor V0.12 For " board k2 " -=\360Marrowquist\360=- '95" k1 "]" > out
  print "" > out
  print k5 "\332" k2 "\304" k4 repeat("\315", 67) k2 "\304" k5 "\277" > out
  row_start = k2 "\263 " k4 "\257 "
  separator = k4 " \355 "
  row_end = k2 " \263"

  column = 0
  row = ""
  while ((getline line < files) > 0) {
    sub(/\r$/, "", line)
    sub(/^.*[\\\/]/, "", line)
    if (line !~ /[^\001-\040]/) continue
    cell = k1 "[" k3 sprintf("%12s", toupper(line)) k1 "]"
    row = row (column == 0 ? row_start : separator) cell
    if (++column == 4) {
      print row row_end > out
      row = ""
      column = 0
    }
    ++listed
  }
  if (listed == 0) {
    print "uploads.awk: no uploads; the empty-day box is not drawn here" > "/dev/stderr"
    exit 1
  }
  if (column != 0) {
    e = length(cell)
    start = column == 1 ? e : column == 2 ? 2 * e - 9 : 3 * e - 18
    print row (start <= 76 ? repeat(" ", 77 - start) : "") row_end > out
  }

  total = 0
  while ((getline line < sizes) > 0) total += line + 0
  print k5 "\300" k2 "\304" k4 repeat("\315", 51) k5 "By Kelvorandis" k4 "\315\315" k2 "\304" k5 "\331" > out
  print "" > out
  print k2 "Total Size \257 " k4 "[" k3 grouped(total) k4 "]" k2 " Bytes Uploaded" > out
  close(out)
}
