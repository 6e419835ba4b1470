// The command line of the viewer and the choice of the form it shows files in.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "view/render.h"
#include "view/terminal.h"

// What the command line asks for.
struct ViewCommand {
  bool help = false;                // --help: the usage text, nothing shown
  bool version = false;             // --version: the version line, nothing shown
  std::optional<ViewForm> form;    // set by --ansi, --plain or --html; plain for --ascii alone
  ViewGlyphs glyphs = ViewGlyphs::kUtf8;  // kAscii with --ascii
  std::vector<std::string> files;  // in order; "-" is standard input
  std::string output;              // --output FILE: written in place of standard output; empty: none
  std::string error;               // a usage error; empty when the line is good
};

// Reads the words after the program's name. Options may stand anywhere
// before "--"; after it every word is a file. --output takes the next word,
// or the rest of --output=FILE. --ascii goes with --ansi or --plain, never
// with --html: a page is UTF-8 and a browser shows every glyph.
ViewCommand ParseViewCommand(const std::vector<std::string>& args);

// The form when no option chose one: colours on a terminal that shows them
// (never when the output is a file of --output),
// otherwise plain text. `no_color` and `term` are the environment's values
// (null when unset); NO_COLOR set and non-empty means no colour anywhere,
// TERM unset or "dumb" none on a POSIX terminal. A console with
// virtual-terminal processing on shows colours whatever TERM says.
ViewForm DefaultForm(StdoutKind stdout_kind, const char* no_color, const char* term);

// The text of --help.
std::string HelpText();
// The line of --version.
std::string VersionText();
