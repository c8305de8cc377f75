// Builds a whole game from a source folder: every "*.mst" page, every "*.rimt" layered image and
// the project "mira.mpt" are compiled, labels across pages are resolved, install.dat is written, every other file (and the
// files of each asset folder) is copied as it is, and the result can be packed into a "vf"
// archive. New kinds of source (images, films) plug in as further compilers by extension.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace mira::build {

struct TGameBuild {
  std::string source_dir;               // UTF-8 host path
  std::string out_dir;                  // the game folder written
  std::vector<std::string> asset_dirs;  // copied into the game folder as they are
  std::string archive;                  // when set: the game folder packed into this archive
};

// Raises EBuildError naming the source file and line, or EMiraError for host file errors.
void BuildGame(const TGameBuild& build, std::ostream& log);

// Single files: a page (its name in the game is out's file name) and a project file.
void BuildPageFile(const std::string& source, const std::string& out);
void BuildProjectFile(const std::string& source, const std::string& out);
void BuildPictureFile(const std::string& source, const std::string& out, uint32_t key);
void BuildPrevMenuFile(const std::string& source, const std::string& out);

// Reads a host file as bytes; raises EMiraError when it cannot.
std::string ReadHostFile(const std::string& path);
void WriteHostFile(const std::string& path, const std::string& bytes);

}  // namespace mira::build
