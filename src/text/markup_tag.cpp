#include "text/markup_tag.h"

#include "common/cp932.h"

namespace mira {

TTag::TTag(std::string_view Token) {
  std::string_view in = Token;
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
    if (i < in.size() && in[i] == '=') {
      ++i;
      a.HasValue = true;
      if (i < in.size() && (in[i] == '"' || in[i] == '\'')) {
        const char q = in[i++];
        start = i;
        // An escaped quote (\") stays in the value, for HREF and EVENT texts that quote.
        while (i < in.size() && in[i] != q) i += (in[i] == '\\' && i + 1 < in.size()) ? 2 : CharLen(in, i);
        a.Value = std::string(in.substr(start, i - start));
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
  for (size_t i = 1; i < Value.size() && i <= 6; ++i) {
    const int d = HexDigit(Value[i]);
    if (d < 0) return std::nullopt;
    rgb = rgb << 4 | uint32_t(d);
  }
  return int32_t((rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF));
}

std::optional<int32_t> ParseMarkupNumber(std::string_view Value) {
  size_t i = 0;
  bool negative = false;
  if (i < Value.size() && (Value[i] == '-' || Value[i] == '+')) negative = Value[i++] == '-';
  const bool hex = i < Value.size() && Value[i] == '$';
  if (hex) ++i;
  if (i >= Value.size()) return std::nullopt;
  int64_t v = 0;
  for (; i < Value.size(); ++i) {
    const int d = hex ? HexDigit(Value[i]) : (Value[i] >= '0' && Value[i] <= '9' ? Value[i] - '0' : -1);
    if (d < 0) return std::nullopt;
    v = v * (hex ? 16 : 10) + d;
    if (v > int64_t(UINT32_MAX)) return std::nullopt;
  }
  if (hex) v = int64_t(int32_t(uint32_t(v)));  // "$FFFFFFFF" is -1, as 32-bit hexadecimal reads
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return int32_t(v);
}

std::string UnescapeMarkupValue(std::string_view Value) {
  std::string out;
  for (size_t i = 0; i < Value.size();) {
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
    out += Value[i++];
  }
  return out;
}

}  // namespace mira
