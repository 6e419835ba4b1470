// The renderer's runs of glyphs, translated by table, against the model that
// writes every cell on its own: inputs that put a run's end, a code, a line
// end, a wrap and an escape where a fast loop slips, in every form and
// both kinds of glyph, fed whole and in blocks that cut them anywhere.
#include <gtest/gtest.h>

#include <string>

#include "view/render.h"
#include "view_model.h"
#include "view_support.h"

namespace {

// Holds Render to the text of ModelViewRender, on awkward strings built here and on the list files
// that ListsOfTheTests names. HostileInputs pairs a label with bytes, and ExpectAsTheModel takes
// such a pair through the row layout first, then through both glyph kinds and the three forms. The
// whole rendering and the cut ones are compared with the same expected text, so a failure's label
// and block size say which input to replay.
struct Input {
  const char* name;
  std::string bytes;
};

// Counts in an int, since a char cannot reach 256 and the loop would not end. Casting before the
// comparison makes bytes above 127 match whether char is signed or not.
std::string EveryByteBut(char left_out) {
  std::string bytes;
  for (int byte = 0; byte < 256; ++byte)
    if (static_cast<char>(byte) != left_out) bytes += static_cast<char>(byte);
  return bytes;
}

std::string Repeated(const std::string& piece, int times) {
  std::string bytes;
  for (int i = 0; i < times; ++i) bytes += piece;
  return bytes;
}

std::vector<Input> HostileInputs() {
  const std::string a79(79, 'a');
  const std::string a80(80, 'a');
  // A literal would stop at a NUL, so the strings holding one get an explicit length, which must
  // follow any edit (14 for the controls), or have it appended. The split literal after a Ctrl-Z
  // keeps d, e and f out of the hex escape.
  return {
      {"empty", ""},
      {"every byte but Ctrl-Z, in order", EveryByteBut('\x1a')},
      {"every byte but Ctrl-Z, three times, so each sits at several columns",
       Repeated(EveryByteBut('\x1a'), 3)},
      {"every byte, Ctrl-Z among them", EveryByteBut('\0') + std::string(1, '\0')},
      {"79, 80, 81 and 161 glyphs, each line end", a79 + "\r\n" + a80 + "\r" + a80 + "b\n" + a80 + a80 + "c"},
      {"high bytes across the 80th column", a79 + "\xdb\xc9\xcd\xe0" + std::string(158, '\xb1')},
      {"markup across the 80th column", a79 + Repeated("<>&\"'", 40)},
      {"a code at the 80th column and after it", a80 + "@X1Eb" + a79 + "@X2Fc@X3Ad\r\n"},
      {"the row full, then a line end", a80 + "\r\n" + a80 + "\n" + a80 + "\r" + a80},
      {"codes cut short before line ends", "@\r\n@X\r\n@X1\r\n@X1\n@X\r@\n"},
      {"codes that are none", "@@X1Ea@X@X2Fb@XG1c@x1Ed@X1ge@X 1f"},
      {"codes cut by the end of the file", "ab@X1"},
      {"an @ last", "ab@"},
      {"Ctrl-Z in a run, a code after it", "abc\x1a@X1Edef"},
      {"Ctrl-Z in a code", "@X1\x1a" "def"},
      {"Ctrl-Z after an @", "x@\x1a"},
      {"keep, set, bring back, bring back first", "@XFFa@X1Eb@X00@X2Fc@XFFd@X00@XFFe@X00@X3Af@XFFg"},
      {"the same colour again writes nothing", "@X1Ea@X1Eb@X1E@X1Ec\r\n@X1Ed"},
      {"back to the start within a row", "@X1Ea@XFFb@X07c@XFFd"},
      {"black backgrounds and blink", "@X0Fa@X8Fb@XF0c@X70d"},
      {"a colour on every glyph", Repeated("@X1E<@X2F&@X4C\xdb@X9F\xb0\r\n", 9)},
      {"line ends of every kind, runs between", "a\r\nb\rc\nd\n\re\r\r\nf\r\n\r\ng\n\n"},
      {"line ends first", "\r\n\r\r\n\n\ra"},
      {"a code between CR and LF: two line ends", "a\r@X1E\nb\r@X1\nc\r@\nd"},
      {"controls and ESC in a run", std::string("\x1b[2J\x00\x07\x08\x09\x0b\x0c\x0e\x1b\x7f\xff", 14)},
      {"a long line of mixed glyphs and codes",
       Repeated("\xc9\xcd@X1E\xbb<b>&@X00q\"uot@XFF\xe0\xe1", 30)},
  };
}

constexpr ViewForm kForms[] = {ViewForm::kAnsi, ViewForm::kPlain, ViewForm::kHtml};
// 79, 80 and 81 put a cut next to the wrap. 4096 is more than the longest hostile input, 780
// bytes, so it cuts only longer list files.
constexpr size_t kBlocks[] = {1, 2, 3, 4, 5, 7, 64, 79, 80, 81, 4096};

const char* NameOf(ViewForm form) {
  return form == ViewForm::kAnsi ? "ansi" : form == ViewForm::kPlain ? "plain" : "html";
}

// A failed ASSERT returns from this helper alone: the caller's loop goes on with its next input.
void ExpectAsTheModel(const std::string& bytes, const std::string& what) {
  EXPECT_EQ(LayOut(bytes), ModelViewRows(bytes)) << what;
  for (ViewGlyphs glyphs : {ViewGlyphs::kUtf8, ViewGlyphs::kAscii}) {
    const char* in = glyphs == ViewGlyphs::kUtf8 ? "UTF-8" : "ASCII";
    for (ViewForm form : kForms) {
      const std::string expected = ModelViewRender(form, bytes, glyphs);
      // One more than the size keeps the block above zero for the empty input.
      ASSERT_EQ(Render(form, bytes, bytes.size() + 1, glyphs), expected)
          << what << ", " << NameOf(form) << " in " << in << ", whole";
      for (size_t block : kBlocks)
        ASSERT_EQ(Render(form, bytes, block, glyphs), expected)
            << what << ", " << NameOf(form) << " in " << in << ", blocks of " << block;
    }
  }
}

TEST(AsTheModel, HostileInputs) {
  for (const Input& input : HostileInputs()) ExpectAsTheModel(input.bytes, input.name);
}

TEST(AsTheModel, TheListsOfTheTests) {
  for (const std::string& list : ListsOfTheTests()) ExpectAsTheModel(ReadFile(list), list);
}

}  // namespace
