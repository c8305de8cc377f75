/*
 * Holds an ini file as an ordered list of sections, each an ordered list of key/value pairs, with
 * names matched by SameText. Load reads the host file, capped at kMaxIniSize, and hands it to
 * Parse. Reads go through Find, writes go through WriteString, and Text renders the list back for
 * Save, which hands the result to ReplaceFileContents. The typed reads and writes are built on the
 * string ones.
 */
#include "platform/ini_file.h"

#include "common/cp932.h"
#include "platform/host_paths.h"
#include "platform/safe_save.h"

namespace mira::platform {

namespace {

constexpr int64_t kMaxIniSize = 1 << 20;  // a settings file; anything larger is not one

// A trailing '\r' is dropped so that CR LF files parse like LF files.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

bool IniFile::Load(const std::string& host_path) {
  sections_.clear();
  std::string text;
  // A failed read leaves the object empty, because sections_ was cleared first.
  if (!ReadWholeHostFile(host_path, text, kMaxIniSize)) return false;
  Parse(text);
  return true;
}

// Drops blank lines, ';' lines and lines without '='. A repeated header reuses the earlier
// section, so its keys gather in one place.
void IniFile::Parse(std::string_view text) {
  sections_.clear();
  Section* current = nullptr;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      // "[Video]" gives close 6 and substr(1, 5), which is "Video". Without ']', the rest of the
      // line becomes the name.
      std::string_view name = Trim(line.substr(1, close == std::string_view::npos ? line.npos : close - 1));
      current = nullptr;
      for (Section& s : sections_)
        if (SameText(s.name, name)) current = &s;
      if (!current) current = &sections_.emplace_back(Section{std::string(name), {}});
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    // Keys before any header go into a nameless section, which Text writes without a header while
    // it comes first.
    if (!current) current = &sections_.emplace_back(Section{});  // keys before any section
    current->values.emplace_back(std::string(Trim(line.substr(0, eq))), std::string(Trim(line.substr(eq + 1))));
  }
}

// Returns the first matching key, searching every section of that name in order. The pointer is
// valid only until sections_ or that section's values grow.
std::string* IniFile::Find(std::string_view section, std::string_view key) {
  for (Section& s : sections_) {
    if (!SameText(s.name, section)) continue;
    for (auto& [k, v] : s.values)
      if (SameText(k, key)) return &v;
  }
  return nullptr;
}

// Reuses the non-const search; nothing is changed through it.
const std::string* IniFile::Find(std::string_view section, std::string_view key) const {
  return const_cast<IniFile*>(this)->Find(section, key);
}

bool IniFile::HasValue(std::string_view section, std::string_view key) const { return Find(section, key) != nullptr; }

std::string IniFile::ReadString(std::string_view section, std::string_view key, const std::string& def) const {
  const std::string* v = Find(section, key);
  return v ? *v : def;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  if (std::string* v = Find(section, key)) {
    *v = std::string(value);
    return;
  }
  Section* target = nullptr;
  for (Section& s : sections_)
    if (SameText(s.name, section)) target = &s;
  if (!target) target = &sections_.emplace_back(Section{std::string(section), {}});
  target->values.emplace_back(std::string(key), std::string(value));
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

std::string IniFile::Text() const {
  std::string text;
  for (const Section& s : sections_) {
    if (!text.empty()) text += "\r\n";
    // A named section, or a nameless one that is not first, gets a header line.
    if (!s.name.empty() || &s != &sections_.front()) text += "[" + s.name + "]\r\n";
    for (const auto& [k, v] : s.values) text += k + "=" + v + "\r\n";
  }
  return text;
}

bool IniFile::Save(const std::string& host_path, std::string& error) const {
  return ReplaceFileContents(host_path, Text(), error);
}

// Reads an optional sign, then "$" or "0x" for hex, then digits. Any other character, or a
// magnitude over 2^32, gives def. Examples: "-12" gives -12, "$10" gives 16 and "3000000000" fails
// the range check and gives def.
int32_t IniFile::ReadInteger(std::string_view section, std::string_view key, int32_t def) const {
  std::string v = ReadString(section, key, "");
  if (v.empty()) return def;
  bool negative = v[0] == '-';
  size_t start = (v[0] == '-' || v[0] == '+') ? 1 : 0;
  int base = 10;
  if (v.compare(start, 1, "$") == 0) {
    base = 16, start += 1;
  } else if (v.compare(start, 2, "0x") == 0 || v.compare(start, 2, "0X") == 0) {
    base = 16, start += 2;
  }
  // A bare sign or prefix with no digits gives def.
  if (start >= v.size()) return def;
  int64_t n = 0;
  for (size_t i = start; i < v.size(); ++i) {
    char c = v[i];
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 99;
    if (d >= base) return def;
    n = n * base + d;
    if (n > int64_t(1) << 32) return def;
  }
  if (negative) n = -n;
  // Hex spells the bit pattern, so $FFFFFFFF is -1; decimal must fit as it stands.
  if (base == 16 && !negative && n <= 0xFFFFFFFFll) return int32_t(uint32_t(n));
  if (n < INT32_MIN || n > INT32_MAX) return def;
  return int32_t(n);
}

// A value that does not parse falls back to def; any other non-zero number is true.
bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

}  // namespace mira::platform
