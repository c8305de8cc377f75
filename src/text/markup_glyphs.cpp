/*
 * Gives the glyph classes their behaviour: measuring, copying into another word, and filling rows.
 * Characters and variable glyphs share a look by pointing at a reference-counted record in the
 * word's decoration list. SetDecorate takes a count on the new record, and the destructor gives
 * the glyph's count back. CloneFor builds a glyph of the same class for a target word and takes
 * its decoration from the target's list. A row collects glyphs through Add, and ComputeHeight is
 * called once the row is full, because images reach over a text band whose final height is known
 * only then.
 */
#include "text/markup_glyphs.h"

#include <algorithm>

#include "expr/mira_parser.h"
#include "graphics/dibx.h"
#include "text/decoration.h"
#include "text/markup_word.h"

namespace mira {

namespace {

template <class T>
std::unique_ptr<T> Fresh(TTpWord* target) {
  return std::make_unique<T>(target);
}

}  // namespace

TWdChar::~TWdChar() {
  // Hands the glyph's count on its record back to the word's list.
  if (deco_ != nullptr) Word->Decorations().Release(deco_);
}

void TWdChar::SetDecorate(TDecorate* D) {
  // Setting the record it already holds is a no-op, so the count is not released and re-taken.
  if (D == deco_) return;
  // The new record is counted before the old one is released, so the counts stay balanced even
  // when both records are shared.
  if (D != nullptr) ++D->RefCount;
  if (deco_ != nullptr) Word->Decorations().Release(deco_);
  deco_ = D;
}

// The list's Change returns the record to use from now on, and deco_ is simply replaced by it.
void TWdChar::ChangeLook(const TDecorate& Look) { deco_ = Word->Decorations().Change(deco_, Look); }

// Every cell is square-based, whatever the character: rows of mixed text line up.
void TWdChar::Measure() {
  const TDecorate* d = deco_;
  // Size 0 means the word's FontHeight, and a negative Border or Shadow falls back to the word's
  // own value; a missing record uses all three word values.
  int32_t s = (d != nullptr && d->Size != 0) ? d->Size : Word->FontHeight;
  s = std::clamp(s, 0, kMaxGlyphSize);
  int32_t border = (d == nullptr || d->Border < 0) ? Word->Border : d->Border;
  int32_t shadow = (d == nullptr || d->Shadow < 0) ? Word->Shadow : d->Shadow;
  border = std::clamp(border, 0, kMaxGlyphBorder);
  shadow = std::clamp(shadow, 0, kMaxGlyphShadow);
  // Style bit 2 (I) widens the cell by a fifth: s = 20 gives a width of 24.
  Width = s + ((d != nullptr && (d->Style & 2) != 0) ? s / 5 : 0);
  // Ruby adds half the size above the character, at least 1 pixel: s = 20 gives 30, and s = 1
  // still gives 2.
  Height = s + ((d != nullptr && !d->Ruby.empty()) ? std::max(1, s / 2) : 0);
  Width += 2 * border + shadow;
  // With s = 20, italic, ruby, border 2 and shadow 1, the cell is 29 x 35.
  Height += 2 * border + shadow;
}

std::unique_ptr<TWdGlyph> TWdChar::CloneFor(TTpWord* Target) const {
  auto g = Fresh<TWdChar>(Target);
  CopyRealTo(*g);
  g->Code = Code;
  if (deco_ != nullptr) {
    // The record comes from the target word's list, not the source word's, so each word keeps its
    // own counts.
    TDecorate* d = Target->Decorations().Acquire(*deco_);
    g->deco_ = d;
  }
  return g;
}

std::unique_ptr<TWdGlyph> TWdVarChar::CloneFor(TTpWord* Target) const {
  auto g = Fresh<TWdVarChar>(Target);
  CopyRealTo(*g);
  g->Code = Code;
  if (deco_ != nullptr) g->deco_ = Target->Decorations().Acquire(*deco_);
  return g;
}

TCustomDIBX* TWdImg::Surface() const { return Image ? Image->Surface() : nullptr; }

void TWdImg::Measure() {
  if (!Opened) {
    // Opened is set before the lookup, so a missing source or a picture that cannot be found is
    // asked for once only and then measures 0 x 0.
    Opened = true;
    if (Word->Images != nullptr) Image = Word->Images->Open(FileName);
  }
  TCustomDIBX* s = Surface();
  Width = s != nullptr ? s->Width() : 0;
  Height = s != nullptr ? s->Height() : 0;
}

std::unique_ptr<TWdGlyph> TWdImg::CloneFor(TTpWord* Target) const {
  // Image and Opened are not copied, so the copy opens its own picture through the target word on
  // its first Measure.
  auto g = Fresh<TWdImg>(Target);
  CopyRealTo(*g);
  g->FileName = FileName;
  g->VAlign = VAlign;
  g->NoBreak = NoBreak;
  g->Ruby = Ruby;
  return g;
}

std::unique_ptr<TWdGlyph> TWdOpeAlign::CloneFor(TTpWord* Target) const {
  auto g = Fresh<TWdOpeAlign>(Target);
  g->Align = Align;
  return g;
}

std::unique_ptr<TWdGlyph> TWdOpeReturn::CloneFor(TTpWord* Target) const {
  auto g = Fresh<TWdOpeReturn>(Target);
  g->PageBreak = PageBreak;
  return g;
}

std::unique_ptr<TWdGlyph> TWdVarReturn::CloneFor(TTpWord* Target) const { return Fresh<TWdVarReturn>(Target); }
std::unique_ptr<TWdGlyph> TWdOpeIndent::CloneFor(TTpWord* Target) const { return Fresh<TWdOpeIndent>(Target); }
std::unique_ptr<TWdGlyph> TWdOpeUndent::CloneFor(TTpWord* Target) const { return Fresh<TWdOpeUndent>(Target); }

std::unique_ptr<TWdGlyph> TWdOpeEvent::CloneFor(TTpWord* Target) const {
  auto g = Fresh<TWdOpeEvent>(Target);
  g->Text = Text;
  g->End = End;
  return g;
}

TWdOpeVar::TWdOpeVar(TTpWord* Word) : TWdGlyph(Word) {}

TWdOpeVar::~TWdOpeVar() {
  if (deco_ != nullptr) Word->Decorations().Release(deco_);
}

void TWdOpeVar::SetDecorate(TDecorate* D) {
  if (D == deco_) return;
  if (D != nullptr) ++D->RefCount;
  if (deco_ != nullptr) Word->Decorations().Release(deco_);
  deco_ = D;
}

std::unique_ptr<TWdGlyph> TWdOpeVar::CloneFor(TTpWord* Target) const {
  auto g = std::make_unique<TWdOpeVar>(Target);
  g->Name = Name;
  if (Expr) {
    // The stored expression is copied with AssignFrom into a parser of its own, so the two glyphs
    // never share one.
    g->Expr = std::make_unique<TMiraParser>();
    g->Expr->AssignFrom(*Expr);
  }
  g->Wait = Wait;
  g->Link = Link;
  g->Expanded = Expanded;
  if (deco_ != nullptr) g->deco_ = Target->Decorations().Acquire(*deco_);
  return g;
}

std::unique_ptr<TWdGlyph> TWdSpace::CloneFor(TTpWord* Target) const {
  auto g = Fresh<TWdSpace>(Target);
  g->Width = Width;
  return g;
}

std::unique_ptr<TWdGlyph> TWdRow::CloneFor(TTpWord* Target) const { return Fresh<TWdRow>(Target); }

void TWdRow::Add(TWdGlyph* G) {
  // Add sets the glyph's Row, adds its width to the row's width, and takes any visible glyph as
  // the row's first visible content.
  Glyphs.push_back(G);
  G->Row = this;
  Width += G->Width;
  if (G->Visible()) HasVisible = true;
  if (G->Class() == TWdClass::Img) {
    const auto* img = static_cast<const TWdImg*>(G);
    // An image only records the tallest picture of its alignment; only other glyphs raise the text
    // band.
    int32_t& m = img->VAlign == WA_CENTER ? MaxCenter : (img->VAlign == WA_TOP ? MaxTop : MaxBottom);
    m = std::max(m, G->Height);
  } else {
    Band = std::max(Band, G->Height);
  }
}

int32_t TWdRow::ComputeHeight() {
  const int32_t c = Band;
  // A centred image spreads its excess over the band evenly above and below, with the odd pixel
  // going up. With band 20 and MaxCenter 41, centre is 11.
  const int32_t centre = MaxCenter > 0 ? std::max(0, (MaxCenter - c + 1) / 2) : 0;
  // Bottom-aligned images rise above the band and top-aligned images hang below it. With band 20,
  // MaxBottom 30 and MaxTop 50, Above is 10, Below is 30 and Height is 60.
  Above = std::max({0, centre, MaxBottom - c});
  Below = std::max({0, centre, MaxTop - c});
  Height = Above + c + Below;
  return Height;
}

}  // namespace mira
