// Checks of the screen model's cells and cursor, on every platform.
#pragma once

#include <string>

#include "screen/screen.h"

// The 80 bytes of a row of the screen model.
std::string RowText(const Screen& screen, int row);

// A text padded with blanks to a full screen row.
std::string Row(std::string text);

// Checks that `text` stands from `column` of `row` in `colour`.
void ExpectAt(const Screen& screen, int column, int row, const std::string& text, int colour);

// Checks where the cursor stands.
void ExpectCursor(const Screen& screen, int column, int row);
