// First pass over message markup: the text is cut into tag tokens and text runs, with the
// whitespace, escape and preformatted-text rules applied, so that the second pass only has to
// read tags and make glyphs.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace mira {

struct TMarkupToken {
  enum TKind : uint8_t { Text, Tag, Ignored };
  TKind Kind = Text;
  // Tags keep their angle brackets; text runs hold the characters to show (an escaped "<" is text
  // here, which is why the kind is kept rather than guessed from the first byte).
  std::string Body;
};

// Joins lines with CR, as the markup is written one script line after another.
std::string JoinMarkupLines(const std::vector<std::string>& Lines);

std::vector<TMarkupToken> TokeniseMarkup(std::string_view Text);

}  // namespace mira
