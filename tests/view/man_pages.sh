#!/bin/sh
# The man pages: clean under mandoc's lint at every level, and within 80
# columns when man renders them. A missing tool fails, never skips.
set -u
status=0
for tool in mandoc man; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (Debian packages mandoc and man-db)"; exit 1; }
done
for page in "$@"; do
  if ! out=$(mandoc -Tlint -W style "$page" 2>&1) || [ -n "$out" ]; then
    echo "mandoc -Tlint $page:"; echo "$out"; status=1
  fi
  rendered=$(MANWIDTH=80 MAN_KEEP_FORMATTING= man -l "$page" 2>"${TMPDIR:-/tmp}/man-err.$$") || status=1
  if [ -s "${TMPDIR:-/tmp}/man-err.$$" ]; then
    echo "man -l $page warned:"; cat "${TMPDIR:-/tmp}/man-err.$$"; status=1
  fi
  rm -f "${TMPDIR:-/tmp}/man-err.$$"
  [ -n "$rendered" ] || { echo "man -l $page rendered nothing"; status=1; }
  # Columns are characters, the box glyphs of an example too.
  wide=$(printf '%s\n' "$rendered" | sed 's/.\x08//g' |
    python3 -c 'import sys; sys.stdout.writelines(l for l in sys.stdin if len(l.rstrip("\n")) > 80)')
  [ -z "$wide" ] || { echo "$page is wider than 80 columns:"; echo "$wide"; status=1; }
done
exit "$status"
