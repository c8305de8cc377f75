// Checking a game before release without running it: the project file and every page the game
// holds are loaded, every stored expression is compiled, and every page, label and file that a
// command names with a constant (calls, jumps, event handlers, images, sounds, films, cursors,
// mask images, fonts) must exist. Names that expressions build at run time are listed as not
// checked.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace mira {

class TVrFileManager;

struct TLintFinding {
  std::string page;     // the page file ("" for the project)
  int32_t index = -1;   // the command's index in the page (-1: the page or project as a whole)
  std::string command;  // the command's name
  std::string what;     // the problem, or the field that was not checked
  bool operator==(const TLintFinding&) const = default;
};

struct TLintReport {
  int32_t pages = 0;                     // pages loaded
  int32_t commands = 0;                  // commands checked
  std::vector<TLintFinding> problems;    // each once, in page and command order
  std::vector<TLintFinding> not_checked; // names built at run time
};

// `font_installed` answers whether a face name (CP932) is installed; all texts are CP932.
TLintReport LintGame(TVrFileManager& files, const std::function<bool(const std::string&)>& font_installed);

// "page:index Command: what" (CP932).
std::string LintLine(const TLintFinding& f);

}  // namespace mira
