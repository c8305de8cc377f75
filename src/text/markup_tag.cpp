/*
 * Splits one tag token into an upper-cased name and a list of attributes. The splitting steps over
 * CP932 characters whole, so trail bytes are never read as separators. It also holds the readers
 * of attribute values: colours given as "#RRGGBB", 32-bit numbers, and backslash-escaped texts.
 * Find looks an attribute up by name without regard to letter case.
 */
#include "text/markup_tag.h"

#include "common/cp932.h"
#include "expr/conversions.h"

namespace mira {

TTag::TTag(std::string_view Token) {
  std::string_view in = Token;
  // The angle brackets are optional, so a token with or without them gives the same tag.
  if (!in.empty() && in.front() == '<') in.remove_prefix(1);
  if (!in.empty() && in.back() == '>') in.remove_suffix(1);
  size_t i = 0;
  while (i < in.size() && in[i] != ' ' && in[i] != '=') i += CharLen(in, i);
  name_ = UpperCase(in.substr(0, i));
  while (i < in.size()) {
    while (i < in.size() && (in[i] == ' ' || in[i] == '=')) ++i;
    if (i >= in.size()) break;
    size_t start = i;
    while (i < in.size() && in[i] != ' ' && in[i] != '=') i += CharLen(in, i);
    TTagAttr a;
    a.Name = UpperCase(in.substr(start, i - start));
    // Only an attribute followed by "=" has a value; a bare attribute such as END or CLEAR keeps
    // HasValue false and an empty Value.
    if (i < in.size() && in[i] == '=') {
      ++i;
      a.HasValue = true;
      if (i < in.size() && (in[i] == '"' || in[i] == '\'')) {
        const char q = in[i++];
        start = i;
        // An escaped quote (\") stays in the value, for HREF and EVENT texts that quote.
        while (i < in.size() && in[i] != q) i += (in[i] == '\\' && i + 1 < in.size()) ? 2 : CharLen(in, i);
        a.Value = std::string(in.substr(start, i - start));
        // The closing quote is stepped over; an unclosed quote makes the value run to the end of
        // the tag.
        if (i < in.size()) ++i;
      } else {
        start = i;
        while (i < in.size() && in[i] != ' ') i += CharLen(in, i);
        a.Value = std::string(in.substr(start, i - start));
      }
    }
    attrs_.push_back(std::move(a));
  }
}

// With duplicate attributes the first one wins.
const TTagAttr* TTag::Find(std::string_view AttrName) const {
  for (const TTagAttr& a : attrs_)
    if (SameText(a.Name, AttrName)) return &a;
  return nullptr;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<int32_t> ParseMarkupColor(std::string_view Value) {
  if (Value.size() < 2 || Value[0] != '#') return std::nullopt;
  uint32_t rgb = 0;
  // Only the first six digits are examined. "#FF8000" gives rgb 0xFF8000, which is returned as
  // 0x0080FF.
  for (size_t i = 1; i < Value.size() && i <= 6; ++i) {
    const int d = HexDigit(Value[i]);
    if (d < 0) return std::nullopt;
    rgb = rgb << 4 | uint32_t(d);
  }
  return int32_t((rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF));
}

std::optional<int32_t> ParseMarkupNumber(std::string_view Value) {
  int32_t v = 0;
  if (!TryTextToInt(Value, v)) return std::nullopt;
  return v;
}

std::string UnescapeMarkupValue(std::string_view Value) {
  std::string out;
  for (size_t i = 0; i < Value.size();) {
    // Double-byte characters are copied whole first, so a CP932 trail byte that equals a backslash
    // never starts an escape.
    if (IsLeadByte(Value[i]) && i + 1 < Value.size()) {
      out.append(Value.substr(i, 2));
      i += 2;
      continue;
    }
    if (Value[i] == '\\' && i + 1 < Value.size()) {
      const char n = Value[i + 1];
      if (n == '"' || n == '\\') {
        out += n;
        i += 2;
        continue;
      }
      if (n == 'n') {
        out += "\r\n";
        i += 2;
        continue;
      }
    }
    // Any other escape, such as "\t", keeps its backslash, as does a backslash at the very end.
    out += Value[i++];
  }
  return out;
}

}  // namespace mira
