/*
 * Keeps the word's glyphs as an owned flat list in which each glyph's Index is kept equal to its
 * slot, which Append and Renumber maintain and IndexOf checks. A variable is stored as its var
 * glyph followed by Expanded expansion glyphs (characters and returns). ExpandVars and
 * CollapseVars rebuild the list in one pass, dropping each variable's old expansion and, when
 * expanding, inserting a fresh one whose value comes from FrozenValues, the variable store or an
 * expression. CopyGlyphs clones a range, keeping only the part of each expansion inside it, and
 * the step functions map glyph indices to reveal steps.
 */
#include "text/markup_word.h"

#include <algorithm>
#include <unordered_map>

#include "common/cp932.h"
#include "expr/mira_parser.h"
#include "expr/param_collection.h"
#include "expr/sys_func_man.h"
#include "text/text_page.h"

namespace mira {

TTpWord::TTpWord() : FontName("ＭＳ ゴシック") {
  // Colour 0 is the colour surface's key; both surfaces start empty, at 8 and 32 bits, and are
  // sized per page later.
  ColorSurface.ColorKey = 0;
  CoverageSurface.SetSize(0, 0, 8);
  ColorSurface.SetSize(0, 0, 32);
}

// Glyphs go first, while the decoration list they give their decorations back to still exists.
TTpWord::~TTpWord() { glyphs_.clear(); }

void TTpWord::Clear() {
  // Glyphs before decorations, for the same reason as in the destructor.
  glyphs_.clear();
  decorations_.Clear();
  FrozenValues.clear();
}

int32_t TTpWord::IndexOf(const TWdGlyph* G) const {
  // The slot check makes a glyph of another word, or one with a stale Index, give -1 rather than a
  // wrong position.
  if (G == nullptr || G->Index < 0 || G->Index >= Count() || glyphs_[size_t(G->Index)].get() != G) return -1;
  return G->Index;
}

void TTpWord::Append(std::unique_ptr<TWdGlyph> G) {
  G->Index = int32_t(glyphs_.size());
  glyphs_.push_back(std::move(G));
}

void TTpWord::Renumber(size_t From) {
  for (size_t i = From; i < glyphs_.size(); ++i) glyphs_[i]->Index = int32_t(i);
}

// The glyph is owned by the word and numbered by Append; the returned pointer is only a view of
// it.
TWdGlyph* TTpWord::CreateGlyph(uint8_t KindCode) {
  std::unique_ptr<TWdGlyph> g;
  switch (KindCode) {
    case WK_CHAR: g = std::make_unique<TWdChar>(this); break;
    case WK_ALIGN: g = std::make_unique<TWdOpeAlign>(this); break;
    case WK_RETURN: g = std::make_unique<TWdOpeReturn>(this); break;
    case WK_INDENT: g = std::make_unique<TWdOpeIndent>(this); break;
    case WK_UNDENT: g = std::make_unique<TWdOpeUndent>(this); break;
    case WK_EVENT: g = std::make_unique<TWdOpeEvent>(this); break;
    case WK_VAR: g = std::make_unique<TWdOpeVar>(this); break;
    case WK_IMG: g = std::make_unique<TWdImg>(this); break;
    default: return nullptr;
  }
  TWdGlyph* p = g.get();
  Append(std::move(g));
  return p;
}

// 50 is the wait used when no variable store is lent.
int32_t TTpWord::DefaultWait() const { return Vars != nullptr ? Vars->text_delay : 50; }

// --- variables ---------------------------------------------------------------------------------

std::string TTpWord::VarValue(TWdOpeVar& V) {
  // An unnamed variable is an expression, evaluated afresh with the system functions on each
  // expansion.
  if (V.Name.empty()) {
    if (!V.Expr || SysFuncs == nullptr) return {};
    V.Expr->Evaluate(*SysFuncs);
    const TCustomParam* r = V.Expr->Result();
    return r != nullptr ? r->AsString() : std::string();
  }
  // A non-empty FrozenValues replaces the store entirely: a name missing from it expands to
  // nothing rather than to its current value. frozen_index_ is built by ExpandVars, the only
  // caller of Expand.
  if (!FrozenValues.empty()) {
    auto it = frozen_index_.find(UpperCase(V.Name));
    if (it == frozen_index_.end()) return {};
    const std::string& line = FrozenValues[it->second];
    // Only lines containing '=' are indexed, so the find always succeeds here.
    std::string v = line.substr(line.find('=') + 1);
    // Byte 1 stands for CR in stored values, so rows break as they did at the first showing.
    std::replace(v.begin(), v.end(), '\x01', '\r');
    return v;
  }
  if (Vars == nullptr) return {};
  const TParamCollectionItem* item = Vars->Find(V.Name);
  return (item != nullptr && item->Value() != nullptr) ? item->Value()->AsString() : std::string();
}

void TTpWord::Expand(TWdOpeVar& V, std::vector<std::unique_ptr<TWdGlyph>>& Out) {
  const std::string value = VarValue(V);
  V.Expanded = 0;
  for (size_t i = 0; i < value.size();) {
    // A two-byte character combines lead and trail bytes into one code, e.g. 0x88, 0x9F gives
    // 0x889F.
    const size_t n = CharLen(value, i);
    const auto b = uint8_t(value[i]);
    if (n == 1 && b == '\r') {
      Out.push_back(std::make_unique<TWdVarReturn>(this));
      ++V.Expanded;
    } else if (n == 2 || b >= 0x20) {
      auto c = std::make_unique<TWdVarChar>(this);
      c->Code = n == 2 ? uint16_t(b << 8 | uint8_t(value[i + 1])) : b;
      c->SetDecorate(V.Decorate());
      c->Wait = V.Wait;
      c->Link = V.Link;
      Out.push_back(std::move(c));
      ++V.Expanded;
    }
    i += n;
  }
}

// The list is rebuilt in one pass, so expanding many variables of a long text stays linear.
void TTpWord::ExpandVars(int32_t First, int32_t Last) {
  const int32_t n = Count();
  // Out-of-range bounds widen to the whole list, e.g. Count 10 and Last -1 give Last 9.
  if (Last < 0 || Last >= n) Last = n - 1;
  if (First < 0) First = 0;
  if (First > Last) return;
  frozen_index_.clear();
  for (size_t k = 0; k < FrozenValues.size(); ++k) {
    const size_t eq = FrozenValues[k].find('=');
    if (eq != std::string::npos) frozen_index_.emplace(UpperCase(FrozenValues[k].substr(0, eq)), k);  // first wins
  }
  std::vector<std::unique_ptr<TWdGlyph>> out;
  out.reserve(glyphs_.size());
  for (size_t i = 0; i < size_t(First); ++i) out.push_back(std::move(glyphs_[i]));
  size_t i = size_t(First);
  while (i < glyphs_.size()) {
    std::unique_ptr<TWdGlyph> g = std::move(glyphs_[i++]);
    // Index still holds the old position here, so Last is compared against the numbering from
    // before this rebuild.
    if (g->Index <= Last && g->Class() == TWdClass::Var) {
      auto& v = static_cast<TWdOpeVar&>(*g);
      // The old expansion glyphs sit right after the var glyph; skipping them drops them, and the
      // min keeps a bad count from running past the end.
      i += std::min<size_t>(size_t(std::max(v.Expanded, 0)), glyphs_.size() - i);  // the old expansion goes
      out.push_back(std::move(g));
      Expand(v, out);
    } else {
      out.push_back(std::move(g));
    }
  }
  glyphs_.clear();  // the moved-from slots and the old expansions' glyphs
  glyphs_ = std::move(out);
  // Slots before First kept their positions, so renumbering starts at First.
  Renumber(size_t(First));
}

void TTpWord::CollapseVars(int32_t First, int32_t Last) {
  const int32_t n = Count();
  if (Last < 0 || Last >= n) Last = n - 1;
  if (First < 0) First = 0;
  if (First > Last) return;
  std::vector<std::unique_ptr<TWdGlyph>> out;
  out.reserve(glyphs_.size());
  for (size_t i = 0; i < glyphs_.size();) {
    std::unique_ptr<TWdGlyph> g = std::move(glyphs_[i++]);
    if (g->Index >= First && g->Index <= Last && g->Class() == TWdClass::Var) {
      auto& v = static_cast<TWdOpeVar&>(*g);
      i += std::min<size_t>(size_t(std::max(v.Expanded, 0)), glyphs_.size() - i);
      // The variable stays in place as a bare var glyph, ready for a later ExpandVars.
      v.Expanded = 0;
    }
    out.push_back(std::move(g));
  }
  glyphs_.clear();
  glyphs_ = std::move(out);
  Renumber(size_t(First));
}

// --- copies and steps ----------------------------------------------------------------------------

void TTpWord::CopyGlyphs(const TTpWord& Source, int32_t First, int32_t Last) {
  const int32_t n = Source.Count();
  if (Last < 0 || Last >= n) Last = n - 1;
  if (First < 0) First = 0;
  TWdOpeVar* var = nullptr;  // the copied variable whose expansion is being copied
  int32_t left = 0;
  // Expansion glyphs count toward the copied variable only while the source count lasts; e.g. a
  // variable of Expanded 3 whose range ends after two of them is copied with Expanded 2. Expansion
  // glyphs at the start of the range, with no variable before them, are copied unattached.
  for (int32_t i = First; i <= Last; ++i) {
    const TWdGlyph* g = Source.Glyph(i);
    std::unique_ptr<TWdGlyph> c = g->CloneFor(this);
    const bool expansion = g->Class() == TWdClass::VarChar || g->Class() == TWdClass::VarReturn;
    if (expansion && var != nullptr && left > 0) {
      ++var->Expanded;
      --left;
    }
    if (g->Class() == TWdClass::Var) {
      var = static_cast<TWdOpeVar*>(c.get());
      left = var->Expanded;  // only the part of the expansion inside the range comes along
      var->Expanded = 0;
    } else if (!expansion) {
      var = nullptr;
    }
    Append(std::move(c));
  }
}

// Sums the reveal steps of all glyphs before Glyph.
int32_t TTpWord::StepOfGlyph(int32_t Glyph) const {
  int32_t steps = 0;
  for (int32_t i = 0; i < Glyph && i < Count(); ++i) steps += glyphs_[size_t(i)]->RevealSteps();
  return steps;
}

// Returns the first glyph whose preceding steps reach Steps, e.g. steps 1, 0, 1 with Steps 1 gives
// 1 and Steps 0 gives 0; -1 when Steps is beyond the total.
int32_t TTpWord::GlyphAtStep(int32_t Steps) const {
  int32_t steps = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    if (steps >= Steps) return i;
    steps += glyphs_[size_t(i)]->RevealSteps();
  }
  return -1;
}

void TTpWord::StartAnimations() {
  for (auto& g : glyphs_)
    if (g->Class() == TWdClass::Img) {
      auto& img = static_cast<TWdImg&>(*g);
      if (img.Image && img.Image->Animated()) img.Image->Start();
    }
}

void TTpWord::StopAnimations() {
  for (auto& g : glyphs_)
    if (g->Class() == TWdClass::Img) {
      auto& img = static_cast<TWdImg&>(*g);
      if (img.Image && img.Image->Animated()) img.Image->Stop();
    }
}

}  // namespace mira
