// Writing files that hold a player's progress, and where they may live. A save is written next
// to its target under a temporary name, flushed to the disk and then renamed over the target, so
// that a crash or a full disk in the middle never destroys the earlier save.
#pragma once
#include <string>
#include <string_view>

namespace mira::platform {

// Replaces the host file's contents; false with a reason in `error` (the old file then stays as
// it was and no temporary file is left behind).
bool ReplaceFileContents(const std::string& host_path, std::string_view bytes, std::string& error);

// True when files can be created in the host folder (it exists and is writable).
bool FolderIsWritable(const std::string& host_folder);
// Creates the folder and its parents; false when it cannot.
bool CreateFolders(const std::string& host_folder);
// The user's data folder: $XDG_DATA_HOME, else $HOME/.local/share; empty when neither is set.
std::string UserDataFolder();

}  // namespace mira::platform
