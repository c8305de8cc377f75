/*
 * Lays out an entry's CP932 text into rows of measured character boxes and draws them. Layout must
 * run before any query or draw: it records each character's byte offset, x within its row and
 * advance, and each row's box range and byte range. PointOf and PosAt map between byte offsets and
 * row and x through those boxes, and ScrollTo moves top_row or scroll_x to keep the caret in view.
 * Draw fills the background, renders each visible row through DrawRow into an 8-bit coverage
 * strip, adds the caret, then the scroll bar in wrapped mode.
 */
#include "components/text_entry_view.h"

#include <algorithm>
#include <unordered_map>

#include "common/cp932.h"
#include "scene/mira_control.h"
#include "text/font_pixel.h"

namespace mira {

namespace {

TFontPixelManager* g_glyphs = nullptr;
// Glyphs come from the manager set by SetGlyphs, else from the process instance.
TFontPixelManager& Glyphs() { return g_glyphs ? *g_glyphs : TFontPixelManager::Instance(); }

// The selection as the classic desktop shows it: white on navy.
constexpr int32_t kHighlight = 0x800000, kHighlightText = 0xFFFFFF;
constexpr int32_t kBarTrack = 0xE0E0E0, kBarThumb = 0xC0C0C0, kBarEdge = 0x808080;

size_t UnitLen(const std::string& s, size_t i) {
  if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') return 2;
  return CharLen(s, i);
}

uint16_t CodeAt(const std::string& s, size_t i, size_t len) {
  // A double-byte character's code is its lead byte high and trail byte low; a single byte is its
  // own code.
  return len == 2 ? uint16_t(uint8_t(s[i]) << 8 | uint8_t(s[i + 1])) : uint8_t(s[i]);
}

const std::string& Face(const TEntryLook& look) {
  static const std::string fallback = "ＭＳ ゴシック";
  // An empty face falls back to a fixed face name.
  return look.face.empty() ? fallback : look.face;
}

}  // namespace

int32_t ResolveSysColor(int32_t color) {
  // Colours without the high marker lose their top byte; marked ones are mapped by their low byte.
  if ((uint32_t(color) & 0xFF000000u) != 0x80000000u) return color & 0xFFFFFF;
  switch (color & 0xFF) {
    case 5: return 0xFFFFFF;                    // window
    case 13: return kHighlight;                 // highlight
    case 14: return kHighlightText;             // highlighted text
    case 4: case 15: return 0xC0C0C0;           // menu, button face
    case 16: return 0x808080;                   // button shadow
    default: return 0;                          // the text colours
  }
}

void TTextEntryView::SetGlyphs(TFontPixelManager* glyphs) { g_glyphs = glyphs; }

void TTextEntryView::Layout(const std::string& text, const TEntryLook& look, int32_t width, int32_t height,
                            int32_t zoom, bool wrap) {
  text_ = text;
  wrap_ = wrap;
  // Alignment applies only to wrapped text; a single line is always left aligned.
  halign_ = wrap ? look.halign : 0;
  row_h_ = std::max(1, look.size);
  // Margin and scroll bar width scale with the zoom percent, e.g. zoom 200 doubles both; the
  // margin never drops below 1 pixel.
  margin_ = std::max(1, kMargin * zoom / 100);
  bar_w_ = wrap ? kScrollBar * zoom / 100 : 0;
  text_w_ = std::max(0, width - 2 * margin_ - bar_w_);
  height_ = std::max(0, height);
  boxes_.clear();
  rows_.clear();
  TFontPixelManager& glyphs = Glyphs();
  glyphs.SetQuality(3);
  std::unordered_map<uint16_t, int32_t> advances;
  // A row holds its first and past-last box index and the byte range it covers.
  TRow cur{0, 0, 0, 0};
  int32_t x = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t len = UnitLen(text, i);
    if (text[i] == '\r' || text[i] == '\n') {
      // A break ends the row at its byte and the next row starts after it, so the break itself
      // gets no box.
      cur.end = boxes_.size(), cur.stop = i;
      rows_.push_back(cur);
      cur = TRow{boxes_.size(), 0, i + len, 0};
      x = 0;
      i += len;
      continue;
    }
    // Each character is measured once a layout: a long text repeats its characters.
    const uint16_t code = CodeAt(text, i, len);
    auto known = advances.find(code);
    if (known == advances.end()) {
      const TFontPixel& g = glyphs.GlyphFor(code, Face(look), look.size, look.style);
      // Each advance is at least 1, so every character takes space.
      known = advances.emplace(code, std::max(1, g.Width + g.LeftOffset + g.RightExtra)).first;
    }
    const int32_t adv = known->second;
    // x > 0 lets a row keep at least one character, even one wider than the text area.
    if (wrap && x > 0 && int64_t(x) + adv > text_w_) {
      // Break after the row's last blank when it has one, else before this character.
      size_t split = boxes_.size();
      // The row breaks after the blank, which stays on the earlier row; a blank in the row's first
      // box is not used.
      for (size_t k = boxes_.size(); k > cur.first + 1; --k)
        if (text[boxes_[k - 1].pos] == ' ') {
          split = k;
          break;
        }
      const size_t stop = split < boxes_.size() ? boxes_[split].pos : i;
      rows_.push_back(TRow{cur.first, split, cur.start, stop});
      // The carried boxes are shifted so the new row starts at x 0, e.g. boxes at 120 and 130 with
      // shift 120 become 0 and 10.
      const int32_t shift = split < boxes_.size() ? boxes_[split].x : x;
      for (size_t k = split; k < boxes_.size(); ++k) boxes_[k].x -= shift;
      x -= shift;
      cur = TRow{split, 0, stop, 0};
    }
    boxes_.push_back(TBox{i, len, x, adv});
    // Clamp32 keeps a very long single line from overflowing x.
    x = Clamp32(int64_t(x) + adv);
    i += len;
  }
  // The last row is always pushed, so rows_ is never empty after Layout; empty text gives one row
  // without boxes.
  cur.end = boxes_.size(), cur.stop = text.size();
  rows_.push_back(cur);
}

// At least one row counts as visible, even when the height is less than a row.
int32_t TTextEntryView::VisibleRows() const { return std::max(1, height_ / std::max(1, row_h_)); }

int32_t TTextEntryView::RowWidth(int32_t row) const {
  const TRow& r = rows_[size_t(row)];
  return r.end > r.first ? boxes_[r.end - 1].x + boxes_[r.end - 1].w : 0;
}

int32_t TTextEntryView::RowIndent(int32_t row) const {
  const int32_t spare = std::max(0, text_w_ - RowWidth(row));
  // halign 1 pushes the row right and 2 centres it, e.g. 40 spare pixels give an indent of 40 or
  // 20.
  return halign_ == 1 ? spare : halign_ == 2 ? spare / 2 : 0;
}

void TTextEntryView::PointOf(size_t pos, int32_t& row, int32_t& x) const {
  row = 0;
  // The row is the last one starting at or before pos; x is that of the first box at or after pos,
  // or the row's width past its last box.
  for (size_t r = 1; r < rows_.size() && rows_[r].start <= pos; ++r) row = int32_t(r);
  const TRow& rr = rows_[size_t(row)];
  for (size_t k = rr.first; k < rr.end; ++k)
    if (boxes_[k].pos >= pos) {
      x = boxes_[k].x;
      return;
    }
  x = RowWidth(row);
}

size_t TTextEntryView::PosAt(int32_t row, int32_t x) const {
  row = std::clamp(row, 0, RowCount() - 1);
  const TRow& r = rows_[size_t(row)];
  for (size_t k = r.first; k < r.end; ++k)
    if (x < boxes_[k].x + boxes_[k].w / 2) return boxes_[k].pos;
  return r.stop;
}

void TTextEntryView::ScrollTo(size_t caret) {
  int32_t row = 0, x = 0;
  PointOf(caret, row, x);
  if (wrap_) {
    const int32_t vis = VisibleRows();
    // Wrapped mode scrolls by whole rows, bringing the caret's row just into view and never past
    // the last full page.
    if (row < top_row) top_row = row;
    if (row >= top_row + vis) top_row = row - vis + 1;
    top_row = std::clamp(top_row, 0, std::max(0, RowCount() - vis));
    scroll_x = 0;
    return;
  }
  top_row = 0;
  // Single-line mode scrolls only when the row is at least as wide as the text area, keeping the
  // caret's x within text_w_.
  if (RowWidth(0) < text_w_) {
    scroll_x = 0;
    return;
  }
  if (x < scroll_x) scroll_x = x;
  if (x > scroll_x + text_w_ - 1) scroll_x = x - text_w_ + 1;
  scroll_x = std::clamp(scroll_x, 0, std::max(0, RowWidth(0) - text_w_ + 1));
}

TRect TTextEntryView::ScrollBarRect(const TRect& area) const {
  if (!wrap_ || bar_w_ <= 0) return {};
  // The bar is the rightmost bar_w_ pixels of the area, or the whole area when that is narrower.
  return Rect(std::max(area.Left, area.Right - bar_w_), area.Top, area.Right, area.Bottom);
}

void TTextEntryView::Draw(TCustomDIBX& target, const TRect& area, const TRect& clip, const TEntryLook& look,
                          const TDrawState& st) {
  // Only what the picture holds is drawn: an entry may be far larger than the picture.
  const TRect c = Intersect(Intersect(area, clip), Rect(0, 0, target.Width(), target.Height()));
  if (c.Empty() || rows_.empty()) return;
  const TRect saved = target.ClipRect;
  target.SetClipRect(c);
  target.FillRect(area, uint32_t(target.ColorToPixel(ResolveSysColor(look.color))));
  const TRect text_area = Rect(area.Left + margin_, area.Top, Clamp32(int64_t(area.Left) + margin_ + text_w_), area.Bottom);
  const TRect text_clip = Intersect(c, text_area);
  if (!text_clip.Empty()) {
    target.SetClipRect(text_clip);
    // Wrapped mode draws from top_row until rows leave the area; single-line mode draws only row
    // 0.
    for (int32_t r = wrap_ ? top_row : 0; r < RowCount(); ++r) {
      const int64_t y = int64_t(area.Top) + int64_t(r - (wrap_ ? top_row : 0)) * row_h_;
      if (y >= area.Bottom) break;
      DrawRow(target, text_area, text_clip, r, int32_t(y), look, st);
      if (!wrap_) break;
    }
    if (st.caret_shown) {
      int32_t row = 0, x = 0;
      PointOf(st.caret, row, x);
      // The caret is one pixel wide and one row high, in the font colour.
      const int64_t cy = int64_t(area.Top) + int64_t(row - top_row) * row_h_;
      const int64_t cx = int64_t(text_area.Left) + RowIndent(row) + x - scroll_x;
      target.FillRect(Rect(Clamp32(cx), Clamp32(cy), Clamp32(cx + 1), Clamp32(cy + row_h_)),
                      uint32_t(target.ColorToPixel(ResolveSysColor(look.font_color))));
    }
  }
  if (wrap_) {
    target.SetClipRect(c);
    DrawScrollBar(target, area);
  }
  target.ClipRect = saved;
}

// The row's characters are rendered into a strip of coverage as wide as the part of the text
// area being drawn (never wider than the picture), then blended in the font colour.
void TTextEntryView::DrawRow(TCustomDIBX& target, const TRect& text_area, const TRect& strip, int32_t row, int32_t y,
                             const TEntryLook& look, const TDrawState& st) {
  const TRow& r = rows_[size_t(row)];
  const int32_t w = strip.Width();
  if (w <= 0 || r.end <= r.first) return;
  // The strip is resized only when its width, height or depth differ, so it is reused across rows.
  if (coverage_.Width() != w || coverage_.Height() != row_h_ || coverage_.BitCount() != 8) coverage_.SetSize(w, row_h_, 8);
  coverage_.Fill(0);
  TFontPixelManager& glyphs = Glyphs();
  glyphs.SetQuality(3);
  // Where the row's text starts, in strip coordinates.
  const int64_t origin = int64_t(text_area.Left) - strip.Left + RowIndent(row) - scroll_x;
  int32_t sel_l = INT32_MAX, sel_r = INT32_MIN, comp_l = INT32_MAX, comp_r = INT32_MIN;
  for (size_t k = r.first; k < r.end; ++k) {
    const TBox& b = boxes_[k];
    const int64_t x = origin + b.x;
    // Boxes wholly outside the strip are skipped and add nothing to the selection or composition
    // spans.
    if (x + b.w <= 0 || x >= w) continue;
    const TFontPixel& g = glyphs.GlyphFor(CodeAt(text_, b.pos, b.len), Face(look), look.size, look.style);
    TRect ink{};
    g.RenderGlyph(nullptr, &coverage_, BoundsRect(int32_t(x), 0, b.w, row_h_), 0, 0, k == r.first, k + 1 == r.end, 0,
                  0, 0, ink);
    // The spans are clipped to the strip and grow from the leftmost to the rightmost drawn box in
    // range.
    const int32_t l = int32_t(std::max<int64_t>(x, 0)), rr = int32_t(std::min<int64_t>(x + b.w, w));
    if (b.pos >= st.sel_start && b.pos < st.sel_end) sel_l = std::min(sel_l, l), sel_r = std::max(sel_r, rr);
    if (b.pos >= st.comp_start && b.pos < st.comp_end) comp_l = std::min(comp_l, l), comp_r = std::max(comp_r, rr);
  }
  const uint32_t ink = uint32_t(target.ColorToPixel(ResolveSysColor(look.font_color)));
  // All text is blended in the font colour first; the selected span is then filled and its
  // coverage drawn again in the highlight text colour on top.
  target.DrawCoverage(strip.Left, y, &coverage_, Rect(0, 0, w, row_h_), false, false, ink, 255);
  if (sel_l < sel_r) {
    target.FillRect(Rect(strip.Left + sel_l, y, strip.Left + sel_r, Clamp32(int64_t(y) + row_h_)),
                    uint32_t(target.ColorToPixel(kHighlight)));
    target.DrawCoverage(strip.Left + sel_l, y, &coverage_, Rect(sel_l, 0, sel_r, row_h_), false, false,
                        uint32_t(target.ColorToPixel(kHighlightText)), 255);
  }
  // The text being composed is underlined, as input methods show it.
  if (comp_l < comp_r) {
    const int32_t bottom = Clamp32(int64_t(y) + row_h_);
    // The underline is one pixel on the row's bottom line, in the font colour.
    target.FillRect(Rect(strip.Left + comp_l, bottom - 1, strip.Left + comp_r, bottom), ink);
  }
}

void TTextEntryView::DrawScrollBar(TCustomDIBX& target, const TRect& area) {
  const TRect bar = ScrollBarRect(area);
  if (bar.Empty()) return;
  target.FillRect(bar, uint32_t(target.ColorToPixel(kBarTrack)));
  const int32_t vis = VisibleRows(), rows = RowCount();
  // No thumb is drawn when every row fits.
  if (rows <= vis || bar.Height() <= 0) return;
  const int64_t h = bar.Height();
  // The thumb's height follows the visible share with 8 pixels at least, and its top follows
  // top_row, e.g. bar 100 high with 5 of 20 rows visible gives a thumb of 25 and top_row 15 puts
  // it at 75.
  const int64_t thumb_h = std::max<int64_t>(8, h * vis / rows);
  const int64_t top = bar.Top + (h - thumb_h) * top_row / std::max(1, rows - vis);
  const TRect thumb = Rect(bar.Left, Clamp32(top), bar.Right, Clamp32(top + thumb_h));
  target.FillRect(thumb, uint32_t(target.ColorToPixel(kBarEdge)));
  // Filling the inner rectangle over the edge colour leaves a one-pixel frame.
  target.FillRect(Rect(thumb.Left + 1, thumb.Top + 1, thumb.Right - 1, thumb.Bottom - 1),
                  uint32_t(target.ColorToPixel(kBarThumb)));
}

}  // namespace mira
