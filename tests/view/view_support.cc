/*
 * Starts the viewer as a child process for the tests, through RunProcess with its output caught or
 * through RunOnTmux on a terminal, and turns a screenshot into pixels. ViewBinary picks the
 * program for both kinds of run; ViewerOptions is the base that RunViewer and ReadPng adjust.
 * Trouble in a helper is recorded with ADD_FAILURE, which does not end the test, so the caller
 * still gets a value back and goes on.
 */
#include "view_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#ifndef UPLOADS_VIEW_BINARY
#error "UPLOADS_VIEW_BINARY names the viewer built with the tests"
#endif

std::string DataFile(std::string_view name) { return std::string(UPLOADS_VIEW_DATA) + "/" + std::string(name); }

std::vector<std::string> ListsOfTheTests() {
  namespace fs = std::filesystem;
  std::vector<std::string> lists;
  for (const auto& entry : fs::directory_iterator(UPLOADS_VIEW_DATA)) lists.push_back(entry.path());
  for (const auto& scenario : fs::directory_iterator(UPLOADS_SCENARIOS)) {
    const fs::path expected = scenario.path() / "expected" / "lists";
    // A scenario need not have expected lists; iterating over a missing directory would throw.
    if (!fs::is_directory(expected)) continue;
    for (const auto& entry : fs::directory_iterator(expected)) lists.push_back(entry.path());
  }
  // A directory iterator gives its entries in no set order; sorting makes the order repeatable.
  std::sort(lists.begin(), lists.end());
  return lists;
}

std::string ViewBinary() {
  const char* env = std::getenv("UPLOADS_VIEW_BINARY");
  // A variable set to nothing counts as unset.
  return env != nullptr && *env != '\0' ? env : UPLOADS_VIEW_BINARY;
}

ProcessOptions ViewerOptions() {
  ProcessOptions options;
  options.use_wrapper = false;
  options.timeout_seconds = 120;
  return options;
}

ProcessResult RunViewer(const std::vector<std::string>& args, const std::vector<std::string>& env,
                        const std::string& input) {
  ProcessOptions options = ViewerOptions();
  options.use_wrapper = true;
  options.env = env;
  options.input = input;
  return RunProcess(ViewBinary(), args, options);
}

Pane ShowOnTerminal(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  TerminalOptions options;
  options.env = env;
  options.after = "END";
  const Pane pane = RunOnTmux(ViewBinary(), args, options);
  if (!pane.failure.empty()) ADD_FAILURE() << pane.failure << pane.capture;
  return pane;
}

uint32_t Picture::At(int x, int y) const {
  // No pixel can give this value, as a colour fills only the low 24 bits: white is 0x00FFFFFF.
  if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFF;
  // In a picture 80 wide, pixel (2, 1) starts at (1 * 80 + 2) * 3 = 246.
  const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
  return (uint32_t{rgb[at]} << 16) | (uint32_t{rgb[at + 1]} << 8) | uint32_t{rgb[at + 2]};
}

Picture ReadPng(const std::string& png, const std::string& scratch) {
  Picture picture;
  if (FindOnPath("python3").empty()) {
    ADD_FAILURE() << "python3 is not installed (Debian package python3)";
    return picture;
  }
  const std::string ppm = scratch + "/picture.ppm";
  ProcessOptions options = ViewerOptions();
  options.stdout_file = ppm;
  const ProcessResult run = RunProcess("python3", {UPLOADS_VIEW_PNG_TO_PPM, png}, options);
  if (run.exit_code != 0) {
    ADD_FAILURE() << "png_to_ppm.py failed: " << run.err;
    return picture;
  }
  std::istringstream in(ReadFile(ppm));
  std::string magic;
  int depth = 0;
  in >> magic >> picture.width >> picture.height >> depth;
  // Takes exactly the one whitespace byte that ends the header. Skipping more could swallow pixel
  // bytes that happen to equal a space or a newline.
  in.get();
  if (magic != "P6" || depth != 255 || picture.width <= 0 || picture.height <= 0) {
    ADD_FAILURE() << "png_to_ppm.py gave no picture";
    return {};
  }
  picture.rgb.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 3);
  in.read(reinterpret_cast<char*>(picture.rgb.data()), static_cast<std::streamsize>(picture.rgb.size()));
  if (!in) {
    ADD_FAILURE() << "the picture is cut short";
    return {};
  }
  return picture;
}
