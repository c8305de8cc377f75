// Ini files as the player's settings use them: "[Section]" lines and "Key=Value" lines; section
// and key names compare ignoring ASCII case, values are trimmed of blanks, ';' starts a comment
// line. Numbers read like the original's integer reads: decimal or "$"/"0x" hex, and anything
// else (or a number out of the 32-bit range) gives the default.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace mira::platform {

class IniFile {
 public:
  // A missing or unreadable file reads as empty.
  bool Load(const std::string& host_path);
  void Parse(std::string_view text);

  bool HasValue(std::string_view section, std::string_view key) const;
  std::string ReadString(std::string_view section, std::string_view key, const std::string& def) const;
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def) const;
  // A boolean is stored as an integer: 0 is false, any other number true.
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;

 private:
  static std::string Fold(std::string_view s);
  std::map<std::string, std::string> values_;  // "section\nkey", folded to lower case
};

}  // namespace mira::platform
