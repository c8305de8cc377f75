// "mirabuild dump": a project file or a page, read from a host file, from a game folder or from
// inside a "vf" archive, printed in the builder's text form or as JSON lines.
#pragma once
#include <iosfwd>
#include <string>

namespace mira::build {

struct TDumpRequest {
  std::string file;   // a host file, or the game folder / archive that holds entry
  std::string entry;  // game file name (UTF-8), empty for a plain file
  bool json = false;
  bool with_ops = true;
};

// Returns false (after a note on err) when the text form would not build back to the same bytes.
bool Dump(const TDumpRequest& r, std::ostream& out, std::ostream& err);

// Reads a game file: a host file, or entry from a game folder or an archive.
std::string ReadGameFile(const std::string& file, const std::string& entry);

}  // namespace mira::build
