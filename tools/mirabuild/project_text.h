// The text form of the project file (mira.mpb) and of install.dat: one setting per line,
// "name value". The way back (dump) writes the same form.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "data/stream.h"
#include "script/project_file.h"

namespace mira::build {

// install.dat as an installer leaves it once the game is installed: the player reads the disc
// index, the game title and the install-complete flag; the other fields are written empty.
struct TInstallSettings {
  bool write = true;
  int32_t disc = 1;
  bool complete = true;
};

struct TProjectSource {
  TProjectFile project;
  TInstallSettings install;
};

// text: UTF-8. Raises EBuildError "file:line: message".
TProjectSource BuildProject(std::string_view text, const std::string& file);
std::string DumpProject(const TProjectFile& project);
std::string DumpProjectJson(const TProjectFile& project);
std::string ProjectBytes(const TProjectFile& project);

// install.dat, version 107, with the game's title (CP932).
void WriteInstallDat(TStream& s, const TInstallSettings& settings, const std::string& title);

}  // namespace mira::build
