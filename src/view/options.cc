/*
 * Turns the words of the command line into a ViewCommand and settles the form when no option names
 * one. Parsing runs once over all the words and goes on after a mistake; the first error found is
 * the one kept, and the caller must test it before it uses the other fields. Rules that join
 * several options wait until the loop is done, so the order of the words doesn't matter to them.
 * DefaultForm depends on its arguments alone, the environment being read by the caller.
 */
#include "view/options.h"

#include <string_view>

#ifndef UPLOADS_VERSION
#error "UPLOADS_VERSION comes from the project's version in CMake"
#endif

namespace {

// A second --output shows as a name already stored. An empty name would leave no such trace, but
// it has set the error by then.
void SetOutput(ViewCommand& command, const std::string& name) {
  if (command.error.empty() && name.empty()) command.error = "--output needs a FILE";
  if (command.error.empty() && !command.output.empty()) command.error = "--output given twice";
  command.output = name;
}

}  // namespace

ViewCommand ParseViewCommand(const std::vector<std::string>& args) {
  ViewCommand command;
  bool options_end = false;
  bool output_next = false;  // the word is the FILE of --output
  for (const std::string& arg : args) {
    // Tested before anything else, so the FILE may look like an option: "--output --html" writes
    // to a file named "--html".
    if (output_next) {
      output_next = false;
      SetOutput(command, arg);
      continue;
    }
    // The test for an empty word must come before arg[0] is compared; an empty word counts as a
    // file name.
    if (options_end || arg == "-" || arg.empty() || arg[0] != '-') {
      command.files.push_back(arg);
      continue;
    }
    std::optional<ViewForm> form;
    if (arg == "--") {
      options_end = true;
    } else if (arg == "--help") {
      command.help = true;
    } else if (arg == "--version") {
      command.version = true;
    } else if (arg == "--ansi") {
      form = ViewForm::kAnsi;
    } else if (arg == "--plain") {
      form = ViewForm::kPlain;
    } else if (arg == "--html") {
      form = ViewForm::kHtml;
    } else if (arg == "--ascii") {
      command.glyphs = ViewGlyphs::kAscii;
    } else if (arg == "--output") {
      output_next = true;
    } else if (arg.rfind("--output=", 0) == 0) {
      // 9 is the length of "--output=": "--output=a.html" gives "a.html", and "--output=" alone
      // gives an empty name, which SetOutput refuses.
      SetOutput(command, arg.substr(9));
    } else if (command.error.empty()) {
      command.error = "unknown option '" + arg + "'";
    }
    if (form) {
      // The same form given twice is accepted; only two different ones clash.
      if (command.form && *command.form != *form && command.error.empty())
        command.error = "--ansi, --plain and --html exclude each other";
      command.form = form;
    }
  }
  if (output_next && command.error.empty()) command.error = "--output needs a FILE";
  if (command.glyphs == ViewGlyphs::kAscii) {
    if (command.form == ViewForm::kHtml && command.error.empty()) command.error = "--ascii and --html exclude each other";
    // A terminal of 7 bits may show no colour either: colour is asked for.
    if (!command.form) command.form = ViewForm::kPlain;
  }
  // Help and version need no file, yet an earlier error stands beside them.
  if (command.error.empty() && !command.help && !command.version && command.files.empty())
    command.error = "no FILE given";
  return command;
}

// The order of the tests decides: NO_COLOR outranks a colour console, and that console is settled
// before TERM is looked at. The null test guards the string_view, which can't be built from a null
// pointer.
ViewForm DefaultForm(StdoutKind stdout_kind, const char* no_color, const char* term) {
  if (stdout_kind == StdoutKind::kNoTerminal) return ViewForm::kPlain;
  if (no_color != nullptr && *no_color != '\0') return ViewForm::kPlain;
  if (stdout_kind == StdoutKind::kColourConsole) return ViewForm::kAnsi;
  if (term == nullptr || std::string_view(term) == "dumb") return ViewForm::kPlain;
  return ViewForm::kAnsi;
}

std::string HelpText() {
  return "Usage: uploads-view [--ansi | --plain | --html] [--ascii] [--output FILE]\n"
         "                    FILE...\n"
         "Shows the board's display files (code page 437 with @X colour codes, such\n"
         "as UPLOADS.<n>) as a caller with an 80-column colour screen sees them.\n"
         "\n"
         "  --ansi     UTF-8 glyphs in their colours as ANSI sequences, the same\n"
         "             bytes to a terminal, a pipe or a file (the default on a\n"
         "             terminal, unless NO_COLOR is set or TERM is dumb; on a\n"
         "             Windows console that takes colours, whatever TERM says)\n"
         "  --plain    UTF-8 glyphs, colour codes removed (the default otherwise)\n"
         "  --html     a standalone HTML page of the files, for the board's web page\n"
         "  --ascii    7-bit text, one column a glyph as on the PC: box lines as -\n"
         "             and | (= for the double one across), their corners, tees\n"
         "             and crosses as +, shades and blocks as #, accented letters\n"
         "             without the accent (sharp s as s), other glyphs as ?; no\n"
         "             colour unless --ansi is given; not with --html\n"
         "  --output FILE\n"
         "             write to FILE in place of standard output: FILE is replaced\n"
         "             once all is written, and stays as it was on any failure\n"
         "  --help     show this help and exit\n"
         "  --version  show the version and exit\n"
         "\n"
         "A FILE of - is standard input. Exit status: 0 every file shown, 1 a file\n"
         "could not be read (the others are still shown) or the output could not be\n"
         "written, 2 a usage error, 3 out of memory.\n";
}

// UPLOADS_VERSION must be a quoted string literal, since it is joined to its neighbours at compile
// time.
std::string VersionText() { return "uploads-view (uploads) " UPLOADS_VERSION "\n"; }
