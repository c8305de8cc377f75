// The markup's second pass: tags change the attribute state, text runs become characters.
#include <algorithm>

#include "common/cp932.h"
#include "common/error.h"
#include "text/markup_stacks.h"
#include "text/markup_tag.h"
#include "text/markup_tokens.h"
#include "text/markup_word.h"

namespace mira {

namespace {

// An absent attribute or an unreadable value keeps the current value; SIZE=abc pushes the size
// already in force.
int32_t NumberOr(const TTag& tag, std::string_view attr, int32_t current) {
  const TTagAttr* a = tag.Find(attr);
  if (a == nullptr) return current;
  return ParseMarkupNumber(a->Value).value_or(current);
}

// A value without a leading "#" or with a non-hexadecimal character keeps the current colour.
int32_t ColorOr(const TTag& tag, std::string_view attr, int32_t current) {
  const TTagAttr* a = tag.Find(attr);
  if (a == nullptr) return current;
  return ParseMarkupColor(a->Value).value_or(current);
}

// BORDER and SHADOW: given without a number they mean 1; negative numbers mean none.
int32_t WidthOr(const TTag& tag, std::string_view attr, int32_t current, int32_t limit) {
  const TTagAttr* a = tag.Find(attr);
  if (a == nullptr) return current;
  // A bare BORDER gives 1, and BORDER=-3 gives 0. An explicit 0 means no border, while the stack's
  // bottom value of -1 lets Measure use the word's own width.
  const int32_t v = ParseMarkupNumber(a->Value).value_or(1);
  return std::clamp(v, 0, limit);
}

// Walks the token list in order. Tags change state_ or emit operation glyphs, and text runs become
// character glyphs stamped with the state in force. A new builder is made for each SetMarkup, so
// state never carries over from one text to the next.
class TMarkupBuilder {
 public:
  // The wait stack's bottom value is the word's default wait, so an extra /WAIT falls back to it.
  explicit TMarkupBuilder(TTpWord& word) : word_(word), state_(word.DefaultWait()) {}

  void Token(const TMarkupToken& t) {
    // Ignored tokens (comments, SCRIPT and STYLE blocks) produce nothing.
    if (t.Kind == TMarkupToken::Text) return TextRun(t.Body);
    if (t.Kind == TMarkupToken::Tag) Tag(TTag(t.Body));
  }

 private:
  TDecorate Look() const {
    TDecorate d;
    d.Color = state_.Color.Top();
    d.BorderColor = state_.BorderColor.Top();
    d.ShadowColor = state_.ShadowColor.Top();
    d.Size = state_.Size.Top();
    d.Style = state_.Style;
    d.NoBreak = state_.NoBreak;
    d.Border = state_.Border.Top();
    d.FontName = state_.FontName.Top();
    d.Ruby = state_.Ruby;
    d.Shadow = state_.Shadow.Top();
    return d;
  }

  // The current look's record, found once per run of equal state rather than per character.
  TDecorate* CurrentDecorate() {
    if (current_ == nullptr) {
      // The record is asked for lazily, at the first character or variable after a tag, and is
      // then reused until the next tag resets current_.
      current_ = word_.Decorations().Acquire(Look());
      held_.push_back(current_);
    }
    return current_;
  }

  void TextRun(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
      // CharLen gives 2 at a CP932 lead byte and 1 otherwise.
      const size_t n = CharLen(text, i);
      auto* c = static_cast<TWdChar*>(word_.CreateGlyph(WK_CHAR));
      // Bytes 0x82 0xA0 give the code 0x82A0; a single byte is read as unsigned, so 0xB1 stays
      // 0xB1.
      c->Code = n == 2 ? uint16_t(uint8_t(text[i]) << 8 | uint8_t(text[i + 1])) : uint8_t(text[i]);
      c->SetDecorate(CurrentDecorate());
      c->Link = state_.Link;
      c->Wait = state_.Wait.Top();
      i += n;
    }
  }

  void Tag(const TTag& tag) {
    const std::string& n = tag.Name();
    current_ = nullptr;  // any tag may change the look
    if (n == "A") {
      const TTagAttr* href = tag.Find("HREF");
      // The throw leaves SetMarkup, which clears the half-built glyphs and decorations.
      if (href == nullptr) throw EMiraError("<A>タグにHREF値がありません");
      state_.Link = UnescapeMarkupValue(href->Value);
    } else if (n == "/A") {
      state_.Link.clear();
    } else if (n.size() <= 2 && StyleBit(n) != 0) {
      // A closing tag such as "/I" clears only its own bit: style 3 becomes 1.
      if (n[0] == '/') state_.Style &= uint8_t(~StyleBit(n));
      else state_.Style |= StyleBit(n);
    } else if (n == "FONT") {
      Font(tag);
    } else if (n == "/FONT") {
      // Font pushes all seven stacks on every FONT tag, so /FONT pops all seven to keep them in
      // step. At the bottom the pops do nothing.
      state_.Size.Pop();
      state_.Color.Pop();
      state_.BorderColor.Pop();
      state_.ShadowColor.Pop();
      state_.FontName.Pop();
      state_.Border.Pop();
      state_.Shadow.Pop();
    } else if (n == "NOBR" || n == "/NOBR") {
      state_.NoBreak = n == "NOBR";
    } else if (n == "RUBY") {
      const TTagAttr* v = tag.Find("VALUE");
      // RUBY without a VALUE clears the ruby text.
      state_.Ruby = v != nullptr ? v->Value : std::string();
    } else if (n == "/RUBY") {
      state_.Ruby.clear();
    } else if (n == "DIV") {
      const TTagAttr* a = tag.Find("ALIGN");
      // A missing or unknown ALIGN value counts as left, and the value is pushed so that /DIV can
      // restore the outer alignment.
      uint8_t align = WA_LEFT;
      if (a != nullptr && SameText(a->Value, "RIGHT")) align = WA_RIGHT;
      if (a != nullptr && SameText(a->Value, "CENTER")) align = WA_CENTER;
      state_.Align.Push(align);
      static_cast<TWdOpeAlign*>(word_.CreateGlyph(WK_ALIGN))->Align = align;
    } else if (n == "/DIV") {
      state_.Align.Pop();
      // The alignment restored after the pop is emitted as a glyph as well, so layout sees the
      // change at this point.
      static_cast<TWdOpeAlign*>(word_.CreateGlyph(WK_ALIGN))->Align = state_.Align.Top();
    } else if (n == "INDENT") {
      word_.CreateGlyph(WK_INDENT);
    } else if (n == "UNDENT") {
      word_.CreateGlyph(WK_UNDENT);
    } else if (n == "BR" || n == "CLEAR") {
      // The page breaks either with a CLEAR tag or with a BR that carries a CLEAR attribute.
      static_cast<TWdOpeReturn*>(word_.CreateGlyph(WK_RETURN))->PageBreak = n == "CLEAR" || tag.Has("CLEAR");
    } else if (n == "EVENT") {
      const TTagAttr* v = tag.Find("VALUE");
      auto* e = static_cast<TWdOpeEvent*>(word_.CreateGlyph(WK_EVENT));
      e->Text = v != nullptr ? UnescapeMarkupValue(v->Value) : std::string();
      e->End = tag.Has("END");
    } else if (n == "WAIT") {
      // A WAIT without a usable VALUE pushes the current wait again, so the matching /WAIT still
      // pops the right entry.
      state_.Wait.Push(NumberOr(tag, "VALUE", state_.Wait.Top()));
    } else if (n == "/WAIT") {
      state_.Wait.Pop();
    } else if (n == "VAR") {
      Var(tag);
    } else if (n == "IMG") {
      Img(tag);
    }
  }

  static uint8_t StyleBit(std::string_view n) {
    if (!n.empty() && n[0] == '/') n.remove_prefix(1);
    // The bits are B = 1, I = 2, U = 4 and S = 8; Measure reads bit 2 to widen italic cells.
    if (n == "B") return 1;
    if (n == "I") return 2;
    if (n == "U") return 4;
    if (n == "S") return 8;
    return 0;
  }

  void Font(const TTag& tag) {
    // Sizes beyond what a glyph surface may hold are held at the bound; 0 and below keep the
    // current size (0 means the word's FontHeight).
    int32_t size = NumberOr(tag, "SIZE", state_.Size.Top());
    // Only a negative size falls back to the current one. SIZE=0 is pushed as 0, which Measure
    // reads as the word's FontHeight.
    if (size < 0) size = state_.Size.Top();
    // A size over the bound is held at it, so SIZE=9999 pushes kMaxGlyphSize.
    state_.Size.Push(std::min(size, kMaxGlyphSize));
    state_.Color.Push(ColorOr(tag, "COLOR", state_.Color.Top()));
    state_.BorderColor.Push(ColorOr(tag, "BCOLOR", state_.BorderColor.Top()));
    state_.ShadowColor.Push(ColorOr(tag, "SCOLOR", state_.ShadowColor.Top()));
    const TTagAttr* name = tag.Find("NAME");
    // A NAME attribute with an empty value pushes an empty font name.
    state_.FontName.Push(name != nullptr ? name->Value : state_.FontName.Top());
    state_.Border.Push(WidthOr(tag, "BORDER", state_.Border.Top(), kMaxGlyphBorder));
    state_.Shadow.Push(WidthOr(tag, "SHADOW", state_.Shadow.Top(), kMaxGlyphShadow));
  }

  void Var(const TTag& tag) {
    const TTagAttr* name = tag.Find("NAME");
    // A VAR without NAME emits no glyph at all.
    if (name == nullptr) return;
    auto* v = static_cast<TWdOpeVar*>(word_.CreateGlyph(WK_VAR));
    v->Name = name->Value;
    // The variable takes the current look, so its expanded text can be drawn the way the
    // surrounding text is.
    v->SetDecorate(CurrentDecorate());
    v->Wait = state_.Wait.Top();
    v->Link = state_.Link;
  }

  void Img(const TTag& tag) {
    const TTagAttr* src = tag.Find("SRC");
    // An IMG without SRC emits nothing; a SRC that cannot be found still makes a glyph, which
    // later measures 0 x 0.
    if (src == nullptr) return;
    auto* g = static_cast<TWdImg*>(word_.CreateGlyph(WK_IMG));
    g->FileName = src->Value;
    const TTagAttr* a = tag.Find("ALIGN");
    // A missing or unknown ALIGN value means bottom alignment.
    g->VAlign = WA_BOTTOM;
    if (a != nullptr && SameText(a->Value, "CENTER")) g->VAlign = WA_CENTER;
    if (a != nullptr && SameText(a->Value, "TOP")) g->VAlign = WA_TOP;
    g->NoBreak = state_.NoBreak;
    g->Ruby = state_.Ruby;
    g->Link = state_.Link;
    g->Wait = state_.Wait.Top();
  }

 public:
  // The builder's own holds on records it handed out; the glyphs hold their own.
  ~TMarkupBuilder() {
    for (TDecorate* d : held_) word_.Decorations().Release(d);
  }

 private:
  TTpWord& word_;
  TTagValList state_;
  TDecorate* current_ = nullptr;
  std::vector<TDecorate*> held_;
};

}  // namespace

// The lines are joined with CR, which the tokeniser turns into a space, or into a BR inside PRE.
void TTpWord::SetText(const std::vector<std::string>& Lines) { SetMarkup(JoinMarkupLines(Lines)); }

void TTpWord::SetMarkup(std::string_view Text) {
  // Glyphs are cleared before the decoration list, since each character's destructor releases its
  // record back into that list.
  glyphs_.clear();
  decorations_.Clear();
  const std::vector<TMarkupToken> tokens = TokeniseMarkup(Text);
  try {
    // The builder is scoped to the try block, so its destructor releases its holds before the
    // handler clears the lists.
    TMarkupBuilder b(*this);
    for (const TMarkupToken& t : tokens) b.Token(t);
  } catch (...) {
    glyphs_.clear();
    decorations_.Clear();
    throw;
  }
}

}  // namespace mira
