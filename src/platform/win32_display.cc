// The status screen on Windows: drawn with the console API on the process's
// console (CONOUT$), never on standard output, in an 80x25 area from the top
// of the console window. A PC colour number is a console text attribute
// already; the console's own background stays. Without a console (a
// scheduled task, a service) nothing is drawn, and a failed run leaves its
// screen's text on standard error.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/win32_calls.h"
#include "platform/win32_stop.h"
#include "screen/cp437.h"

namespace platform {

struct Display {
  HANDLE console = INVALID_HANDLE_VALUE;  // CONOUT$; none: the display draws nothing
  WORD original = 0;                      // the console's text attribute before the run
  bool colours = true;                    // false: NO_COLOR, every cell in the console's own colour
};

namespace {

using win32::Sys;

void WriteHandle(HANDLE handle, std::string_view text) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  while (!text.empty()) {
    DWORD n = 0;
    if (!Sys().WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &n, nullptr) || n == 0) return;
    text.remove_prefix(n);
  }
}

WORD AttributeOf(const Display& d, uint8_t colour) {
  if (!d.colours) return d.original;
  return static_cast<WORD>((d.original & 0xF0) | (colour & 0x0F));
}

// Writes cells by position, which neither moves the cursor nor scrolls the
// console, not even at the last cell of the buffer.
void DrawChanges(Display& d, const Screen& screen, const CONSOLE_SCREEN_BUFFER_INFO& info) {
  const int left = info.srWindow.Left;
  const int top = info.srWindow.Top;
  const int columns = std::min(kScreenColumns, info.dwSize.X - left);
  const int rows = std::min(kScreenRows, info.dwSize.Y - top);
  DWORD done = 0;
  if (screen.cleared) {
    const COORD from{0, static_cast<SHORT>(top)};
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.srWindow.Bottom - top + 1);
    Sys().FillConsoleOutputCharacterW(d.console, L' ', cells, from, &done);
    Sys().FillConsoleOutputAttribute(d.console, d.original, cells, from, &done);
  }
  std::vector<wchar_t> glyphs;
  std::vector<WORD> attributes;
  for (int row = 1; row <= rows; ++row) {
    const int from = screen.dirty_from[static_cast<size_t>(row - 1)];
    const int to = std::min<int>(screen.dirty_to[static_cast<size_t>(row - 1)], columns);
    if (from == 0 || from > to) continue;
    glyphs.clear();
    attributes.clear();
    for (int column = from; column <= to; ++column) {
      const Cell& cell = CellAt(screen, column, row);
      glyphs.push_back(static_cast<wchar_t>(Cp437Glyph(cell.ch)));
      attributes.push_back(AttributeOf(d, cell.colour));
    }
    const COORD at{static_cast<SHORT>(left + from - 1), static_cast<SHORT>(top + row - 1)};
    Sys().WriteConsoleOutputCharacterW(d.console, glyphs.data(), static_cast<DWORD>(glyphs.size()), at, &done);
    Sys().WriteConsoleOutputAttribute(d.console, attributes.data(), static_cast<DWORD>(attributes.size()), at, &done);
  }
  const int column = std::clamp(screen.column, 1, std::max(columns, 1));
  const int row = std::clamp(screen.row, 1, std::max(rows, 1));
  Sys().SetConsoleCursorPosition(d.console, COORD{static_cast<SHORT>(left + column - 1), static_cast<SHORT>(top + row - 1)});
  // What reaches the console by standard output takes the model's colour, as
  // on a terminal, until Finish gives the console its own back.
  Sys().SetConsoleTextAttribute(d.console, AttributeOf(d, screen.colour));
}

}  // namespace

void DisplayDeleter::operator()(Display* display) const {
  if (display->console != INVALID_HANDLE_VALUE) {
    win32::ReleaseConsole();
    Sys().CloseHandle(display->console);
  }
  delete display;
}

DisplayHandle NullDisplay() { return DisplayHandle(new Display); }

DisplayHandle OpenDisplay() {
  DisplayHandle display = NullDisplay();
  const HANDLE console = Sys().CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return display;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!Sys().GetConsoleScreenBufferInfo(console, &info)) {
    Sys().CloseHandle(console);
    return display;
  }
  display->console = console;
  display->original = info.wAttributes;
  win32::GuardConsole(console, info.wAttributes);
  wchar_t no_colour[2];
  display->colours = Sys().GetEnvironmentVariableW(L"NO_COLOR", no_colour, 2) == 0;
  return display;
}

void Draw(Display& display, const Screen& screen) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (display.console == INVALID_HANDLE_VALUE || !Sys().GetConsoleScreenBufferInfo(display.console, &info)) return;
  DrawChanges(display, screen, info);
}

void Finish(Display& display, const Screen& screen) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (display.console == INVALID_HANDLE_VALUE || !Sys().GetConsoleScreenBufferInfo(display.console, &info)) return;
  DrawChanges(display, screen, info);
  Sys().SetConsoleTextAttribute(display.console, display.original);
  win32::ReleaseConsole();
  // The shell's prompt starts on a line of its own.
  DWORD done = 0;
  if (screen.column != 1) Sys().WriteConsoleW(display.console, L"\r\n", 2, &done, nullptr);
}

void ReportFailure(Display& display, const std::vector<ReportLine>& lines) {
  if (display.console != INVALID_HANDLE_VALUE) return;
  std::string text;
  for (const ReportLine& line : lines) {
    text += line.text;
    text += "\r\n";
  }
  WriteHandle(Sys().GetStdHandle(STD_ERROR_HANDLE), text);
}

bool ShowsStandardOutput(const Display& display) {
  DWORD mode = 0;
  return display.console != INVALID_HANDLE_VALUE && Sys().GetConsoleMode(Sys().GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

}  // namespace platform
