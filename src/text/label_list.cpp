/*
 * Single-line labels that share one font setting and are drawn onto one target surface. The list
 * measures every label at once, using a cache of character widths keyed by character code. Each
 * label renders its text into a colour surface and an 8-bit coverage surface, then blends them
 * onto the target. Setters mark every label for rendering again. Settings that change widths also
 * clear the width cache and mark labels unmeasured, so the next Render or Draw calls Measure
 * before drawing.
 */
#include "text/label_list.h"

#include <algorithm>

#include "common/cp932.h"

namespace mira {
namespace {

// Label surfaces are at most this wide; a longer text is cut there.
constexpr int32_t kMaxLabelSurfaceWidth = 4096;

// The characters of a CP932 text as 16-bit codes (double-byte ones as lead * 256 + trail).
std::vector<uint16_t> CharCodes(const std::string& text) {
  // Single bytes keep their value and double-byte characters pack lead and trail, so bytes 0x88
  // 0x9F give the code 0x889F.
  std::vector<uint16_t> codes;
  codes.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t n = CharLen(text, i);
    const auto lead = uint8_t(text[i]);
    codes.push_back(n == 2 ? uint16_t(lead << 8 | uint8_t(text[i + 1])) : lead);
    i += n;
  }
  return codes;
}

}  // namespace

// ---- TTpLabelDIB

TTpLabelDIB::TTpLabelDIB(TTpLabelList& Owner) : owner_(Owner) {}

void TTpLabelDIB::SetText(const std::string& Text) {
  // An unchanged text returns early, so its surfaces are not rendered again.
  if (Text == text_) return;
  text_ = Text;
  changed_ = true;
  measured_ = false;
}

void TTpLabelDIB::Render() {
  // Measure refreshes every label in the list, not just this one.
  if (!measured_) owner_.Measure();
  TFontPixelManager& manager = owner_.Manager();
  // Without a target the surfaces are 32-bit; Draw renders again when the target's bit count
  // differs from rendered_bits_.
  const int bits = owner_.target_ ? owner_.target_->BitCount() : 32;
  // A measured width of 5000 gives a 4096-wide surface, and the loop below stops once x reaches
  // that width.
  const int32_t w = std::min(width_, kMaxLabelSurfaceWidth);
  colour_.SetSize(w, height_, bits);
  coverage_.SetSize(w, height_, 8);
  colour_.Fill(0);
  coverage_.Fill(0);
  // The flags are cleared before the early return, so an empty label is not rendered again on
  // every Draw.
  rendered_bits_ = bits;
  changed_ = false;
  if (w <= 0 || height_ <= 0) return;
  manager.SetQuality(owner_.anti_alias_);
  const uint32_t text = uint32_t(colour_.ColorToPixel(owner_.color_));
  const uint32_t border = uint32_t(colour_.ColorToPixel(owner_.border_color_));
  const uint32_t shadow = uint32_t(colour_.ColorToPixel(owner_.shadow_color_));
  const std::vector<uint16_t> codes = CharCodes(text_);
  int32_t x = 0;
  // The loop is also bounded by char_widths_, so it never indexes past the measured widths.
  for (size_t i = 0; i < codes.size() && i < char_widths_.size() && x < w; ++i) {
    const TFontPixel& glyph = manager.GlyphFor(codes[i], owner_.font_name_, owner_.UsedHeight(), owner_.style_);
    const TRect cell{x, 0, x + char_widths_[i], height_};
    TRect ink;
    // The first and last flags tell the rasteriser which characters sit at the label's two ends.
    glyph.RenderGlyph(&colour_, &coverage_, cell, owner_.UsedBorder(), owner_.UsedShadow(), i == 0,
                      i + 1 == codes.size(), text, border, shadow, ink);
    x += char_widths_[i];
  }
}

void TTpLabelDIB::Draw(int32_t X, int32_t Y) {
  TCustomDIBX* target = owner_.target_;
  if (!target) return;
  if (changed_ || !measured_ || rendered_bits_ != target->BitCount()) Render();
  if (coverage_.Width() <= 0 || coverage_.Height() <= 0) return;
  const TRect src{0, 0, coverage_.Width(), coverage_.Height()};
  // An alpha of 300 becomes 255 and -5 becomes 0.
  const int32_t alpha = std::clamp(owner_.alpha_, 0, 255);
  // Plain text only tints the coverage with the text colour. A border or shadow needs the colour
  // surface masked by the coverage, with the alpha variant used only below full opacity.
  if (owner_.UsedBorder() == 0 && owner_.UsedShadow() == 0) {
    target->DrawCoverage(X, Y, &coverage_, src, false, false, uint32_t(target->ColorToPixel(owner_.color_)), alpha);
  } else if (alpha < 255) {
    target->DrawAlphaMask(X, Y, &colour_, src, false, false, &coverage_, alpha);
  } else {
    target->DrawMask(X, Y, &colour_, src, false, false, &coverage_);
  }
}

// ---- TTpLabelList

TTpLabelList::TTpLabelList(TFontPixelManager* Manager)
    : manager_(Manager ? Manager : &TFontPixelManager::Instance()), font_name_("ＭＳ Ｐゴシック") {}

TTpLabelList::~TTpLabelList() = default;

TTpLabelDIB& TTpLabelList::Add(const std::string& Text) {
  // Labels are held by unique_ptr, so a returned reference stays valid when other labels are
  // added, until this label is deleted or the list cleared.
  labels_.push_back(std::make_unique<TTpLabelDIB>(*this));
  labels_.back()->SetText(Text);
  return *labels_.back();
}

void TTpLabelList::Delete(size_t Index) {
  // An index past the end is ignored.
  if (Index < labels_.size()) labels_.erase(labels_.begin() + ptrdiff_t(Index));
}

void TTpLabelList::Clear() { labels_.clear(); }

// A negative border or shadow counts as 0.
int32_t TTpLabelList::UsedBorder() const { return std::clamp(border_, 0, kMaxGlyphBorder); }
int32_t TTpLabelList::UsedShadow() const { return std::clamp(shadow_, 0, kMaxGlyphShadow); }
int32_t TTpLabelList::UsedHeight() const { return ClampGlyphSize(font_height_); }

void TTpLabelList::SelectLabelFont() { manager_->SelectFont(font_name_, UsedHeight(), style_); }

int32_t TTpLabelList::CharWidth(uint16_t code) {
  auto it = widths_.find(code);
  // Cached widths last until a setting that affects widths clears the cache.
  if (it != widths_.end()) return it->second;
  SelectLabelFont();
  TAbcWidths abc;
  int32_t w = 0;
  if (manager_->Source().Abc(code, abc)) {
    // The width is the full ABC width. Overhang and twice the clamped border are then added, and
    // the result is floored at 0.
    w = abc.A + abc.B + abc.C;
  } else {  // no glyph: the place the cache gives such a character
    const int32_t size = UsedHeight();
    // With no glyph and height 13, a single-byte code gets (13+1)/2 = 7 and a double-byte code
    // gets 13.
    w = code > 0xFF ? size : (size + 1) / 2;
  }
  w = std::max(0, w + manager_->Source().Metrics().Overhang + 2 * UsedBorder());
  widths_.emplace(code, w);
  return w;
}

void TTpLabelList::Measure() {
  SelectLabelFont();
  line_height_ = manager_->Source().Metrics().Height;
  for (auto& label : labels_) {
    TTpLabelDIB& l = *label;
    const std::vector<uint16_t> codes = CharCodes(l.text_);
    l.char_widths_.clear();
    int64_t width = 0;
    for (uint16_t code : codes) {
      l.char_widths_.push_back(CharWidth(code));
      width += l.char_widths_.back();
    }
    // A last character that reaches past its advance keeps its overhang inside the label.
    if (!codes.empty()) {
      TAbcWidths abc;
      SelectLabelFont();
      // A negative C means the glyph reaches past its advance. With C = -2, the last width and the
      // label width both grow by 2.
      if (manager_->Source().Abc(codes.back(), abc) && abc.C < 0) {
        l.char_widths_.back() -= abc.C;
        width -= abc.C;
      }
    }
    // Widths are summed in 64 bits and capped at INT32_MAX.
    l.width_ = int32_t(std::min<int64_t>(width, INT32_MAX));
    // The border is added above and below the font's cell height.
    l.height_ = line_height_ + 2 * UsedBorder();
    l.measured_ = true;
  }
}

void TTpLabelList::SettingsChanged(bool remeasure, bool font_changed) {
  // The stored metrics describe the font they were saved with; a new font has its own.
  if (font_changed) metrics_stored_ = false;
  // Clearing the widths is needed because border, height, name and style all feed CharWidth.
  if (remeasure) widths_.clear();
  for (auto& label : labels_) {
    label->changed_ = true;
    if (remeasure) label->measured_ = false;
  }
}

void TTpLabelList::SetAntiAlias(int32_t v) {
  // Anti-aliasing, colours and shadow change only the rendering, not the widths, so they keep the
  // measurements.
  if (v != anti_alias_) anti_alias_ = v, SettingsChanged(false, false);
}
void TTpLabelList::SetBorder(int32_t v) {
  // Widths include twice the border, so a border change remeasures without counting as a font
  // change.
  if (v != border_) border_ = v, SettingsChanged(true, false);
}
// Alpha is applied only in Draw, so it marks nothing for rendering again.
void TTpLabelList::SetAlpha(int32_t v) { alpha_ = v; }
void TTpLabelList::SetFontHeight(int32_t v) {
  if (v != font_height_) font_height_ = v, SettingsChanged(true, true);
}
void TTpLabelList::SetFontName(const std::string& v) {
  if (v != font_name_) font_name_ = v, SettingsChanged(true, true);
}
void TTpLabelList::SetColor(int32_t v) {
  if (v != color_) color_ = v, SettingsChanged(false, false);
}
void TTpLabelList::SetBorderColor(int32_t v) {
  if (v != border_color_) border_color_ = v, SettingsChanged(false, false);
}
void TTpLabelList::SetStyle(uint8_t v) {
  if (v != style_) style_ = v, SettingsChanged(true, true);
}
void TTpLabelList::SetShadow(int32_t v) {
  if (v != shadow_) shadow_ = v, SettingsChanged(false, false);
}
void TTpLabelList::SetShadowColor(int32_t v) {
  if (v != shadow_color_) shadow_color_ = v, SettingsChanged(false, false);
}

// A target with a different bit count makes the next Draw render again.
void TTpLabelList::SetTarget(TCustomDIBX* Target) { target_ = Target; }

}  // namespace mira
