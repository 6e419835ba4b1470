// The viewer's command line and the form it picks where no option says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/options.h"

namespace {

// Checks two decisions of the viewer by table: what ParseViewCommand makes of an argument list,
// and which form DefaultForm picks from the kind of output, NO_COLOR and TERM. The two meet at
// std::nullopt, which a parsed command carries when no option settled the form. Both functions get
// their input as arguments, so the tables need neither a terminal nor changes to the environment.
TEST(Command, OptionsFilesAndUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::optional<ViewForm> form;
    std::vector<std::string> files;
    // Compared as a substring, so the wording around it may change without breaking a row.
    std::string error;   // a part of the message; empty: no error
    // The defaults here and below let rows that name no output file and no glyphs stop after the
    // error.
    std::string output = {};  // the FILE of --output
    ViewGlyphs glyphs = ViewGlyphs::kUtf8;
  };
  // Rows with an error still list files: parsing goes on past the bad option, so --colour A yields
  // the error and the file A. The word after --output is its FILE even when it looks like an
  // option, as in --output --plain A, which leaves the form open. After -- the rest are files.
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
    // Form, output and glyphs are compared for accepted commands only; what a row with an error
    // gives for them is not checked.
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

// Neither call names a file, yet the error stays empty, unlike the empty argument list above,
// which gives "no FILE".
TEST(Command, HelpAndVersionNeedNoFile) {
  const ViewCommand help = ParseViewCommand({"--help"});
  EXPECT_TRUE(help.help);
  EXPECT_EQ(help.error, "");
  const ViewCommand version = ParseViewCommand({"--version"});
  EXPECT_TRUE(version.version);
  EXPECT_EQ(version.error, "");
  // UPLOADS_VERSION is joined to its neighbours as adjacent literals, so it must be defined as a
  // quoted string.
  EXPECT_EQ(VersionText(), "uploads-view (uploads) " UPLOADS_VERSION "\n");
  // An unknown option is still an error next to --help.
  EXPECT_NE(ParseViewCommand({"--help", "--bogus"}).error, "");
}

// NO_COLOR is weighed for both kinds that can show colour, and a value that is not empty gives
// plain. TERM counts for kTerminal only, where unset and "dumb" both mean plain.
TEST(DefaultForm, ColoursOnlyOnATerminalThatWantsThem) {
  struct Case {
    StdoutKind kind;
    // A null pointer stands for an unset variable, here and in term; an empty string is a variable
    // set to nothing.
    const char* no_color;
    const char* term;
    ViewForm form;
  };
  constexpr StdoutKind kTerminal = StdoutKind::kTerminal;
  constexpr StdoutKind kConsole = StdoutKind::kColourConsole;
  constexpr StdoutKind kNone = StdoutKind::kNoTerminal;
  const Case cases[] = {
      {kTerminal, nullptr, "xterm-256color", ViewForm::kAnsi},
      {kTerminal, "", "xterm", ViewForm::kAnsi},  // NO_COLOR empty counts as unset
      {kTerminal, "1", "xterm", ViewForm::kPlain},
      {kTerminal, nullptr, "dumb", ViewForm::kPlain},
      {kTerminal, nullptr, nullptr, ViewForm::kPlain},
      {kNone, nullptr, "xterm", ViewForm::kPlain},
      // A console that took virtual-terminal processing: TERM, which no
      // Windows console sets, has no say; NO_COLOR still has.
      {kConsole, nullptr, nullptr, ViewForm::kAnsi},
      {kConsole, nullptr, "dumb", ViewForm::kAnsi},
      {kConsole, "", nullptr, ViewForm::kAnsi},
      {kConsole, "1", nullptr, ViewForm::kPlain},
      // One that refused it answers as no terminal.
      {kNone, nullptr, nullptr, ViewForm::kPlain},
  };
  // The message spells out "(unset)" so that a null pointer and an empty value can be told apart
  // in a failure.
  for (const Case& c : cases)
    EXPECT_EQ(DefaultForm(c.kind, c.no_color, c.term), c.form)
        << static_cast<int>(c.kind) << " NO_COLOR=" << (c.no_color ? c.no_color : "(unset)")
        << " TERM=" << (c.term ? c.term : "(unset)");
}

}  // namespace
