// The viewer's forms written glyph by glyph from their rules, for clarity,
// never from the viewer's own loops: the tests and the fuzz target hold the
// renderer's runs of glyphs against them. The whole file is read at once, by
// index; the viewer reads it a block at a time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "view/render.h"

// The rows of a display file: a code is "@X" and two hexadecimal digits,
// @X00 keeps the attribute, @XFF brings the kept one back, any other sets
// it; CR LF, a lone CR or a lone LF end a line, Ctrl-Z the file; a glyph
// after the 80th of a row starts the next row; a last line without its end
// is a row too.
std::vector<ViewRow> ModelViewRows(std::string_view bytes);

// The whole file in `form` and `glyphs`, a cell at a time from its rows:
// ANSI with an SGR sequence wherever the colour changes within a row and a
// reset before the line end of a row that set one, then a reset at the end;
// plain text; HTML as a <pre> element with a span per run of one colour,
// '<', '>', '&' and '"' as entities.
std::string ModelViewRender(ViewForm form, std::string_view bytes, ViewGlyphs glyphs = ViewGlyphs::kUtf8);
