/*
 * Decides where a row may break between two glyphs and how far a run of glyphs that layout places
 * as one unit extends. Two sorted sets of character codes list the characters that may not begin a
 * row and those that may not end one. BreakAllowed checks its rules in order, and the first rule
 * that forbids a break wins. RunEnd advances through glyphs until a break is allowed, and joins a
 * run made only of a no-end character to the run that follows it.
 */
#include "text/layout_breaks.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "common/cp932.h"
#include "text/decoration.h"
#include "text/markup_word.h"

namespace mira {

namespace {

// A list of whole characters (single- and double-byte), as codes.
class TCharSet {
 public:
  explicit TCharSet(std::string_view chars) {
    for (size_t i = 0; i < chars.size();) {
      const size_t n = CharLen(chars, i);
      // Codes are built the same way as elsewhere in the text code: lead * 256 + trail for
      // double-byte characters.
      codes_[count_++] = n == 2 ? uint16_t(uint8_t(chars[i]) << 8 | uint8_t(chars[i + 1])) : uint8_t(chars[i]);
      i += n;
    }
    // Sorting lets Has use a binary search.
    std::sort(codes_.begin(), codes_.begin() + count_);
  }
  bool Has(uint16_t code) const { return std::binary_search(codes_.begin(), codes_.begin() + count_, code); }

 private:
  std::array<uint16_t, 32> codes_{};
  size_t count_ = 0;
};

const TCharSet& NoBegin() {
  // The set is built on first use and kept for the process.
  static const TCharSet set("。、｣」』)）､｡!?！？】");
  return set;
}

const TCharSet& NoEnd() {
  static const TCharSet set("｢「『（([<【");
  return set;
}

const TWdChar* AsChar(const TWdGlyph& g) {
  return (g.Class() == TWdClass::Char || g.Class() == TWdClass::VarChar) ? static_cast<const TWdChar*>(&g) : nullptr;
}

bool NoBreakOf(const TWdGlyph& g) {
  // A character has a NoBreak flag only through its decoration.
  if (const TWdChar* c = AsChar(g)) return c->Decorate() != nullptr && c->Decorate()->NoBreak;
  if (g.Class() == TWdClass::Img) return static_cast<const TWdImg&>(g).NoBreak;
  return false;
}

const std::string* RubyOf(const TWdGlyph& g) {
  if (const TWdChar* c = AsChar(g)) return c->Decorate() != nullptr ? &c->Decorate()->Ruby : nullptr;
  if (g.Class() == TWdClass::Img) return &static_cast<const TWdImg&>(g).Ruby;
  return nullptr;
}

bool IsReturn(const TWdGlyph& g) { return g.Class() == TWdClass::Return || g.Class() == TWdClass::VarReturn; }

bool IsSpace(const TWdGlyph& g) {
  const TWdChar* c = AsChar(g);
  return c != nullptr && c->Code == ' ';
}

}  // namespace

bool IsNoBeginChar(uint16_t Code) { return NoBegin().Has(Code); }
bool IsNoEndChar(uint16_t Code) { return NoEnd().Has(Code); }

bool BreakAllowed(const TWdGlyph& P, const TWdGlyph& N) {
  // A line break stays with the text it ends: breaking before it would open an empty row.
  if (IsReturn(N)) return false;
  // Two glyphs are kept together only when both carry NoBreak.
  if (NoBreakOf(P) && NoBreakOf(N)) return false;
  const std::string* rp = RubyOf(P);
  const std::string* rn = RubyOf(N);
  // Neighbours that share the same non-empty ruby text stay on one row.
  if (rp != nullptr && rn != nullptr && !rp->empty() && *rp == *rn) return false;
  const TWdChar* cp = AsChar(P);
  const TWdChar* cn = AsChar(N);
  // Two single-byte characters from 33 to 255 stay together, so a run of letters moves as one
  // word. The space (32) is outside that range.
  if (cp != nullptr && cn != nullptr && cp->Code >= 33 && cp->Code <= 255 && cn->Code >= 33 && cn->Code <= 255)
    return false;
  // A space stays with the glyph before it. In "a b" there is no break before the space, but there
  // may be one after it.
  if (IsSpace(N) && !IsSpace(P)) return false;
  if (cn != nullptr && IsNoBeginChar(cn->Code)) return false;
  return true;
}

namespace {

int32_t JoinedEnd(const TTpWord& Word, int32_t j, int32_t Last) {
  while (j < Last && !IsReturn(*Word.Glyph(j)) && !BreakAllowed(*Word.Glyph(j), *Word.Glyph(j + 1))) ++j;
  return j;
}

}  // namespace

int32_t RunEnd(const TTpWord& Word, int32_t First, int32_t Last) {
  const int32_t j = JoinedEnd(Word, First, Last);
  // A single-glyph run that is a no-end character, not followed by a line break, continues into
  // the next run, so an opening bracket moves with the text it opens.
  if (j == First && j < Last) {
    const TWdChar* c = AsChar(*Word.Glyph(j));
    if (c != nullptr && IsNoEndChar(c->Code) && !IsReturn(*Word.Glyph(j + 1))) return JoinedEnd(Word, j + 1, Last);
  }
  return j;
}

}  // namespace mira
