/*
 * Converts between numbers and text for expression values. FloatToText formats a
 * 15-significant-digit rounding and chooses fixed or scientific notation by its exponent. The
 * parsers check the whole text by hand before converting, so any stray character fails. TruncToInt
 * wraps large values to 32 bits.
 */
#include "expr/conversions.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace mira {

void AppendInt(std::string& out, int32_t v) {
  char buf[16];
  // Sixteen bytes hold any int32, whose longest form ("-2147483648") is 11 characters.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

std::string IntToText(int32_t v) {
  std::string out;
  AppendInt(out, v);
  return out;
}

std::string FloatToText(long double x) {
  if (std::isnan(x)) return "NAN";
  if (std::isinf(x)) return x < 0 ? "-INF" : "INF";
  if (x == 0) return "0";
  // Round to 15 significant digits first; the exponent of the rounded value picks the notation.
  char buf[48];
  // One digit before the point plus 14 after gives 15 significant digits. For 123.456 the text is
  // "1.23456000000000e+02": the digits become "123456" after trailing zeros go, the exponent is 2,
  // and the integer part is the first 3 digits, so the result is "123.456".
  std::snprintf(buf, sizeof buf, "%.14Le", x);
  std::string_view text(buf);
  bool negative = text[0] == '-';
  if (negative) text.remove_prefix(1);
  size_t e_pos = text.find('e');
  int exp = std::atoi(std::string(text.substr(e_pos + 1)).c_str());
  std::string digits;
  for (char c : text.substr(0, e_pos))
    if (c != '.') digits += c;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = negative ? "-" : "";
  if (exp >= 15 || exp < -5) {
    out += digits[0];
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += "E" + std::to_string(exp);
  } else if (exp < 0) {
    // For 0.0001234 the exponent is -4, so three zeros follow "0." before the digits "1234".
    out += "0." + std::string(size_t(-exp - 1), '0') + digits;
  } else {
    size_t int_len = size_t(exp) + 1;
    if (digits.size() <= int_len) {
      // For 1200 the digits are "12" and the exponent is 3, so the value is padded with two zeros.
      out += digits + std::string(int_len - digits.size(), '0');
    } else {
      out += digits.substr(0, int_len) + "." + digits.substr(int_len);
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool TryTextToInt(std::string_view s, int32_t& v) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i >= s.size()) return false;
  if (s[i] == '$') {
    // Hexadecimal covers the full 32 bits: $FFFFFFFF is -1.
    if (++i >= s.size()) return false;
    while (s.size() - i > 8 && s[i] == '0') ++i;  // leading zeros never overflow
    if (s.size() - i > 8) return false;
    uint32_t u = 0;
    for (; i < s.size(); ++i) {
      int d = HexDigit(s[i]);
      if (d < 0) return false;
      u = u << 4 | uint32_t(d);
    }
    // A negative hex value is negated modulo 2^32: "-$1" gives 0xFFFFFFFF, which is -1.
    v = int32_t(negative ? 0u - u : u);
    return true;
  }
  int64_t acc = 0;
  for (; i < s.size(); ++i) {
    if (!IsDigit(s[i])) return false;
    acc = acc * 10 + (s[i] - '0');
    // The bound allows 2147483648 so that "-2147483648" parses, and it keeps acc far from int64
    // overflow.
    if (acc > 2147483648LL) return false;
  }
  if (negative) acc = -acc;
  if (acc > INT32_MAX || acc < INT32_MIN) return false;
  v = int32_t(acc);
  return true;
}

bool TryTextToFloat(std::string_view s, long double& x) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  }
  // At least one digit must appear on either side of the point: ".5" and "5." pass, "." fails.
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exp_digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  if (i != s.size()) return false;
  // The text is validated, so strtold (C locale: '.' decimal point) reads exactly it.
  std::string copy(s);
  x = std::strtold(copy.c_str(), nullptr);
  return true;
}

int32_t TruncToInt(long double x) {
  long double t = std::trunc(x);
  // NaN fails both comparisons and gives 0.
  if (!(t >= -9223372036854775808.0L && t < 9223372036854775808.0L)) return 0;
  // Only the low 32 bits of the 64-bit value remain: 4294967297.9 truncates to 4294967297 and
  // gives 1, while -1.5 gives -1.
  return int32_t(uint32_t(uint64_t(int64_t(t))));
}

}  // namespace mira
