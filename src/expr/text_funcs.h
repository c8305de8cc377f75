// The text work behind the system functions, on CP932 byte strings. Positions are 1-based as
// scripts give them; out-of-range positions and counts are clipped the way the string routines
// of the original platform clip them, never an error.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mira {

// Byte offsets where each character starts, plus s.size() at the end (so size() - 1 characters).
std::vector<size_t> CharStarts(std::string_view s);

// Copy: from < 1 counts as 1; count <= 0 or from past the end gives "".
std::string CopyBytes(std::string_view s, int32_t from, int32_t count);
std::string CopyChars(std::string_view s, int32_t from, int32_t count);
// Delete: from outside 1..length or count <= 0 changes nothing.
std::string DeleteBytes(std::string_view s, int32_t from, int32_t count);
std::string DeleteChars(std::string_view s, int32_t from, int32_t count);
// Insert before pos: pos < 1 inserts at the start, past the end appends.
std::string InsertBytes(std::string_view sub, std::string_view s, int32_t pos);
std::string InsertChars(std::string_view sub, std::string_view s, int32_t pos);

// Difference of the first differing bytes (unsigned), else of the lengths.
int32_t CompareBytes(std::string_view a, std::string_view b);
// 1-based byte position of sub in s, 0 when absent or sub is empty.
int32_t PosBytes(std::string_view sub, std::string_view s);
// 1-based character position of sub in s, matching only where a character starts.
int32_t PosChars(std::string_view sub, std::string_view s);

// Without leading and trailing bytes <= ' ' (blanks and control characters).
std::string TrimControls(std::string_view s);
// Without leading and trailing blanks and ideographic spaces (81 40).
std::string TrimBlanks(std::string_view s);
// Without a dangling lead byte at the end (s of two or more bytes only).
std::string FixLeadByte(std::string_view s);

// Position of the extension's "." (after the last "\"), or npos.
size_t ExtPos(std::string_view s);
// Replaces the first (or every) occurrence of old_text, found at character starts; case
// folding, when asked, touches ASCII letters only. An empty old_text replaces nothing.
std::string ReplaceText(std::string_view s, std::string_view old_text, std::string_view new_text, bool all,
                        bool ignore_case);

// Lines split at CR, LF or CR LF; a line break at the very end adds no empty line.
std::vector<std::string> SplitLines(std::string_view s);
// Parts cut at every byte of delims (never at the second byte of a pair), delimiters dropped;
// a delimiter at the very end adds no empty part.
std::vector<std::string> SplitAtDelimiters(std::string_view s, std::string_view delims);

// Half-width to full-width forms and back (the tables are in kana.cpp).
std::string HanToZen(std::string_view s);
std::string ZenToHan(std::string_view s);

}  // namespace mira
