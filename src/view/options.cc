#include "view/options.h"

#include <string_view>

#ifndef UPLOADS_VERSION
#error "UPLOADS_VERSION comes from the project's version in CMake"
#endif

ViewCommand ParseViewCommand(const std::vector<std::string>& args) {
  ViewCommand command;
  bool options_end = false;
  for (const std::string& arg : args) {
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
    } else if (command.error.empty()) {
      command.error = "unknown option '" + arg + "'";
    }
    if (form) {
      if (command.form && *command.form != *form && command.error.empty())
        command.error = "--ansi, --plain and --html exclude each other";
      command.form = form;
    }
  }
  if (command.error.empty() && !command.help && !command.version && command.files.empty())
    command.error = "no FILE given";
  return command;
}

ViewForm DefaultForm(bool stdout_is_terminal, const char* no_color, const char* term) {
  if (!stdout_is_terminal) return ViewForm::kPlain;
  if (no_color != nullptr && *no_color != '\0') return ViewForm::kPlain;
  if (term == nullptr || std::string_view(term) == "dumb") return ViewForm::kPlain;
  return ViewForm::kAnsi;
}

std::string HelpText() {
  return "Usage: uploads-view [--ansi | --plain | --html] FILE...\n"
         "Shows the board's display files (code page 437 with @X colour codes, such\n"
         "as UPLOADS.<n>) as a caller with an 80-column colour screen sees them.\n"
         "\n"
         "  --ansi     UTF-8 glyphs in their colours (the default on a terminal,\n"
         "             unless NO_COLOR is set or TERM is dumb)\n"
         "  --plain    UTF-8 glyphs, colour codes removed (the default otherwise)\n"
         "  --html     a standalone HTML page of the files, for the board's web page\n"
         "  --help     show this help and exit\n"
         "  --version  show the version and exit\n"
         "\n"
         "A FILE of - is standard input. Exit status: 0 every file shown, 1 a file\n"
         "could not be read (the others are still shown), 2 a usage error.\n";
}

std::string VersionText() { return "uploads-view (uploads) " UPLOADS_VERSION "\n"; }
