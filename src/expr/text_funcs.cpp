/*
 * Implements the 1-based text routines over CP932 byte strings. Character-wise variants first
 * build a table of character start offsets with CharStarts, or step through the string with
 * CharLen, and then do the work on byte offsets taken from that table; byte-wise variants index
 * the string directly. Range is the clipping of a 1-based (from, count) pair shared by both Copy
 * routines, while Delete and Insert clip their own arguments. Every routine returns a new string
 * and leaves its input untouched.
 */
#include "expr/text_funcs.h"

#include <algorithm>

#include "common/cp932.h"

namespace mira {

std::vector<size_t> CharStarts(std::string_view s) {
  std::vector<size_t> starts;
  starts.reserve(s.size() + 1);
  // Stepping by CharLen keeps a trail byte from ever being taken as a start: for "a", one two-byte
  // character and "b" the starts are 0, 1 and 3, and the final push adds the end offset 4, giving
  // three characters.
  for (size_t i = 0; i < s.size(); i += CharLen(s, i)) starts.push_back(i);
  starts.push_back(s.size());
  return starts;
}

namespace {
// Clips a 1-based (from, count) range to 0-based [begin, end) over n units.
bool Range(int64_t n, int32_t from, int32_t count, int64_t& begin, int64_t& end) {
  // The arithmetic is in 64 bits, so begin + count cannot overflow for a count near INT32_MAX. A
  // from of 0 or less starts at the first unit without shortening the count, so from 0 with count
  // 3 gives units 1 to 3. For n 5, from 4 and count 10 the result is begin 3, end 5.
  begin = from < 1 ? 0 : int64_t(from) - 1;
  if (count <= 0 || begin >= n) return false;
  end = std::min<int64_t>(n, begin + count);
  return true;
}
}  // namespace

std::string CopyBytes(std::string_view s, int32_t from, int32_t count) {
  int64_t b, e;
  return Range(int64_t(s.size()), from, count, b, e) ? std::string(s.substr(size_t(b), size_t(e - b))) : std::string();
}

std::string CopyChars(std::string_view s, int32_t from, int32_t count) {
  std::vector<size_t> at = CharStarts(s);
  int64_t b, e;
  // Range works in character indices, and at turns them into byte offsets; at[e] exists because e
  // is at most the character count, which is the index of the end offset.
  if (!Range(int64_t(at.size()) - 1, from, count, b, e)) return {};
  return std::string(s.substr(at[size_t(b)], at[size_t(e)] - at[size_t(b)]));
}

std::string DeleteBytes(std::string_view s, int32_t from, int32_t count) {
  std::string out(s);
  if (from < 1 || size_t(from) > s.size() || count <= 0) return out;
  // The count is clipped to the bytes left after from - 1: for "abcde" with from 4 and count 9,
  // two bytes are erased and "abc" remains.
  out.erase(size_t(from - 1), size_t(std::min<int64_t>(count, int64_t(s.size()) - (from - 1))));
  return out;
}

std::string DeleteChars(std::string_view s, int32_t from, int32_t count) {
  std::vector<size_t> at = CharStarts(s);
  int64_t n = int64_t(at.size()) - 1;
  std::string out(s);
  if (from < 1 || from > n || count <= 0) return out;
  size_t b = at[size_t(from - 1)], e = at[size_t(std::min<int64_t>(n, int64_t(from) - 1 + count))];
  out.erase(b, e - b);
  return out;
}

std::string InsertBytes(std::string_view sub, std::string_view s, int32_t pos) {
  size_t at = pos < 1 ? 0 : std::min<size_t>(size_t(pos) - 1, s.size());
  std::string out(s);
  out.insert(at, sub);
  return out;
}

std::string InsertChars(std::string_view sub, std::string_view s, int32_t pos) {
  std::vector<size_t> starts = CharStarts(s);
  // Capping k at starts.size() - 1 selects the end offset, which appends; on an empty s, starts is
  // {0} and sub is inserted at 0.
  size_t k = pos < 1 ? 0 : std::min<size_t>(size_t(pos) - 1, starts.size() - 1);
  std::string out(s);
  out.insert(starts[k], sub);
  return out;
}

int32_t CompareBytes(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  // Bytes are compared as unsigned, so a lead byte such as 0x81 sorts after every ASCII byte.
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return int32_t(uint8_t(a[i])) - int32_t(uint8_t(b[i]));
  return int32_t(int64_t(a.size()) - int64_t(b.size()));
}

int32_t PosBytes(std::string_view sub, std::string_view s) {
  if (sub.empty()) return 0;
  size_t p = s.find(sub);
  return p == std::string_view::npos ? 0 : int32_t(p + 1);
}

int32_t PosChars(std::string_view sub, std::string_view s) {
  if (sub.empty()) return 0;
  int32_t k = 1;
  // k counts characters while i steps by CharLen, so a match is only tried where a character
  // starts; substr clips at the end, so a tail shorter than sub never matches.
  for (size_t i = 0; i < s.size(); i += CharLen(s, i), ++k)
    if (s.substr(i, sub.size()) == sub) return k;
  return 0;
}

std::string TrimControls(std::string_view s) {
  // The uint8_t casts keep lead bytes from 0x81 up, which may be negative as char, from counting
  // as blanks.
  size_t b = 0, e = s.size();
  while (b < e && uint8_t(s[b]) <= ' ') ++b;
  while (e > b && uint8_t(s[e - 1]) <= ' ') --e;  // never a trail byte: those are 0x40 and up
  return std::string(s.substr(b, e - b));
}

std::string TrimBlanks(std::string_view s) {
  std::vector<size_t> at = CharStarts(s);
  auto blank = [&](size_t k) {
    std::string_view c = s.substr(at[k], at[k + 1] - at[k]);
    return c == " " || c == "\x81\x40";
  };
  size_t b = 0, e = at.size() - 1;
  while (b < e && blank(b)) ++b;
  while (e > b && blank(e - 1)) --e;
  return std::string(s.substr(at[b], at[e] - at[b]));
}

std::string FixLeadByte(std::string_view s) {
  if (s.size() < 2) return std::string(s);
  // The last byte dangles when it is a lead byte that starts a character of its own.
  size_t last = s.size() - 1;
  if (IsLeadByte(s[last]) && !IsTrailByteAt(s, last)) return std::string(s.substr(0, last));
  return std::string(s);
}

size_t ExtPos(std::string_view s) {
  size_t dot = LastDelimiter(s, '.');
  size_t slash = LastDelimiter(s, '\\');
  // A dot found before the last backslash belongs to a directory name rather than to the file, so
  // the result is npos.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::string_view::npos;
  return dot;
}

std::string ReplaceText(std::string_view s, std::string_view old_text, std::string_view new_text, bool all,
                        bool ignore_case) {
  if (old_text.empty()) return std::string(s);
  // The loop below indexes hay and s with the same i, so it relies on UpperCase keeping every byte
  // at its position.
  std::string hay = ignore_case ? UpperCase(s) : std::string(s);
  std::string needle = ignore_case ? UpperCase(old_text) : std::string(old_text);
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    if (hay.compare(i, needle.size(), needle) == 0) {
      out += new_text;
      i += needle.size();
      if (!all) {
        // With all false, the rest of s is copied without searching: "aXbX" with old_text "x" and
        // ignore_case gives "a" + new_text + "bX".
        out += s.substr(i);
        return out;
      }
      continue;
    }
    size_t len = CharLen(s, i);
    out += s.substr(i, len);
    i += len;
  }
  return out;
}

std::vector<std::string> SplitLines(std::string_view s) {
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < s.size()) {
    size_t e = s.find_first_of("\r\n", i);
    if (e == std::string_view::npos) {
      lines.emplace_back(s.substr(i));
      break;
    }
    lines.emplace_back(s.substr(i, e - i));
    // CR LF counts as one break, and a lone CR or LF also counts as one, so "a\n\nb" gives "a", ""
    // and "b". When the break ends s, i reaches s.size() and no empty line follows.
    i = e + ((s[e] == '\r' && e + 1 < s.size() && s[e + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

std::vector<std::string> SplitAtDelimiters(std::string_view s, std::string_view delims) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i < s.size(); i += CharLen(s, i)) {
    // Only one-byte characters are tested, so a delimiter byte that is the second byte of a pair
    // never cuts.
    if (CharLen(s, i) == 1 && delims.find(s[i]) != std::string_view::npos) {
      parts.emplace_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  if (start < s.size()) parts.emplace_back(s.substr(start));
  return parts;
}

}  // namespace mira
