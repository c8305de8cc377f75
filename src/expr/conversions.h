// Conversions between the value kinds' element types: numbers to text in the player's own forms,
// and the lenient text parsing in which invalid text reads as zero.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace mira {

std::string IntToText(int32_t v);
void AppendInt(std::string& out, int32_t v);

// The general form with up to 15 significant digits: fixed notation for magnitudes from 0.00001
// below 1E15, otherwise scientific with a bare exponent ("1E20", "1.5E-7").
std::string FloatToText(long double x);

// The value of a hexadecimal digit, or -1.
int HexDigit(char c);

// Optional sign, then decimal digits or "$" and hexadecimal digits. False (v untouched) for
// anything else, including a decimal value outside the 32-bit range.
bool TryTextToInt(std::string_view s, int32_t& v);
inline int32_t TextToInt(std::string_view s) {
  int32_t v = 0;
  return TryTextToInt(s, v) ? v : 0;
}

// Optional sign, digits with an optional "." fraction, optional exponent "E"/"e" with sign.
bool TryTextToFloat(std::string_view s, long double& x);
inline long double TextToFloat(std::string_view s) {
  long double x = 0;
  return TryTextToFloat(s, x) ? x : 0;
}

// Truncation toward zero keeping the low 32 bits of the 64-bit result. Values the 64-bit
// truncation cannot hold (and NaN) give 0 rather than undefined behaviour.
int32_t TruncToInt(long double x);

}  // namespace mira
