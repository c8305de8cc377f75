// Where the characters of an entry control stand and how the control looks: the text (with the
// text being composed by the input method shown inline at the caret) laid out in rows of glyphs
// from the glyph cache, a memo's rows wrapped at its width, and the picture of the control drawn
// over the presented game picture (background, text, selection, composition underline, caret,
// a memo's scroll bar). All sizes are in picture pixels, already multiplied by the view's zoom.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/dibx.h"
#include "graphics/rect.h"

namespace mira {

class TFontPixelManager;

// Windows colours of the entries: values with the high byte 0x80 name system colours.
constexpr int32_t kClWindow = int32_t(0x80000005u), kClWindowText = int32_t(0x80000008u);
int32_t ResolveSysColor(int32_t color);

struct TEntryLook {
  std::string face;
  int32_t size = 12;  // glyph cell height in picture pixels
  uint8_t style = 0;
  int32_t font_color = 0;  // Windows colours
  int32_t color = 0xFFFFFF;
  int32_t halign = 0;  // memo: 0 left, 1 right, 2 centre
};

class TTextEntryView {
 public:
  static constexpr int32_t kMargin = 1;      // between the edge and the text, unzoomed
  static constexpr int32_t kScrollBar = 16;  // a memo's scroll bar, unzoomed

  // The glyph cache entries measure and draw with (the process's by default; tests give their
  // own).
  static void SetGlyphs(TFontPixelManager* glyphs);

  // Lays out `text` (display text: the entry's text with the composition inserted) for an area
  // of width x height at zoom percent; wrap: a memo's rows break at the width.
  void Layout(const std::string& text, const TEntryLook& look, int32_t width, int32_t height, int32_t zoom, bool wrap);

  int32_t RowHeight() const { return row_h_; }
  int32_t RowCount() const { return int32_t(rows_.size()); }
  int32_t VisibleRows() const;
  int32_t TextLeft() const { return margin_; }
  int32_t TextWidth() const { return text_w_; }  // the width rows are laid out in
  // The row and the x (from the row's text start) of display position pos.
  void PointOf(size_t pos, int32_t& row, int32_t& x) const;
  // The display position nearest to x (from the row's text start) on row.
  size_t PosAt(int32_t row, int32_t x) const;
  int32_t RowWidth(int32_t row) const;
  // Where a row's text starts inside the text width (its alignment).
  int32_t RowIndent(int32_t row) const;

  // Scrolling: the first row shown (memo) and the pixels scrolled to the left (single line),
  // moved so that the caret is in view.
  int32_t top_row = 0, scroll_x = 0;
  void ScrollTo(size_t caret);
  bool HasScrollBar() const { return wrap_; }
  TRect ScrollBarRect(const TRect& area) const;

  struct TDrawState {
    size_t sel_start = 0, sel_end = 0;      // display positions
    size_t comp_start = 0, comp_end = 0;    // the composition, display positions
    size_t caret = 0;                       // display position
    bool caret_shown = false;
  };
  // Draws the control's picture at `area` of `target`, within `clip`.
  void Draw(TCustomDIBX& target, const TRect& area, const TRect& clip, const TEntryLook& look,
            const TDrawState& st);

 private:
  struct TBox {
    size_t pos, len;
    int32_t x, w;
  };
  struct TRow {
    size_t first, end;      // boxes
    size_t start, stop;     // display positions of the row's first character and of its end
  };
  void DrawRow(TCustomDIBX& target, const TRect& text_area, const TRect& strip, int32_t row, int32_t y,
               const TEntryLook& look, const TDrawState& st);
  void DrawScrollBar(TCustomDIBX& target, const TRect& area);

  std::string text_;
  std::vector<TBox> boxes_;
  std::vector<TRow> rows_;
  int32_t row_h_ = 12, margin_ = 1, text_w_ = 0, height_ = 0, bar_w_ = 0;
  int32_t halign_ = 0;
  bool wrap_ = false;
  TDIBX coverage_;
};

}  // namespace mira
