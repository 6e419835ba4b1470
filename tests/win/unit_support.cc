// The helpers of tests/support that the portable unit tests use, for Windows:
// the POSIX ones make directories with mkdtemp and read-only files with chmod,
// and checks.cc forks. The screen checks are the same as there.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "checks.h"
#include "test_support.h"

TempDir::TempDir() {
  std::random_device random;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path dir = base / ("uploads-test-" + std::to_string(random()));
    if (std::filesystem::create_directory(dir)) {
      path = dir.string();
      return;
    }
  }
  throw std::runtime_error("no temporary directory");
}

TempDir::~TempDir() {
  std::error_code ec;
  // The read-only attribute off first, so that read-only fixtures can go too.
  for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
  std::filesystem::remove_all(path, ec);
}

std::string TempDir::operator/(std::string_view name) const { return path + "\\" + std::string(name); }

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool PathExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found && !ec;
}

void MakeReadOnly(const std::string& path) { SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY); }

// Windows has no file that opens and then fails its first read.
std::string FileThatFailsToRead() { return ""; }

std::string RowText(const Screen& s, int row) {
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column) text += static_cast<char>(CellAt(s, column, row).ch);
  return text;
}

std::string Row(std::string text) {
  text.resize(kScreenColumns, ' ');
  return text;
}

void ExpectAt(const Screen& s, int column, int row, const std::string& text, int colour) {
  for (size_t i = 0; i < text.size(); ++i) {
    const Cell& cell = CellAt(s, column + static_cast<int>(i), row);
    ASSERT_EQ(cell.ch, static_cast<uint8_t>(text[i])) << "column " << column + static_cast<int>(i) << " row " << row;
    ASSERT_EQ(cell.colour, colour) << "column " << column + static_cast<int>(i) << " row " << row;
  }
}

void ExpectCursor(const Screen& s, int column, int row) {
  EXPECT_EQ(s.column, column) << "cursor column";
  EXPECT_EQ(s.row, row) << "cursor row";
}
