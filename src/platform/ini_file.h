// Ini files as the player's settings use them: "[Section]" lines and "Key=Value" lines; section
// and key names compare ignoring ASCII case, values are trimmed of blanks, ';' starts a comment
// line. Numbers read like the original's integer reads: decimal or "$"/"0x" hex, and anything
// else (or a number out of the 32-bit range) gives the default. Writing keeps the file's sections
// and keys in their order and spelling; comments and lines that are not settings are not kept.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

  // Sets a key's value, adding the key (and its section) at the end when it is new.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int32_t value);
  // Written as 1 or 0.
  void WriteBool(std::string_view section, std::string_view key, bool value);
  // The whole file as text, CR LF line ends.
  std::string Text() const;
  // Replaces the file (flushed to the disk before it takes the old one's place); false with a
  // reason in `error`.
  bool Save(const std::string& host_path, std::string& error) const;

 private:
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> values;  // the first of repeated keys counts
  };
  std::string* Find(std::string_view section, std::string_view key);
  const std::string* Find(std::string_view section, std::string_view key) const;
  std::vector<Section> sections_;
};

}  // namespace mira::platform
