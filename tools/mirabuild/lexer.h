// Splits one logical line of the text form into tokens: names (ASCII letters, digits, "_", "@"
// and any non-ASCII character, so Japanese names work), numbers, string literals (decoded to
// CP932 bytes) and operators. "#" outside a string starts a comment.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace mira::build {

struct TToken {
  enum Kind { Name, Int, Real, String, Punct, End } kind = End;
  std::string text;  // as written (UTF-8); for a string: the decoded CP932 bytes
};

using TTokens = std::vector<TToken>;

// Raises EBuildError on an unterminated string or a character the form does not use.
TTokens Tokenize(std::string_view line);

// The lines of a source file without their line ends ("\n" or "\r\n") and without a leading
// UTF-8 byte order mark; element i is line i + 1.
std::vector<std::string_view> SourceLines(std::string_view text);

// String literals: UTF-8 characters and the escapes \\ \" \n \r \t \xHH (a raw byte).
// QuoteCp932 writes bytes so that reading the literal back gives exactly the same bytes.
std::string QuoteCp932(std::string_view bytes);

// The text of a name token as the game stores it (CP932).
std::string NameToCp932(std::string_view utf8);
// A CP932 name as a name token, or "" when it cannot be written as one (it then needs quoting).
std::string NameToText(std::string_view cp932);

}  // namespace mira::build
