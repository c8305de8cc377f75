// Filling a table from tab-separated text: a header line declaring the fields ("name type
// length" per item), then one record per non-empty line with escapes.
#include <algorithm>

#include "common/cp932.h"
#include "common/tab_strings.h"
#include "expr/conversions.h"
#include "tables/db_table.h"

namespace mira {

namespace {

// Trims control characters and blanks at both ends.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && uint8_t(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && uint8_t(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

// Splits at the first blank: the text before it and the rest after it (empty without a blank).
std::pair<std::string_view, std::string_view> SplitAtBlank(std::string_view s) {
  size_t at = s.find(' ');
  if (at == std::string_view::npos) return {s, {}};
  return {s.substr(0, at), s.substr(at + 1)};
}

// \" gives ", \\ gives \, \n gives CR LF; a trail byte is never taken for a backslash.
std::string Unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (IsLeadByte(s[i]) && i + 1 < s.size()) {
      out.append(s.substr(i, 2));
      i += 2;
      continue;
    }
    if (s[i] == '\\' && i + 1 < s.size()) {
      char c = s[i + 1];
      if (c == '"' || c == '\\') {
        out += c;
        i += 2;
        continue;
      }
      if (c == 'n') {
        out += "\r\n";
        i += 2;
        continue;
      }
    }
    out += s[i++];
  }
  return out;
}

struct FieldDecl {
  std::string name;
  uint8_t type;
  int32_t width;
};

// One header item; false for an empty name or a string length below zero.
bool ParseHeaderItem(std::string_view item, FieldDecl& out) {
  auto [name, rest] = SplitAtBlank(item);
  name = Trim(name);
  if (name.empty()) return false;
  auto [type_word, length_text] = SplitAtBlank(Trim(rest));
  type_word = Trim(type_word);
  length_text = Trim(length_text);
  int32_t length = 80;
  if (!TryTextToInt(length_text, length)) length = 80;
  out.name.assign(name);
  if (type_word == "int") {
    out.type = DB_INT;
  } else if (type_word == "float") {
    out.type = DB_FLOAT;
  } else if (type_word == "bool") {
    out.type = DB_BOOL;
  } else {
    out.type = DB_STR;
    if (length < 0 || length >= kMaxRecordWidth) return false;  // no record can hold it
  }
  out.width = out.type == DB_STR ? length + 1 : FixedFieldWidth(out.type);
  return true;
}

}  // namespace

std::vector<std::string> SplitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

bool TDBTable::LoadFromTsv(const std::vector<std::string>& lines) {
  Clear();
  if (lines.empty()) return true;
  TTabStrings items;
  items.SetLine(lines[0]);
  for (size_t i = 0; i < items.Count(); ++i) {
    FieldDecl decl;
    if (!ParseHeaderItem(items[i], decl)) {
      Clear();
      return false;
    }
    if (!AddField(decl.name, decl.type, decl.width)) {
      Clear();
      return false;
    }
  }
  int64_t records = 0;
  for (size_t line = 1; line < lines.size(); ++line) records += !lines[line].empty();
  if (records * std::max<int64_t>(width_, 1) > kMaxTsvTableBytes) {
    Clear();
    return false;
  }
  records_.reserve(size_t(records));
  for (size_t line = 1; line < lines.size(); ++line) {
    if (lines[line].empty()) continue;
    items.SetLine(Unescape(lines[line]));
    Append();
    for (size_t i = 0, n = std::min(items.Count(), size_t(FieldCount())); i < n; ++i)
      WriteStr(rec_no_, int32_t(i), items[i]);
  }
  return true;
}

}  // namespace mira
