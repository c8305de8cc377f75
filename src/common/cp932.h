// Game text is bytes in code page 932. These helpers scan it without ever splitting a double-byte
// character, change the case of ASCII letters only, and convert to UTF-8 at the host edges.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mira {

// Lead bytes of a double-byte character: 0x81-0x9F and 0xE0-0xFC.
constexpr bool IsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
inline bool IsLeadByte(char c) { return IsLeadByte(static_cast<uint8_t>(c)); }

// Byte length of the character starting at s[i] (1 or 2; 1 for a lead byte at the very end).
inline size_t CharLen(std::string_view s, size_t i) {
  return (IsLeadByte(s[i]) && i + 1 < s.size()) ? 2 : 1;
}

// Position of the last single-byte character c in s (never a trail byte), or npos.
size_t LastDelimiter(std::string_view s, char c);
// Position of the first single-byte character c at or after from (never a trail byte), or npos.
size_t FindChar(std::string_view s, char c, size_t from = 0);
// True when byte i of s is the second byte of a double-byte character.
bool IsTrailByteAt(std::string_view s, size_t i);

std::string UpperCase(std::string_view s);  // ASCII letters only; trail bytes untouched
std::string LowerCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);  // case-insensitive (ASCII letters)
int CompareText(std::string_view a, std::string_view b);

// Conversions at the host edges. Bytes that do not convert become '?' (to UTF-8) or are
// dropped as '?' (to CP932); the result is always usable text.
std::string Cp932ToUtf8(std::string_view s);
std::string Utf8ToCp932(std::string_view s);
// Strict form: false when s is not valid CP932 (out untouched then).
bool TryCp932ToUtf8(std::string_view s, std::string& out);

// Formats a text that comes from game data and holds at most one "%d": that one takes the
// number, "%%" gives "%", and any other '%' stands as it is (such texts are never format strings).
std::string FormatNumberText(std::string_view text, int number);

// Printf-style formatting into a byte string.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace mira
