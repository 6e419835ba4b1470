// The viewer's command line and the form it picks where no option says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/options.h"

namespace {

TEST(Command, OptionsFilesAndUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::optional<ViewForm> form;
    std::vector<std::string> files;
    std::string error;   // a part of the message; empty: no error
    std::string output = {};  // the FILE of --output
    ViewGlyphs glyphs = ViewGlyphs::kUtf8;
  };
  const Case cases[] = {
      {{"UPLOADS.3"}, std::nullopt, {"UPLOADS.3"}, ""},
      {{"--plain", "A", "B"}, ViewForm::kPlain, {"A", "B"}, ""},
      {{"A", "--html"}, ViewForm::kHtml, {"A"}, ""},
      {{"--ansi", "A"}, ViewForm::kAnsi, {"A"}, ""},
      {{"--plain", "--plain", "A"}, ViewForm::kPlain, {"A"}, ""},
      {{"-"}, std::nullopt, {"-"}, ""},
      {{"--", "--plain", "-x"}, std::nullopt, {"--plain", "-x"}, ""},
      {{}, std::nullopt, {}, "no FILE"},
      {{"--plain"}, ViewForm::kPlain, {}, "no FILE"},
      {{"--colour", "A"}, std::nullopt, {"A"}, "'--colour'"},
      {{"-p", "A"}, std::nullopt, {"A"}, "'-p'"},
      {{"--plain", "--html", "A"}, ViewForm::kHtml, {"A"}, "exclude each other"},
      {{"--output", "page.html", "A"}, std::nullopt, {"A"}, "", "page.html"},
      {{"A", "--html", "--output=page.html"}, ViewForm::kHtml, {"A"}, "", "page.html"},
      {{"--output", "-", "A"}, std::nullopt, {"A"}, "", "-"},  // a page named -, not standard output
      {{"--output", "--plain", "A"}, std::nullopt, {"A"}, "", "--plain"},
      {{"--", "--output", "A"}, std::nullopt, {"--output", "A"}, ""},
      {{"A", "--output"}, std::nullopt, {"A"}, "--output needs a FILE"},
      {{"--output=", "A"}, std::nullopt, {"A"}, "--output needs a FILE"},
      {{"--output", "", "A"}, std::nullopt, {"A"}, "--output needs a FILE"},
      {{"--output", "x", "--output=y", "A"}, std::nullopt, {"A"}, "--output given twice"},
      // --ascii alone is plain, whatever the output; colour is asked for.
      {{"--ascii", "A"}, ViewForm::kPlain, {"A"}, "", "", ViewGlyphs::kAscii},
      {{"A", "--ansi", "--ascii"}, ViewForm::kAnsi, {"A"}, "", "", ViewGlyphs::kAscii},
      {{"--ascii", "--plain", "--ascii", "A"}, ViewForm::kPlain, {"A"}, "", "", ViewGlyphs::kAscii},
      {{"--", "--ascii"}, std::nullopt, {"--ascii"}, ""},
      {{"--ascii", "--html", "A"}, ViewForm::kHtml, {"A"}, "--ascii and --html exclude each other"},
      {{"--html", "A", "--ascii"}, ViewForm::kHtml, {"A"}, "--ascii and --html exclude each other"},
  };
  for (const Case& c : cases) {
    const ViewCommand command = ParseViewCommand(c.args);
    const std::string line = ::testing::PrintToString(c.args);
    EXPECT_EQ(command.files, c.files) << line;
    if (c.error.empty()) {
      EXPECT_EQ(command.error, "") << line;
      EXPECT_EQ(command.form, c.form) << line;
      EXPECT_EQ(command.output, c.output) << line;
      EXPECT_EQ(command.glyphs, c.glyphs) << line;
    } else {
      EXPECT_NE(command.error.find(c.error), std::string::npos) << line << ": " << command.error;
    }
  }
}

TEST(Command, HelpAndVersionNeedNoFile) {
  const ViewCommand help = ParseViewCommand({"--help"});
  EXPECT_TRUE(help.help);
  EXPECT_EQ(help.error, "");
  const ViewCommand version = ParseViewCommand({"--version"});
  EXPECT_TRUE(version.version);
  EXPECT_EQ(version.error, "");
  EXPECT_EQ(VersionText(), "uploads-view (uploads) " UPLOADS_VERSION "\n");
  // An unknown option is still an error next to --help.
  EXPECT_NE(ParseViewCommand({"--help", "--bogus"}).error, "");
}

TEST(DefaultForm, ColoursOnlyOnATerminalThatWantsThem) {
  struct Case {
    bool terminal;
    const char* no_color;
    const char* term;
    ViewForm form;
  };
  const Case cases[] = {
      {true, nullptr, "xterm-256color", ViewForm::kAnsi},
      {true, "", "xterm", ViewForm::kAnsi},  // NO_COLOR empty counts as unset
      {true, "1", "xterm", ViewForm::kPlain},
      {true, nullptr, "dumb", ViewForm::kPlain},
      {true, nullptr, nullptr, ViewForm::kPlain},
      {false, nullptr, "xterm", ViewForm::kPlain},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DefaultForm(c.terminal, c.no_color, c.term), c.form)
        << c.terminal << " NO_COLOR=" << (c.no_color ? c.no_color : "(unset)")
        << " TERM=" << (c.term ? c.term : "(unset)");
}

}  // namespace
