// Drawing the status screen on an ANSI terminal: CP437 glyphs, PC colours,
// and escape sequences that are only ever the renderer's own.
#include "screen/ansi.h"
#include "screen/colours.h"
#include "screen/cp437.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "screen/screen.h"

namespace {

// Decodes one UTF-8 sequence at `i`; -1 for a malformed one.
int64_t DecodeUtf8(const std::string& s, size_t& i) {
  // Bytes go through uint8_t because char may be signed: 0xE2 read as a negative value would fail
  // the plain comparison with 0x80 below.
  const auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t lead = b(i);
  int extra = 0;
  uint32_t cp = 0;
  if (lead < 0x80) {
    cp = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1, cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0F;
  } else {
    // Only one- to three-byte forms are decoded, which reaches U+FFFF. A four-byte lead or a stray
    // continuation byte ends here.
    return -1;
  }
  // A sequence cut off by the end of the string is malformed: two bytes left where the lead asks
  // for three gives 0 + 2 >= 2.
  if (i + static_cast<size_t>(extra) >= s.size()) return -1;
  for (int k = 1; k <= extra; ++k) {
    if ((b(i + static_cast<size_t>(k)) & 0xC0) != 0x80) return -1;
    // Each continuation byte adds six bits. E2 96 A0 starts as 0x02, becomes 0x96 after the second
    // byte and 0x25A0 after the third.
    cp = (cp << 6) | (b(i + static_cast<size_t>(k)) & 0x3F);
  }
  // The index moves only on success; after -1 it still points at the bad byte, so a caller in a
  // loop has to step on by itself.
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

// The eight normal foregrounds and the eight bright ones. 39, the default colour, is left out on
// purpose: Feed handles it by itself, and the escape test must not count it as a colour set by a
// normal frame.
bool IsForeground(int sgr) { return (sgr >= 30 && sgr <= 37) || (sgr >= 90 && sgr <= 97); }

// One control sequence: ESC "[", numbers joined by ";", a final letter.
struct Csi {
  std::string text;
  std::vector<int> params;
  char final = 0;
  bool IsCursor() const { return final == 'H' && params.size() == 2; }
};

// Expects `i` at the ESC and leaves it behind the final letter, or at the end of the string if the
// sequence is cut short; `final` then stays 0, which Feed reports as unknown.
Csi ParseCsi(const std::string& out, size_t& i) {
  Csi csi;
  const size_t start = i++;
  if (i < out.size() && out[i] == '[') ++i;
  bool digits = false;
  int value = 0;
  while (i < out.size() && ((out[i] >= '0' && out[i] <= '9') || out[i] == ';')) {
    if (out[i] == ';') {
      // A separator closes the number before it, and an empty one counts as 0.
      csi.params.push_back(value);
      value = 0;
      digits = false;
    } else {
      value = value * 10 + (out[i] - '0');
      digits = true;
    }
    ++i;
  }
  // The last number has no separator behind it, so it is added here. ESC "[H" gives no parameters,
  // ESC "[5;10H" gives {5, 10}, and ESC "[5;H" gives {5, 0} because a separator promises another
  // number.
  if (digits || !csi.params.empty()) csi.params.push_back(value);
  if (i < out.size()) csi.final = out[i++];
  csi.text = out.substr(start, i - start);
  return csi;
}

// A small terminal of 80x25 cells that understands just what the renderer may
// send: cursor position, clear screen, foreground SGR. Anything else, and any
// raw control byte, is recorded as a problem.
struct Terminal {
  std::array<uint32_t, 80 * 25> glyph{};
  std::array<int, 80 * 25> sgr{};  // -1: never drawn, the terminal's default
  // Both count from 1, as in the cursor sequence. The column may reach 81: that is the state after
  // a glyph in column 80, with no wrap done.
  int column = 1, row = 1;
  int colour = -1;
  // This list and the problems grow over several calls of Feed and outlive Clear, so one bad byte
  // in an early frame still fails a later ExpectShows.
  std::vector<std::string> sequences;
  std::vector<std::string> problems;

  Terminal() { Clear(); }
  // Cursor and colour stay as they are, since clearing a terminal's screen moves neither; the
  // renderer has to send its own home sequence.
  void Clear() {
    glyph.fill(' ');
    sgr.fill(-1);
  }

  void Feed(const std::string& out) {
    size_t i = 0;
    while (i < out.size()) {
      const uint8_t c = static_cast<uint8_t>(out[i]);
      if (c == 0x1b) {
        Csi csi = ParseCsi(out, i);
        sequences.push_back(csi.text);
        // Home carries no numbers, so IsCursor, which asks for two, would not match it.
        if (csi.text == "\x1b[H") {
          column = row = 1;
        } else if (csi.text == "\x1b[2J") {
          Clear();
        } else if (csi.IsCursor()) {
          // The sequence names the row first, while GotoXY takes the column first: ESC "[5;10H" is
          // row 5, column 10.
          row = csi.params[0];
          column = csi.params[1];
          if (row < 1 || row > 25 || column < 1 || column > 80)
            problems.push_back("cursor off the screen: " + csi.text.substr(1));
        } else if (csi.final == 'm' && csi.params.size() == 1) {
          const int n = csi.params[0];
          if (n == 39) {
            colour = -1;
          } else if (IsForeground(n)) {
            colour = n;
          } else {
            problems.push_back("SGR other than a foreground colour: " + csi.text.substr(1));
          }
        } else {
          problems.push_back("unknown sequence: " + csi.text.substr(1));
        }
        continue;
      }
      // CR and LF fall under this too. Output of RenderFinish may end in them and therefore cannot
      // be fed here.
      if (c < 0x20 || c == 0x7f) {
        problems.push_back("raw control byte " + std::to_string(c));
        ++i;
        continue;
      }
      const int64_t cp = DecodeUtf8(out, i);
      if (cp < 0) {
        problems.push_back("malformed UTF-8");
        // DecodeUtf8 left the index on the bad byte; without this step the loop would not end.
        ++i;
        continue;
      }
      // A glyph in column 80 is fine and leaves the cursor at 81; the next one needs a cursor move
      // first. The index is already past the glyph, so nothing is added to it here.
      if (column > 80) {
        problems.push_back("glyph drawn beyond column 80, where the terminal's own wrap would act");
        continue;
      }
      // Cells lie row by row: column 10 of row 5 is 4 * 80 + 9 = 329.
      const size_t at = static_cast<size_t>((row - 1) * 80 + (column - 1));
      glyph[at] = static_cast<uint32_t>(cp);
      sgr[at] = colour;
      ++column;
    }
  }
};

// The terminal shows what the model holds, cell by cell, and its cursor
// stands where the model's does.
void ExpectShows(const Terminal& t, const Screen& s) {
  EXPECT_TRUE(t.problems.empty()) << (t.problems.empty() ? "" : t.problems.front());
  EXPECT_EQ(t.column, s.column);
  EXPECT_EQ(t.row, s.row);
  int wrong = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const size_t at = static_cast<size_t>((row - 1) * 80 + (column - 1));
      const Cell& cell = CellAt(s, column, row);
      const bool glyph_ok = t.glyph[at] == Cp437Glyph(cell.ch);
      // A cell the renderer never drew is blank in the terminal's own colour.
      const bool colour_ok = t.sgr[at] == -1 || t.sgr[at] == AnsiForeground(cell.colour);
      // The count rises only for a wrong cell, and only the first five are reported, so a picture
      // shifted by one column does not print up to 2000 failures.
      if ((!glyph_ok || !colour_ok) && ++wrong <= 5)
        ADD_FAILURE() << "cell " << column << "," << row << ": model byte " << int{cell.ch} << " colour "
                      << int{cell.colour} << ", terminal U+" << std::hex << t.glyph[at] << std::dec << " SGR "
                      << t.sgr[at];
    }
  }
}

// What the terminal gets for the changes; then, as a flush does, the model
// clears them.
std::string Shown(Screen& s, AnsiState& state) {
  // The rendering has to come first, because ClearChanges takes away the marks it works from.
  // Without the clearing, the next call would draw the same cells again.
  std::string out = RenderChanges(s, state);
  ClearChanges(s);
  return out;
}

TEST(Cp437, GlyphsAcrossTheWholeRange) {
  // Samples from the low bytes that are control codes elsewhere, ASCII, accented letters, box
  // drawing, Greek and mathematics, including the borders 0x7F and 0xFF.
  const std::vector<std::pair<uint8_t, uint32_t>> table = {
      {0x01, 0x263A}, {0x02, 0x263B}, {0x03, 0x2665}, {0x07, 0x2022}, {0x08, 0x25D8}, {0x09, 0x25CB}, {0x0A, 0x25D9},
      {0x0C, 0x2640}, {0x0D, 0x266A}, {0x0F, 0x263C}, {0x10, 0x25BA}, {0x13, 0x203C}, {0x14, 0x00B6}, {0x15, 0x00A7},
      {0x1A, 0x2192}, {0x1B, 0x2190}, {0x1F, 0x25BC}, {0x20, 0x0020}, {0x41, 0x0041}, {0x5C, 0x005C}, {0x7E, 0x007E},
      {0x7F, 0x2302}, {0x80, 0x00C7}, {0x81, 0x00FC}, {0x9B, 0x00A2}, {0x9E, 0x20A7}, {0x9F, 0x0192}, {0xA0, 0x00E1},
      {0xA8, 0x00BF}, {0xA9, 0x2310}, {0xAE, 0x00AB}, {0xAF, 0x00BB}, {0xB0, 0x2591}, {0xB3, 0x2502}, {0xBA, 0x2551},
      {0xBF, 0x2510}, {0xC0, 0x2514}, {0xC4, 0x2500}, {0xC5, 0x253C}, {0xCD, 0x2550}, {0xD9, 0x2518}, {0xDA, 0x250C},
      {0xDB, 0x2588}, {0xDF, 0x2580}, {0xE0, 0x03B1}, {0xE1, 0x00DF}, {0xE6, 0x00B5}, {0xED, 0x03C6}, {0xEE, 0x03B5},
      {0xF0, 0x2261}, {0xF8, 0x00B0}, {0xF9, 0x2219}, {0xFA, 0x00B7}, {0xFB, 0x221A}, {0xFC, 0x207F}, {0xFD, 0x00B2},
      {0xFE, 0x25A0}, {0xFF, 0x00A0},
  };
  for (const auto& [byte, cp] : table) EXPECT_EQ(Cp437Glyph(byte), cp) << "byte 0x" << std::hex << int{byte};
}

TEST(Cp437, NoByteDrawsAsAControlCharacterAndEachHasItsOwnGlyph) {
  std::set<uint32_t> seen;
  for (int b = 0; b < 256; ++b) {
    const uint32_t cp = Cp437Glyph(static_cast<uint8_t>(b));
    // The refused ranges are C0, DEL and C1, code points a terminal may act on instead of drawing.
    EXPECT_FALSE(cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) << "byte " << b << " -> U+" << std::hex << cp;
    // Byte 0 is left out of the comparison, so it may share a glyph; the other 255 must differ
    // from one another.
    if (b != 0) {
      EXPECT_TRUE(seen.insert(cp).second) << "byte " << b << " shares its glyph";
    }
    // AppendGlyph is the UTF-8 form of that code point, nothing more.
    std::string out;
    AppendGlyph(out, static_cast<uint8_t>(b));
    size_t i = 0;
    EXPECT_EQ(DecodeUtf8(out, i), static_cast<int64_t>(cp)) << "byte " << b;
    // The whole string must be used up, which proves that one byte gives exactly one sequence.
    EXPECT_EQ(i, out.size()) << "byte " << b;
  }
  std::string out;
  AppendGlyph(out, 0xFE);
  AppendGlyph(out, 0x80);
  AppendGlyph(out, 'A');
  // AppendGlyph adds to what is there. The literal is split before the A because A is a
  // hexadecimal digit and would be taken into the escape \x87.
  EXPECT_EQ(out,
            "\xE2\x96\xA0\xC3\x87"
            "A");
}

TEST(AnsiColours, EveryPcColourHasItsForeground) {
  // PC colours count blue as 1 and red as 4, ANSI the other way round, so 1 gives 34 and 4 gives
  // 31, and likewise 3 gives 36 and 6 gives 33. The bright half repeats this order 60 higher.
  const std::array<int, 16> sgr = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(AnsiForeground(pc), sgr[static_cast<size_t>(pc)]) << "PC colour " << pc;
}

TEST(AnsiRender, EscapeBytesInTheModelAreDrawnAsGlyphs) {
  Screen s;
  ClearScreen(s);
  SetColour(s, kLightRed);
  GotoXY(s, 3, 4);
  // Twelve bytes that would clear the screen, turn the text red and move the cursor if they
  // reached the terminal raw; the model must store them as cells.
  WriteText(s, "\x1b[2J\x1b[31m\r\n\a");
  AnsiState state;
  const std::string out = Shown(s, state);

  Terminal t;
  t.Feed(out);
  ASSERT_GE(t.sequences.size(), 2u);
  EXPECT_EQ(t.sequences[0], "\x1b[H");
  EXPECT_EQ(t.sequences[1], "\x1b[2J");
  // Behind the opening home and clear, only cursor moves with two numbers and single foreground
  // colours may follow.
  for (size_t i = 2; i < t.sequences.size(); ++i) {
    size_t at = 0;
    const Csi csi = ParseCsi(t.sequences[i], at);
    const bool own = csi.IsCursor() || (csi.final == 'm' && csi.params.size() == 1 && IsForeground(csi.params[0]));
    EXPECT_TRUE(own) << "sequence " << t.sequences[i].substr(1);
  }
  // ESC appears as U+2190, CR as U+266A, LF as U+25D9 and BEL as U+2022, with the harmless letters
  // between them unchanged.
  EXPECT_NE(out.find("\x1b[91m\xE2\x86\x90[2J\xE2\x86\x90[31m\xE2\x99\xAA\xE2\x97\x99\xE2\x80\xA2"), std::string::npos);
  ExpectShows(t, s);
  // The state remembers the PC colour, not the SGR number 91 that was sent for it.
  EXPECT_EQ(state.colour, kLightRed);
}

TEST(AnsiRender, OnlyChangedCellsAreDrawnAgain) {
  Screen s;
  ClearScreen(s);
  SetColour(s, kWhite);
  WriteText(s, "Reading Config : ");
  AnsiState state;
  Terminal t;
  // The first frame leaves white in `state`; the exact strings expected below depend on the same
  // state and terminal being carried on.
  t.Feed(Shown(s, state));

  const size_t before = t.sequences.size();
  GotoXY(s, 10, 5);
  WriteText(s, "Z");
  const std::string second = Shown(s, state);
  EXPECT_EQ(second, "\x1b[5;10HZ\x1b[5;11H") << "no clear, no colour already set, only the new cell";
  t.Feed(second);
  ExpectShows(t, s);
  EXPECT_EQ(t.sequences.size(), before + 2);

  // Nothing changed: only the cursor.
  EXPECT_EQ(Shown(s, state), "\x1b[5;11H");
  // A colour change shows as one SGR before the first cell in the new colour.
  SetColour(s, kLightBlue);
  WriteText(s, "a");
  SetColour(s, kRed);
  WriteText(s, "b");
  // One cursor move serves both letters, since b stands right behind a; light blue is 94 and red
  // is 31.
  EXPECT_EQ(Shown(s, state), "\x1b[5;11H\x1b[94ma\x1b[31mb\x1b[5;13H");
}

TEST(AnsiRender, FinishPutsTheCursorAndTheDefaultColourLast) {
  Screen s;
  ClearScreen(s);
  SetColour(s, kYellow);
  GotoXY(s, 1, 11);
  WriteText(s, "end");
  AnsiState state;
  // The output is dropped, but the call is needed: it brings the state past the first frame, so
  // RenderFinish has no clear to send.
  Shown(s, state);
  const std::string finish = RenderFinish(s, state);
  // The cursor stands behind text: a line end, so the prompt gets a line of its own.
  EXPECT_EQ(finish, "\x1b[11;4H\x1b[39m\r\n");
  EXPECT_EQ(state.colour, -1) << "the next SGR is sent again";
  EXPECT_EQ(s.column, 4) << "the model keeps its cursor";

  // The model now stands in column 1 of row 12, so the finish needs no CR LF.
  LineEnd(s);
  EXPECT_EQ(RenderFinish(s, state), "\x1b[12;1H\x1b[39m") << "in column 1 already";
  state.colours = false;
  EXPECT_EQ(RenderFinish(s, state), "\x1b[12;1H") << "NO_COLOR: no colour sequence";
}

TEST(AnsiRender, WithoutColoursOnlyTheLayoutIsSent) {
  Screen s;
  ClearScreen(s);
  SetColour(s, kYellow);
  WriteText(s, "ab");
  SetColour(s, kRed);
  WriteText(s, "c");
  AnsiState state;
  state.colours = false;
  // The change from yellow to red splits nothing here: without colours the three letters go out as
  // one run.
  EXPECT_EQ(Shown(s, state), "\x1b[H\x1b[2J\x1b[1;1Habc\x1b[1;4H");
}

// Random work on the model, drawn now and then: the terminal always ends up
// showing the model, through wraps, scrolls, clears and every byte value.
TEST(AnsiRender, TheTerminalFollowsTheModelThroughScrollsAndClears) {
  uint32_t seed = 12345;
  const auto next = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    // The seed is fixed, so a failure comes back at the same step. The low bits of such a
    // generator repeat after short periods, hence the shift before the remainder.
    return (seed >> 8) % n;
  };
  Screen s;
  AnsiState state;
  Terminal t;
  ClearScreen(s);
  for (int step = 0; step < 3000; ++step) {
    switch (next(10)) {
      case 0:
        // Columns run from -1 to 82 and rows from -1 to 27, so positions beyond every edge are
        // tried as well.
        GotoXY(s, static_cast<int>(next(84)) - 1, static_cast<int>(next(29)) - 1);
        break;
      case 1:
        SetColour(s, static_cast<int>(next(16)));
        break;
      case 2:
        LineEnd(s);
        break;
      case 3:
        // A clear comes in about one step of 200; more would leave little time for the screen to
        // fill and scroll.
        if (next(20) == 0) ClearScreen(s);
        break;
      default: {
        // Up to 119 bytes, more than a row holds, in six of ten steps: this is what drives the
        // wraps and scrolls.
        std::string text(next(120), ' ');
        for (char& c : text) c = static_cast<char>(next(256));
        WriteText(s, text);
      }
    }
    // Drawing in about one step of four lets several changes pile up in a single frame.
    if (next(4) == 0) {
      t.Feed(Shown(s, state));
      ExpectShows(t, s);
      // Stops at the first bad frame, since the ones after it would mostly repeat the same
      // difference.
      if (testing::Test::HasFailure()) FAIL() << "at step " << step;
    }
  }
}

}  // namespace
