// Host paths as the user gives them on the command line (not game paths), and whole host files
// that the player writes at the end of a run (screenshots, variable dumps) or reads at its start
// (scripted input, game.ini).
#pragma once
#include <string>
#include <string_view>

namespace mira::platform {

// The path made absolute against the working folder ("" for an empty path). A path that exists
// is resolved through its links, so two spellings of one folder give one path.
std::string AbsoluteHostPath(const std::string& path);
bool IsHostDirectory(const std::string& path);
// The folder path with one "/" at its end ("" stays "").
std::string HostFolderWithSlash(std::string folder);
// The folder that holds the file at `path`, with its "/" ("./" for a bare name).
std::string HostParentFolder(const std::string& path);

// Writes (replacing) a host file; false when it cannot.
bool WriteWholeHostFile(const std::string& host_path, std::string_view bytes);
// Reads a host file of at most max_size bytes; false when it cannot or it is larger.
bool ReadWholeHostFile(const std::string& host_path, std::string& bytes, int64_t max_size);

}  // namespace mira::platform
