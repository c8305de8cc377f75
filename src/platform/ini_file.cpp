#include "platform/ini_file.h"


#include "platform/host_paths.h"

namespace mira::platform {

namespace {

constexpr int64_t kMaxIniSize = 1 << 20;  // a settings file; anything larger is not one

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string IniFile::Fold(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

bool IniFile::Load(const std::string& host_path) {
  values_.clear();
  std::string text;
  if (!ReadWholeHostFile(host_path, text, kMaxIniSize)) return false;
  Parse(text);
  return true;
}

void IniFile::Parse(std::string_view text) {
  values_.clear();
  std::string section;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      section = Fold(Trim(line.substr(1, close == std::string_view::npos ? line.npos : close - 1)));
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string key = section + '\n' + Fold(Trim(line.substr(0, eq)));
    values_.emplace(key, std::string(Trim(line.substr(eq + 1))));  // the first of repeated keys counts
  }
}

bool IniFile::HasValue(std::string_view section, std::string_view key) const {
  return values_.count(Fold(section) + '\n' + Fold(key)) != 0;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, const std::string& def) const {
  auto it = values_.find(Fold(section) + '\n' + Fold(key));
  return it == values_.end() ? def : it->second;
}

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

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

}  // namespace mira::platform
