// Host files for the player's own code. Game paths are CP932 bytes in which both '\' and '/'
// separate components (a '\' that is the second byte of a double-byte character does not). On
// Linux a game's files may be named in UTF-8 or in raw CP932 bytes, in any letter case: each
// component is matched against the directory listing, exactly first, then ignoring ASCII case,
// then through its UTF-8 form. Listings are cached per directory and re-read when it changes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mira::platform {

// The host path of an existing file or directory, or "" when there is none.
std::string ResolveExisting(std::string_view path);
// The host path at which to create a file: every folder resolved as above (they must exist),
// the last component matched to an existing entry when there is one, else given in UTF-8
// (raw bytes when it is not valid CP932). "" when a folder is missing.
std::string ResolveForCreate(std::string_view path);

bool FileExists(std::string_view path);       // an existing regular file
bool DirectoryExists(std::string_view path);  // an existing directory
bool DeleteHostFile(std::string_view path);   // true when a file was removed
// Last change of the file in the packed DOS date-time form (0 when it does not exist).
int32_t FileDosDate(std::string_view path);
int32_t DosDateTime(int64_t unix_seconds);  // local time packed as DOS date-time
// Names of the regular files in a folder (host bytes as they are), sorted.
std::vector<std::string> ListFiles(std::string_view folder);

// Removes a host file or an empty host folder given by its host path (no matching).
bool DeleteHostPath(const std::string& host_path);
// Makes a folder of the process's own below the temporary folder (mode 0700); "" on failure.
std::string MakePrivateTempFolder(const std::string& prefix);

// The folder for temporary work files: $TMPDIR or /tmp, ending in '/'.
std::string TempFolder();
// The folder of the running program, ending in '/'.
std::string ProgramFolder();
// The running program's file.
std::string ProgramFile();

// Forgets every cached listing (after another process may have changed the game folder).
void FlushListingCache();

}  // namespace mira::platform
