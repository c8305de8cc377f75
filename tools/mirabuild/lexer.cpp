/*
 * Tokenizes one line of the text form and converts between the CP932 bytes the game stores and the
 * UTF-8 text in sources. Tokenize reads strings, numbers, names and operators from left to right
 * and decodes string literals to CP932. QuoteCp932 is its inverse for strings, and NameToText
 * decides whether a stored name can be written without quotes. SourceLines splits a file into the
 * lines that Tokenize takes.
 */
#include "lexer.h"

#include <cstdio>

#include "build_error.h"
#include "common/cp932.h"

namespace mira::build {
namespace {

// Every byte of 0x80 or above counts, so each byte of a multi-byte UTF-8 character is a name
// character.
bool IsNameStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '@' || c >= 0x80; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsNameChar(unsigned char c) { return IsNameStart(c) || IsDigit(c); }
bool IsHex(unsigned char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Only for characters that pass IsHex; "| 0x20" lower-cases letters, so 'C' gives 12.
int HexValue(unsigned char c) { return IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

// Checked before the one-character operators, so "<=" is one token and not "<" then "=".
const char* const kTwoCharOps[] = {"==", "!=", "<>", "<=", ">=", "<<", ">>", "<-"};
const char kOneCharOps[] = "+-*/%&|^~!()[]{},;=<>:";

}  // namespace

TTokens Tokenize(std::string_view s) {
  TTokens out;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c == '#') break;
    TToken t;
    if (c == '"') {
      t.kind = TToken::String;
      std::string utf8run;
      // Plain characters gather as UTF-8 and are converted in one piece. A \x byte flushes the run
      // first, so the raw byte keeps its place.
      auto flush = [&] {
        t.text += Utf8ToCp932(utf8run);
        utf8run.clear();
      };
      ++i;
      bool closed = false;
      while (i < s.size()) {
        char ch = s[i];
        if (ch == '"') {
          closed = true;
          ++i;
          break;
        }
        if (ch != '\\') {
          utf8run += ch;
          ++i;
          continue;
        }
        // A backslash at the end of the line leaves the string unclosed, which is reported below.
        if (i + 1 >= s.size()) break;
        char e = s[i + 1];
        i += 2;
        switch (e) {
          case '\\': utf8run += '\\'; break;
          case '"': utf8run += '"'; break;
          case 'n': utf8run += '\n'; break;
          case 'r': utf8run += '\r'; break;
          case 't': utf8run += '\t'; break;
          case 'x':
            if (i + 1 < s.size() && IsHex(s[i]) && IsHex(s[i + 1])) {
              flush();
              t.text += char(HexValue(s[i]) * 16 + HexValue(s[i + 1]));
              i += 2;
              break;
            }
            throw EBuildError("\\x needs two hexadecimal digits");
          default: throw EBuildError(std::string("unknown escape \\") + e + " in a string");
        }
      }
      if (!closed) throw EBuildError("string without its closing \"");
      flush();
    } else if (IsDigit(c) || (c == '$' && i + 1 < s.size() && IsHex(s[i + 1]))) {
      size_t start = i;
      t.kind = TToken::Int;
      if (c == '$' || (c == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X'))) {
        i += c == '$' ? 1 : 2;
        while (i < s.size() && IsHex(s[i])) ++i;
      } else {
        while (i < s.size() && IsDigit(s[i])) ++i;
        // The "." counts only when a digit follows it, so "1." is Int "1" and then a "." that is
        // not an operator.
        if (i + 1 < s.size() && s[i] == '.' && IsDigit(s[i + 1])) {
          t.kind = TToken::Real;
          ++i;
          while (i < s.size() && IsDigit(s[i])) ++i;
        }
        // An "e" is part of the number only when digits follow it, optionally after a sign.
        // Otherwise the check below rejects "1e" as a malformed number.
        if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
          size_t j = i + 1;
          if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
          if (j < s.size() && IsDigit(s[j])) {
            t.kind = TToken::Real;
            i = j;
            while (i < s.size() && IsDigit(s[i])) ++i;
          }
        }
      }
      // A number that runs straight into a name is an error: "12abc" reports "12a".
      if (i < s.size() && IsNameChar(s[i])) throw EBuildError("malformed number \"" + std::string(s.substr(start, i - start + 1)) + "\"");
      t.text.assign(s.substr(start, i - start));
    } else if (IsNameStart(c)) {
      size_t start = i;
      while (i < s.size() && IsNameChar(s[i])) ++i;
      t.kind = TToken::Name;
      t.text.assign(s.substr(start, i - start));
    } else {
      t.kind = TToken::Punct;
      for (const char* op : kTwoCharOps)
        if (s.substr(i, 2) == op) t.text = op;
      if (t.text.empty()) {
        if (std::string_view(kOneCharOps).find(char(c)) == std::string_view::npos)
          throw EBuildError(std::string("unexpected character '") + char(c) + "'");
        t.text = std::string(1, char(c));
      }
      // Moves past one or two characters, by the length of the operator found.
      i += t.text.size();
    }
    out.push_back(std::move(t));
  }
  return out;
}

std::vector<std::string_view> SourceLines(std::string_view text) {
  // Removes the UTF-8 byte order mark, if present.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string_view> out;
  size_t pos = 0;
  // "<=" gives a final line after a trailing newline: "a\nb\n" gives "a", "b" and "". Empty text
  // gives one empty line.
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
  }
  return out;
}

std::string QuoteCp932(std::string_view bytes) {
  std::string out = "\"";
  char buf[8];
  size_t i = 0;
  while (i < bytes.size()) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
      ++i;
    } else if (c == '\n') {
      // Control characters other than these three, and 0x7F, fall through to the \xHH form below.
      out += "\\n", ++i;
    } else if (c == '\r') {
      out += "\\r", ++i;
    } else if (c == '\t') {
      out += "\\t", ++i;
    } else if (c >= 0x20 && c < 0x7F) {
      out += char(c), ++i;
    } else {
      // A character that converts to UTF-8 and back to the same bytes is written as itself.
      size_t n = (IsLeadByte(c) && i + 1 < bytes.size()) ? 2 : 1;
      std::string_view ch = bytes.substr(i, n);
      std::string utf8;
      // A result that contains "?" is escaped, so a conversion that produces "?" is never written
      // as text.
      if (c >= 0x80 && TryCp932ToUtf8(ch, utf8) && Utf8ToCp932(utf8) == ch && utf8.find('?') == std::string::npos) {
        out += utf8;
      } else {
        for (size_t k = 0; k < n; ++k) {
          // For example, byte 0x01 is written as \x01.
          std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(ch[k]));
          out += buf;
        }
      }
      i += n;
    }
  }
  return out + "\"";
}

std::string NameToCp932(std::string_view utf8) { return Utf8ToCp932(utf8); }

std::string NameToText(std::string_view cp932) {
  if (cp932.empty()) return {};
  std::string utf8;
  // The name must convert to UTF-8 and back to the same bytes, or the name token would store
  // different bytes.
  if (!TryCp932ToUtf8(cp932, utf8) || Utf8ToCp932(utf8) != cp932) return {};
  // A name that starts with a digit, such as "1abc", gives "" and so has to be quoted.
  if (!IsNameStart(static_cast<unsigned char>(utf8[0]))) return {};
  for (unsigned char c : utf8)
    if (!IsNameChar(c)) return {};
  return utf8;
}

}  // namespace mira::build
