#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into fuzz/corpus/<target>/.

Run it again after changing a target's input format; the files are small
and kept in the repository.
"""
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SEP = b"|#|"


def i64(v):
    return struct.pack(">q", v)


KLORS = b"@X0B\n@X09\n@X0F\n@X01\n@X0E\n"
FILES = (b"C:\\BBS\\UPLOAD\\GAME.ZIP\r\nc:\\bbs\\upload\\tool.arj\r\nC:\\A\\B\\C\\D\\E\\F.ZIP\r\n"
         b"C:LONGNAME1234.LZH\r\nD:\\UP\\X.TXT\r\n")
SIZE = b"123456\r\n2048 bytes\r\n\r\n  +5\r\n1.024\r\n999\r\n"
BOARD_LINE = b"12"
PORT = b"COM1:\n38400"


def run_input(a=0, b=0, c=0, d=0, e=0, arg=b"3", config=KLORS + b"Test Board\n@X0ENO UPLOADS TODAY",
              files=FILES, size=SIZE, board=BOARD_LINE, port=PORT, tail=b"", sick=None):
    control = bytes([a, b, c, d, e]) + arg
    parts = [control, config, files, size, board, port, tail]
    if sick is not None:
        parts.append(bytes(sick))
    return SEP.join(parts)


def sick(user=0, dir=0, unnamed=0, writes=0, first=(0, 0), second=(0, 0), fault=0, files_times=1, size_times=1):
    """Part 7 of a run input: who runs and what the disk refuses or fails."""
    return [user, dir, unnamed, writes, first[0], first[1], second[0], second[1], fault,
            (files_times - 1) >> 8, (files_times - 1) & 0xFF, (size_times - 1) >> 8, (size_times - 1) & 0xFF]


# A feed of two nights as the night's code writes it, for the night target's old feed.
NIGHT_FEED = (b'<?xml version="1.0" encoding="utf-8"?>\n<feed xmlns="http://www.w3.org/2005/Atom">\n'
              b"  <title>BBS new uploads</title>\n  <id>tag:bbs,2026:uploads</id>\n"
              b"  <updated>2026-12-03T04:05:06+01:00</updated>\n  <author><name>BBS</name></author>\n"
              + b"".join(b"  <entry>\n    <id>tag:bbs,2026-12-0%d:night</id>\n"
                         b"    <title>2026-12-0%d \xe2\x80\x94 BBS</title>\n"
                         b"    <updated>2026-12-0%dT04:05:06+01:00</updated>\n"
                         b'    <content type="xhtml"><div xmlns="http://www.w3.org/1999/xhtml">'
                         b"<h2>Conference 1: 1 upload, 1 byte</h2><ul><li>A.ZIP, 1 byte</li></ul></div></content>\n"
                         b"  </entry>\n" % (d, d, d) for d in (3, 2))
              + b"</feed>\n")


SEEDS = {
    "line_reader": [
        # byte 0 capacity, byte 1 filler (0x80, 0x40 ends it with LF, low bits
        # its shortfall), byte 2 two bits a line: 0 read, 1 and 2 view, 3 skip
        bytes([70, 0, 0x00]) + b"C:\\BBS\\A.ZIP\r\nB\rC\nD\r\n",
        bytes([70, 0, 0x55]) + b"C:\\BBS\\A.ZIP\r\nB\rC\nD\r\n",
        bytes([255, 0x80 | 5, 0x55]) + b"x\r\ny\rz",
        bytes([0, 0, 0]) + b"\r\n\r\n\x1Aafter the end",
        bytes([3, 0, 0xE4]) + b"abcdef\r\n\n\r\r\nlast",
        bytes([0xFF, 0, 0xFF]) + b"a line with no end",
        bytes([12, 0xC0, 0x55]) + b"\r\n\tword\r",
        bytes([12, 0, 0]),
        # CR as the last byte of the reader's block, LF or none in the next
        bytes([255, 0x80 | 3, 0x55]) + b"ab\r\nc",
        bytes([255, 0xC0 | 3, 0x55]) + b"ab\r\nc",
        bytes([255, 0xC0 | 3, 0x55]) + b"ab\rc",
    ],
    "number": [
        b"\x00123",
        b"\x00-9223372036854775808",
        b"\x009223372036854775808",
        b"\x00$FFFFFFFF",
        b"\x00+$1f",
        b"\x00   -42",
        b"\x0112 ",
        b"\x01" + i64(-5) + i64(5) + b"-5",
    ],
    "records": [
        bytes([4, 4]) + b"@X0B@X0F" + b"C:\\BBS\\UPLOAD\\game.zip",
        bytes([4, 4]) + b"@X0B@X0F" + b"C:\\A\\B\\C\\D\\E\\F.ZIP",
        bytes([5, 5]) + b"@X0B!@X0F!" + b"GAME.ZIP",
        bytes([0, 0]),
        bytes([1, 2]) + b"[]]" + b"C:\\LONGNAME1234.ZIP",
        bytes([4, 4]) + b"@X0B@X0F" + b"C:UPLOAD\\\x82t\xe9.zip",
        # names that could act: colour codes, ESC sequences, control bytes
        bytes([4, 4]) + b"@X0B@X0F" + b"C:\\UP\\\x1b[2J@x1e@@X4F\x00\t\x7f.zip",
        bytes([4, 4]) + b"@X0B@X0F" + b"C:\\UP\\NAME@X4",
        # byte 0 bits 3-7: bytes before a block's edge; byte 1 bits 6-7: the filler
        bytes([4 | (1 << 3), 4 | (1 << 6)]) + b"@X0B@X0F" + b"C:GAME.ZIP\r\nD:\\UP\\B.ZIP",
        bytes([4 | (5 << 3), 4 | (2 << 6)]) + b"@X0B@X0F" + b"\\UP\\" + b"n" * 300 + b"\r\n",
        bytes([4 | (9 << 3), 4 | (3 << 6)]) + b"@X0B@X0F" + b"a@X1F\\x.zip\rC:\\" + b"d" * 260 + b"\\deep.tgz",
    ],
    "size_reader": [
        # byte 0: 0x80 a long first line, 0x40 read-only, low bits its shortfall
        b"\x00100\r\n\r\n200\r\n",
        b"\x002048 and more words\r\n100 200\r\n\t +5\r\n-5\r\n1.024\r\n7\x1A9\r\n",
        b"\x819223372036854775807\n1\n-1\n",
        b"\x8A12345678901234567890\r\n5",
        b"\x40$ff\n$FFFFFFFF\r-$10\r\n",
        b"\x00",
        b"\x00 12KB\r\n1,024\r\n+\r\n30",
    ],
    "thousands": [
        i64(0) + i64(999) + i64(1000) + i64(123456),
        i64(1234567890) + i64(-1234) + i64(-123456),
        i64(-9223372036854775808) + i64(9223372036854775807),
        i64(12345678),
        b"\x01\x02\x03",
    ],
    "strip_codes": [
        b"NO UPLOADS TODAY",
        b"@X0ENO UPLOADS @X0FTODAY",
        b"@X0E@X0FNO UPLOADS",
        b"@X0F",
        b"NO FILES @ ALL",
        b"@@@@@@@@@",
    ],
    "config": [
        b"/tmp\r\n@X0B\r\n@X09\r\n@X0F\r\n@X01\r\n@X0E\r\nTest Board\r\n@X0ENO UPLOADS TODAY\r\n/tmp\r\n",
        b"/tmp\n@X0B\n@X09\n@X0F\n@X01\n@X0E\nTest Board\n@X0ENO UPLOADS TODAY\n/tmp",
        b"\r@X0B\r\r@X0F\r@X01\r@X0E\rTest Board\r\r.\r",
        b"/no/such/dir\r\n\r\n",
        b"/" + b"x" * 75 + b"\r\n@X0B\r\n" + b"   \r\n" * 5 + b"NO\r\n.\r\n" + b"extra\r\n" * 30,
        b"C:\\BBS\r\n@X0B\r\n@X09\x1A\r\n@X0F\r\n",
        b"",
    ],
    "run": [
        run_input(),
        run_input(a=3 << 4),                          # no FILES: the empty-day list
        run_input(c=0x01 | 0x10 | 0x20 | 0x40),       # old lists to sweep and to keep
        run_input(arg=b"13"),                         # above the highest conference
        run_input(c=0x01 | (4 << 1)),                 # a read-only UPLOADS.3
        run_input(a=8, config=b"@X0B\r\n@X09\r\n@X0F\r\n@X01\r\n@X0E\r\nRaw\r\nNONE\r\n.\r\n"),
        run_input(a=6, arg=b"0", tail=b"SUB"),        # Path below the list directory
        run_input(b=0x40 | 0x80, d=1, arg=b" $1f", board=b"40"),  # lower-case names, LF lines
        run_input(a=0x80),                            # three arguments
        run_input(a=(5 << 4), b=6 | (4 << 3), c=0x01 | (5 << 1), d=2 | 4 | 8),
        run_input(config=KLORS + b"\n@X0ENONE", files=b"", size=b""),  # a missing value
        run_input(e=100),                             # the disk fills up at 400 bytes
        run_input(a=3 << 4, e=60),                    # the empty-day list on a full disk
        run_input(files=b"C:\\UP\\\x1b[5m@x1e.zip\r\nC:\\" + b"d" * 300 + b"\\LAST.ZIP\r\n"),  # names that could act
        run_input(sick=sick(unnamed=1)),                              # no unnamed files: the named temporary
        run_input(sick=sick(unnamed=2)),                              # no /proc to name one by
        run_input(c=0x11, sick=sick(unnamed=3 | (2 << 2))),           # a /proc of another file; links fail
        run_input(sick=sick(user=1, dir=1)),                          # a list directory the user may not write
        run_input(c=0x31, sick=sick(user=1, dir=2, first=(7, 0))),    # sticky: another's UPLOADS.<highest>
        run_input(c=0x11, sick=sick(user=1, dir=2, first=(5, 0))),    # sticky: another's UPLOADS.3
        run_input(sick=sick(user=1, dir=3)),                          # a list directory nobody may list
        run_input(sick=sick(user=1, dir=4)),                          # nor search
        run_input(c=0x11, sick=sick(dir=8 | (2 << 4))),               # its listing fails
        run_input(sick=sick(user=1, first=(1, 1))),                   # FILES of another user, 0600
        run_input(sick=sick(user=1, first=(2, 2), second=(4, 3))),    # SIZE 0000, the configuration 0200
        run_input(sick=sick(user=1, first=(3, 1))),                   # the board file
        run_input(sick=sick(first=(1, 6 | (1 << 3)), files_times=3000)),  # FILES fails past its first block
        run_input(sick=sick(first=(2, 6), fault=9, size_times=9000)),     # SIZE fails at byte 72
        run_input(e=200, sick=sick(writes=1)),                        # a full disk: ENOSPC
        run_input(e=200, sick=sick(writes=2 | 0x40)),                 # EIO, and the close fails
        run_input(sick=sick(writes=1 << 2)),                          # the list's flush fails
        run_input(c=0x11, sick=sick(writes=1 << 4)),                  # the directory's flush fails
        run_input(sick=sick(writes=(3 << 2) | (3 << 4))),             # nothing to flush
        run_input(sick=sick(files_times=2000)),                       # FILES across read blocks
        run_input(files=b"C:\\UP\\" + b"n" * 60, sick=sick(files_times=1500, size_times=20000)),  # one long line
    ],
    "view": [
        # byte 0 the block size (1 + byte % 64), then the display file
        bytes([0]) + open(os.path.join(HERE, "..", "tests", "view", "data", "UPLOADS.3"), "rb").read(),
        bytes([2]) + b"@X1E\xc9\xcd\xbb<&>\"\r\n@X00@X9F\xb0@XFFA\r\r\n\n\r@XG1@x0E@@X4c",
        bytes([6]) + b"A" * 79 + b"@X2A\xdb\xdb\r\n" + b"B" * 160 + b"\r\n\r\n",
        bytes([0]) + b"ends in half a code @X1",
        bytes([1]) + b"ends in @X",
        bytes([63]) + b"\x1b[2J\x07\x00\x7f\xff@X0Etext\x1aafter the end @X1E<b>",
        bytes([3]) + b"@X00@XFF@Xff@X0e\r",
        bytes([40]) + bytes(b for b in range(256) if b != 0x1A) * 2,  # every glyph in runs, across rows
    ],
    "night": [
        # control bytes (keep, day, hour, offset), board, link, old feed, then one name a part
        SEP.join([bytes([30, 29, 4, 26]), b"The Harbour Light", b"", b"", b"GAME.ZIP", b"TOOL.ARJ"]),
        SEP.join([bytes([3, 1, 23, 14]), b"Bad <Board> & \"Co\" \x01", b"https://bbs.example/?a=1&b=2", b"",
                  b"<B>&AMP;]]>.ZIP", b"@X1Fred.zip", b"\x01\x1b[2J\x7f", b"caf\xe9.txt",
                  b"\xc3\xa9\x01\xc2\x85\xef\xbf\xbe.txt", b"emoji\xf0\x9f\x98\x80.zip"]),
        SEP.join([bytes([30, 5, 4, 26]), b"BBS", b"", NIGHT_FEED]),
        SEP.join([bytes([0, 5, 4, 26]), b"BBS", b"", NIGHT_FEED.replace(b"A.ZIP", b"<script>")]),
        SEP.join([bytes([2]), b"", b"", b"<feed><entry><id>tag:x,2026-12-01:night</id></entry><entry>"]),
    ],
}


def main():
    for target, seeds in SEEDS.items():
        out = os.path.join(HERE, "corpus", target)
        shutil.rmtree(out, ignore_errors=True)
        os.makedirs(out)
        for i, seed in enumerate(seeds, 1):
            with open(os.path.join(out, "seed-%02d" % i), "wb") as f:
                f.write(seed)


if __name__ == "__main__":
    main()
