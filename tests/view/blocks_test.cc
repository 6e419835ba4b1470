// The renderer fed a block at a time: wherever the blocks end, inside a
// colour code, between the CR and LF of a line end, in a run of high CP437
// bytes (several UTF-8 bytes each) or in a coloured span of the HTML form,
// the output is the whole file's, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "view/render.h"
#include "view_support.h"

namespace {

constexpr ViewForm kForms[] = {ViewForm::kAnsi, ViewForm::kPlain, ViewForm::kHtml};

const char* NameOf(ViewForm form) {
  return form == ViewForm::kAnsi ? "ansi" : form == ViewForm::kPlain ? "plain" : "html";
}

// Every block size up to `largest`, and the whole file as one block, in
// every form, in UTF-8 and in 7 bits.
void ExpectBlocksRenderAsWhole(const std::string& bytes, size_t largest, const std::string& what) {
  for (ViewGlyphs glyphs : {ViewGlyphs::kUtf8, ViewGlyphs::kAscii}) {
    const char* in = glyphs == ViewGlyphs::kUtf8 ? "UTF-8" : "ASCII";
    for (ViewForm form : kForms) {
      const std::string whole = Render(form, bytes, bytes.size() + 1, glyphs);
      for (size_t block = 1; block <= largest; ++block)
        ASSERT_EQ(Render(form, bytes, block, glyphs), whole)
            << what << ", " << NameOf(form) << " in " << in << ", blocks of " << block;
    }
  }
}

TEST(Blocks, CodesLineEndsAndGlyphsCutAtEveryPlace) {
  // Each piece has something a block's end can cut: a code after its @, X or
  // first digit, a CR LF, @X00 and @XFF, codes that are none, high bytes,
  // markup to escape, a wrap at column 80, a code at the very end.
  const std::string bytes = "@X1E\xc9\xcd\xbb<&>\r\n@X0\r\n@@X4cA@X00@X9F\xb0\xb1\xb2@XFF\"\r\r\n\n\r@XG1@x0E" +
                            std::string(78, '\xdb') + "@X2A\xe0\xe1\xe2" + "@X1";
  ExpectBlocksRenderAsWhole(bytes, 24, "the pieces");
  ExpectBlocksRenderAsWhole(bytes + "\x1a" "after", 24, "the pieces and a Ctrl-Z");
}

TEST(Blocks, TheExampleList) { ExpectBlocksRenderAsWhole(ReadFile(DataFile("UPLOADS.3")), 64, "UPLOADS.3"); }

TEST(Blocks, BytesOfAFewKindsMixed) {
  // The bytes the reader tells apart, drawn in a fixed pseudo-random order.
  const std::string alphabet = std::string("@X0E1fF\r\nX<&\xb3\xff a", 16);
  uint32_t state = 12345;
  for (int round = 0; round < 20; ++round) {
    std::string bytes;
    for (int i = 0; i < 300; ++i) {
      state = state * 1103515245 + 12345;
      bytes += alphabet[(state >> 16) % alphabet.size()];
    }
    ExpectBlocksRenderAsWhole(bytes, 9, "round " + std::to_string(round));
  }
}

TEST(Blocks, WhatEachBlockShowsIsWholeRows) {
  // A row reaches the output once it is complete, so a terminal that gets a
  // block's output has every colour reset behind it.
  ViewRender render = StartRender(ViewForm::kAnsi);
  std::string out;
  RenderBlock(render, "@X1EA\r", out);
  EXPECT_EQ(out, "\x1b[93;44mA\x1b[0m\n");
  out.clear();
  RenderBlock(render, "\nB@X", out);
  EXPECT_EQ(out, "");
  RenderBlock(render, "4", out);
  EndRender(render, out);
  EXPECT_EQ(out, "\x1b[93;44mB@X4\x1b[0m\n\x1b[0m");
}

}  // namespace
