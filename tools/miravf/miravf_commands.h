// The "vf" archive tool's commands, kept apart from main() so that tests and the game builder use
// the same code. Host paths are UTF-8; entry names are CP932 inside the archive.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace mira::vf {

struct EntryInfo {
  std::string name;  // CP932, as stored
  int64_t size = 0;  // bytes as stored
  bool stored = false;
  int32_t date = 0;
  uint32_t checksum = 0;
  bool checksum_of_source = false;
};

std::vector<EntryInfo> ListArchive(const std::string& archive);
void PrintList(const std::vector<EntryInfo>& entries, bool json, std::ostream& out);
// Extracts the named entries (all when names is empty); refuses names that would leave dir.
void ExtractArchive(const std::string& archive, const std::string& dir, const std::vector<std::string>& names);
// Packs every file below dir (names relative, '\' separated, CP932) by the writer's rules.
void PackFolder(const std::string& dir, const std::string& archive, int32_t version);
// Names of the entries whose checksum does not match.
std::vector<std::string> VerifyArchive(const std::string& archive);
// True when an entry name may be written below a folder: not absolute, no drive, no "..".
bool IsSafeEntryName(const std::string& name);
// "YYYY-MM-DD HH:MM:SS" of a packed DOS date-time.
std::string DosDateText(int32_t dos);

}  // namespace mira::vf
