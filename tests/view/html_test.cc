// The --html page of the example list as a web browser draws it (Debian's
// chromium, headless): the colours of chosen cells read back from the
// screenshot's pixels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "view_support.h"

namespace {

// The page's geometry as its style sets it: 20px around the text, rows of
// 24px, one empty row between files. The width of a column is the font's and
// is measured from the picture.
constexpr int kPadding = 20;
constexpr int kRowHeight = 24;

// The sixteen PC colours as the page gives them.
constexpr uint32_t kRgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                               0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

double Channel(uint32_t rgb, int shift) { return static_cast<double>((rgb >> shift) & 0xFF); }

// Where a pixel lies on the way from background to foreground (0 to 1), and
// how far it is off that way; a smoothed edge of a glyph lies on it.
void Place(uint32_t pixel, uint32_t background, uint32_t foreground, double& along, double& off) {
  double dot = 0, length = 0, distance = 0;
  for (int shift : {16, 8, 0}) {
    const double d = Channel(foreground, shift) - Channel(background, shift);
    dot += (Channel(pixel, shift) - Channel(background, shift)) * d;
    length += d * d;
  }
  along = length > 0 ? std::clamp(dot / length, 0.0, 1.0) : 0;
  for (int shift : {16, 8, 0}) {
    const double on_way =
        Channel(background, shift) + along * (Channel(foreground, shift) - Channel(background, shift));
    distance += std::pow(Channel(pixel, shift) - on_way, 2);
  }
  off = std::sqrt(distance);
}

struct Grid {
  double left = 0;    // x of column 1
  double column = 0;  // width of a column
};

// A cell, row and column counted from 1 as on the page, shows a glyph in
// `foreground` on `background` (foreground -1: a blank, all background):
// every pixel inside it on the way between the two, the foreground reached.
::testing::AssertionResult CellShows(const Picture& picture, const Grid& grid, int row, int column,
                                     int foreground, int background) {
  const int x0 = static_cast<int>(std::ceil(grid.left + (column - 1) * grid.column)) + 2;
  const int x1 = static_cast<int>(std::floor(grid.left + column * grid.column)) - 3;
  const int y0 = kPadding + (row - 1) * kRowHeight + 3;
  const int y1 = kPadding + row * kRowHeight - 4;
  const uint32_t bg = kRgb[background];
  const uint32_t fg = foreground < 0 ? bg : kRgb[foreground];
  double reached = 0;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      double along = 0, off = 0;
      Place(picture.At(x, y), bg, fg, along, off);
      if (off > 24)
        return ::testing::AssertionFailure() << "row " << row << " column " << column << ": pixel " << x << "," << y
                                             << " is " << std::hex << picture.At(x, y) << ", not between " << bg
                                             << " and " << fg;
      reached = std::max(reached, along);
    }
  }
  if (foreground >= 0 && reached < 0.75)
    return ::testing::AssertionFailure() << "row " << row << " column " << column << ": the foreground "
                                         << std::hex << fg << " is never reached";
  return ::testing::AssertionSuccess();
}

// The columns from the top rule of the list's box: row 3, columns 3 to 69
// are the double line in blue, drawn across the whole width of each cell.
Grid MeasureGrid(const Picture& picture) {
  Grid grid;
  int first = picture.width, last = -1;
  for (int y = kPadding + 2 * kRowHeight; y < kPadding + 3 * kRowHeight; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (picture.At(x, y) == kRgb[1]) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
  if (last < 0) return grid;
  grid.column = (last - first + 1) / 67.0;
  grid.left = first - 2 * grid.column;
  return grid;
}

TEST(HtmlPage, TheExampleListInAWebBrowser) {
  const std::string chromium = FindOnPath("chromium");
  ASSERT_FALSE(chromium.empty()) << "chromium is not installed (Debian packages chromium and fonts-dejavu-core)";
  TempDir dir;
  // Escaped text first: markup that took effect would move every cell after it.
  WriteFile(dir / "colours", "<b>@X1EH@X9FH@X4CH@X20 @X07H@X1EH@X00@X4CH@XFFH\r\n");
  const ProcessResult page = RunViewer({"--html", DataFile("UPLOADS.3"), dir / "colours"});
  ASSERT_EQ(page.exit_code, 0) << page.err;
  WriteFile(dir / "page.html", page.out);

  std::vector<std::string> args = {"--headless", "--disable-gpu", "--no-first-run",
                                   "--disable-background-networking", "--disable-component-update", "--disable-sync",
                                   "--hide-scrollbars", "--force-device-scale-factor=1",
                                   "--user-data-dir=" + dir / "profile", "--screenshot=" + dir / "shot.png",
                                   "--window-size=1040,320"};
  if (geteuid() == 0) args.push_back("--no-sandbox");  // chromium refuses root otherwise
  args.push_back("file://" + dir / "page.html");
  ProcessOptions options = ViewerOptions();
  options.env = {"HOME=" + dir.path};
  const ProcessResult shot = RunProcess(chromium, args, options);
  ASSERT_EQ(shot.exit_code, 0) << shot.err;
  const Picture picture = ReadPng(dir / "shot.png", dir.path);
  ASSERT_EQ(picture.width, 1040);
  ASSERT_EQ(picture.height, 320);

  const Grid grid = MeasureGrid(picture);
  ASSERT_GT(grid.column, 8.0) << "no blue top rule of the box where row 3 should be; is fonts-dejavu-core installed?";
  ASSERT_LT(grid.column, 16.0);
  EXPECT_NEAR(grid.left, kPadding, 2.0);

  // The example list: every colour of its codes, on the black of the page.
  const struct {
    int row, column, foreground;
  } cells[] = {
      {1, 1, 11},  {1, 2, 9},  {3, 1, 14},  {3, 2, 9},   {3, 40, 1},  {3, 71, 14}, {4, 1, 9},  {4, 3, 1},
      {4, 5, 11},  {4, 6, 15}, {4, 20, 1},  {7, 54, 14}, {7, 71, 14}, {9, 1, 9},   {9, 16, 15}, {9, 25, 1},
  };
  for (const auto& c : cells) EXPECT_TRUE(CellShows(picture, grid, c.row, c.column, c.foreground, 0));
  EXPECT_TRUE(CellShows(picture, grid, 2, 10, -1, 0));
  EXPECT_TRUE(CellShows(picture, grid, 4, 72, -1, 0));  // nothing past the box

  // The second file, one empty row below: backgrounds, blink, @X00 and @XFF.
  const struct {
    int column, foreground, background;
  } coloured[] = {
      {4, 14, 1}, {5, 15, 9}, {6, 12, 4}, {7, -1, 2}, {8, 7, 0}, {9, 14, 1}, {10, 12, 4}, {11, 14, 1},
  };
  for (const auto& c : coloured) EXPECT_TRUE(CellShows(picture, grid, 11, c.column, c.foreground, c.background));
  EXPECT_TRUE(CellShows(picture, grid, 11, 2, 7, 0));  // the "b" of "<b>"
  EXPECT_TRUE(CellShows(picture, grid, 11, 12, -1, 0));
}

}  // namespace
