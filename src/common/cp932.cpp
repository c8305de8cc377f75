/*
 * Scans CP932 byte strings one character at a time through CharLen, so searches, case changes and
 * comparisons act only on whole characters and never on the second byte of a double-byte one.
 * Conversions to and from UTF-8 go through iconv, opened and closed on each call under one lock;
 * they either replace bad input with '?' or, in the strict form, fail. Two formatting helpers
 * build byte strings: one fills a single %d from game text, the other works like printf.
 */
#include "common/cp932.h"

#include <iconv.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace mira {

size_t LastDelimiter(std::string_view s, char c) {
  size_t found = std::string_view::npos;
  // Keeps the last match; stepping by CharLen skips trail bytes that happen to equal c.
  for (size_t i = 0; i < s.size(); i += CharLen(s, i))
    if (s[i] == c) found = i;
  return found;
}

size_t FindChar(std::string_view s, char c, size_t from) {
  // The scan starts at 0 even when from is larger, so character boundaries stay aligned up to
  // from.
  for (size_t i = 0; i < s.size(); i += CharLen(s, i))
    if (i >= from && s[i] == c) return i;
  return std::string_view::npos;
}

bool IsTrailByteAt(std::string_view s, size_t i) {
  size_t p = 0;
  while (p < i) p += CharLen(s, p);
  // Whole characters are walked up to i, and a step that jumps past i means i is a trail byte: for
  // a lead byte, its trail and 'A', i = 1 gives p = 2 and true.
  return p > i;
}

namespace {
template <typename F>
std::string MapAscii(std::string_view s, F f) {
  std::string out(s);
  // Only the first byte of each character is passed to f.
  for (size_t i = 0; i < out.size(); i += CharLen(out, i)) out[i] = f(out[i]);
  return out;
}
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
}  // namespace

std::string UpperCase(std::string_view s) { return MapAscii(s, AsciiUpper); }
std::string LowerCase(std::string_view s) { return MapAscii(s, AsciiLower); }

int CompareText(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  // While the texts agree, their character boundaries agree too: scan by a's characters,
  // folding the case of single bytes and comparing both bytes of a double-byte character as they are.
  for (size_t i = 0; i < n;) {
    size_t len = CharLen(a, i);
    // The k bound stops at the shorter text's end, even inside a double-byte character; the length
    // test below then orders the two texts.
    for (size_t k = 0; k < len && i + k < n; ++k) {
      uint8_t x = uint8_t(a[i + k]), y = uint8_t(b[i + k]);
      if (len == 1) {
        x = uint8_t(AsciiLower(char(x)));
        y = uint8_t(AsciiLower(char(y)));
      }
      if (x != y) return x < y ? -1 : 1;
    }
    i += len;
  }
  // When the texts agree up to the shorter length, the shorter one sorts first.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameText(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareText(a, b) == 0; }

namespace {
// iconv descriptors are not thread-safe; conversions happen at the edges, so one lock suffices.
std::mutex g_iconv_lock;

// The bytes of the UTF-8 character at p (1 for a byte that starts none).
size_t Utf8SequenceLength(const char* p, size_t left) {
  const uint8_t b = uint8_t(p[0]);
  const size_t n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 1;
  if (n > left) return 1;
  for (size_t i = 1; i < n; ++i)
    if ((uint8_t(p[i]) & 0xC0) != 0x80) return 1;
  return n;
}

bool Convert(const char* to, const char* from, std::string_view s, std::string& out, bool strict) {
  const bool from_utf8 = std::string_view(from) == "UTF-8";
  std::lock_guard<std::mutex> guard(g_iconv_lock);
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string result;
  result.reserve(s.size() * 3 / 2 + 8);
  char* in = const_cast<char*>(s.data());
  size_t in_left = s.size();
  char buf[1024];
  bool ok = true;
  while (in_left > 0) {
    char* o = buf;
    size_t o_left = sizeof buf;
    size_t r = iconv(cd, &in, &in_left, &o, &o_left);
    result.append(buf, o - buf);
    // E2BIG only means buf is full, and the loop drains it and goes on; any other error either
    // stops a strict conversion or emits one '?' and skips ahead.
    if (r == size_t(-1) && errno != E2BIG) {
      if (strict) { ok = false; break; }
      // One '?' for what does not convert: a whole UTF-8 character, else one byte.
      const size_t skip = from_utf8 ? Utf8SequenceLength(in, in_left) : 1;
      result.push_back('?');
      in += skip;
      in_left -= skip;
    }
  }
  iconv_close(cd);
  // out is written only on success, so the strict form leaves it unchanged on failure; the lenient
  // wrappers return empty text when iconv_open fails.
  if (ok) out = std::move(result);
  return ok;
}
}  // namespace

std::string Cp932ToUtf8(std::string_view s) {
  std::string out;
  Convert("UTF-8", "CP932", s, out, false);
  return out;
}

std::string Utf8ToCp932(std::string_view s) {
  std::string out;
  Convert("CP932", "UTF-8", s, out, false);
  return out;
}

bool TryCp932ToUtf8(std::string_view s, std::string& out) { return Convert("UTF-8", "CP932", s, out, true); }

std::string FormatNumberText(std::string_view text, int number) {
  std::string out;
  bool used = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size()) {
      if (text[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
      // Only the first %d takes the number: "%d of %d%%" with 3 gives "3 of %d%".
      if (text[i + 1] == 'd' && !used) {
        out += std::to_string(number);
        used = true;
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string Format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list ap2;
  // The first vsnprintf consumes ap, so a copy feeds the second pass; size + 1 lets it write its
  // terminator into the string's own terminator slot.
  va_copy(ap2, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string out(n > 0 ? size_t(n) : 0, '\0');
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, fmt, ap2);
  va_end(ap2);
  return out;
}

}  // namespace mira
