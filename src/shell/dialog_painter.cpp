/*
 * Draws the settings dialog onto a 32-bit surface in the dialog_colours palette. Text goes through
 * Run, which turns CP932 into UTF-8 and then into characters, fetches each glyph from the font
 * face, scales its levels into the 8-bit coverage_ surface and blends that onto surface_. The
 * bevels, check box, slider and buttons are built from one-pixel FillRect bands over Raised and
 * Sunken. When the font could not be opened, Ok() is false and Run neither draws nor measures
 * anything.
 */
#include "shell/dialog_painter.h"

#include <algorithm>
#include <cstring>

#include "common/cp932.h"
#include "platform/font_face.h"

namespace mira {

namespace {

using namespace dialog_colours;

// The face and size of dialog text: the proportional gothic face at a 14-pixel cell.
const char* const kDialogFace = "MS PGothic";
// Also the line height LineHeight reports when no font opened.
constexpr int32_t kDialogFontHeight = 14;
// Glyphs are asked for at this many levels and scaled to 0..255 in Run: level 32 becomes 32 * 255
// / 64 = 127.
constexpr int32_t kMaxLevel = 64;
constexpr uint32_t kGreyText = 0x808080;

// The characters of UTF-8 text; a malformed byte stands for itself.
std::u32string Characters(const std::string& utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    auto b = uint8_t(utf8[i]);
    // The lead byte gives the count of continuation bytes; a sequence that would reach past the
    // end is kept as its raw lead byte.
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || i + size_t(extra) >= utf8.size()) {
      out.push_back(b);
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // E3 81 82 gives 3, then 0xC1, then 0x3042.
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) c = (c << 6) | (uint8_t(utf8[i + size_t(k)]) & 0x3F);
    out.push_back(c);
    i += size_t(extra) + 1;
  }
  return out;
}

}  // namespace

// The surface is sized before the font is opened, so Surface() is usable even when Ok() is false;
// Open fills `why` on failure.
TDialogPainter::TDialogPainter(int32_t width, int32_t height, std::string& why) {
  surface_.SetSize(width, height, 32);
  font_ = platform::FontFace::Open(kDialogFace, kDialogFontHeight, 0, why);
}

TDialogPainter::~TDialogPainter() = default;

int32_t TDialogPainter::LineHeight() const { return font_ ? font_->Metrics().height : kDialogFontHeight; }

// Measures with draw off, so the surface is untouched.
int32_t TDialogPainter::TextWidth(const std::string& text) { return Run(0, 0, text, 0, false); }

void TDialogPainter::Text(int32_t x, int32_t y, const std::string& text, bool enabled) {
  if (enabled) {
    Run(x, y, text, kText, true);
  } else {
    // The light copy goes down first, one pixel right and down, so the grey text lies over it.
    Run(x + 1, y + 1, text, kLight, true);
    Run(x, y, text, kGreyText, true);
  }
}

void TDialogPainter::TextIn(int32_t x, int32_t y, const std::string& text, uint32_t colour) {
  Run(x, y, text, colour, true);
}

int32_t TDialogPainter::Run(int32_t x, int32_t y, const std::string& text, uint32_t colour, bool draw) {
  if (!font_) return 0;
  const platform::FontMetrics& m = font_->Metrics();
  std::u32string chars = Characters(Cp932ToUtf8(text));
  int32_t pen = x;
  platform::GlyphBitmap g;
  for (size_t i = 0; i < chars.size(); ++i) {
    bool underlined = false;
    // A "&" as the last character has nothing after it and is drawn as itself.
    if (chars[i] == U'&' && i + 1 < chars.size()) {
      ++i;  // "&&" is one "&"; "&X" underlines X
      underlined = chars[i] != U'&';
    }
    if (!font_->Glyph(chars[i], kMaxLevel, g)) {
      // With the 14-pixel height this advances 7 pixels.
      pen += m.height / 2;  // a character the face lacks keeps its place
      continue;
    }
    if (draw && g.width > 0 && g.height > 0) {
      // coverage_ is resized for every glyph, holding only the current one.
      coverage_.SetSize(g.width, g.height, 8);
      for (int32_t row = 0; row < g.height; ++row) {
        uint8_t* out = coverage_.Lock(0, row);
        const uint8_t* in = g.levels.data() + size_t(row) * size_t(g.width);
        for (int32_t col = 0; col < g.width; ++col) out[col] = uint8_t(std::min<int32_t>(in[col], kMaxLevel) * 255 / kMaxLevel);
      }
      coverage_.Unlock();
      // The glyph's origin sits on the baseline, ascent pixels below the text's top.
      surface_.DrawCoverage(pen + g.origin_x, y + m.ascent - g.origin_y, &coverage_, Rect(0, 0, g.width, g.height),
                            false, false, colour, 255);
    }
    if (draw && underlined) {
      // The underline spans the glyph's advance, starting underline_position above the baseline.
      int32_t top = y + m.ascent - m.underline_position;
      surface_.FillRect(Rect(pen, top, pen + g.advance, top + m.underline_thickness), colour);
    }
    pen += g.advance;
  }
  return pen - x;
}

void TDialogPainter::Background() { surface_.Fill(kFace); }

void TDialogPainter::Sunken(const TRect& r) {
  // The top and left bands stop short so that the light bottom and right bands own the corners.
  surface_.FillRect(Rect(r.Left, r.Top, r.Right - 1, r.Top + 1), kShadow);
  surface_.FillRect(Rect(r.Left, r.Top, r.Left + 1, r.Bottom - 1), kShadow);
  surface_.FillRect(Rect(r.Left + 1, r.Top + 1, r.Right - 2, r.Top + 2), kDark);
  surface_.FillRect(Rect(r.Left + 1, r.Top + 1, r.Left + 2, r.Bottom - 2), kDark);
  surface_.FillRect(Rect(r.Left, r.Bottom - 1, r.Right, r.Bottom), kLight);
  surface_.FillRect(Rect(r.Right - 1, r.Top, r.Right, r.Bottom), kLight);
  surface_.FillRect(Rect(r.Left + 1, r.Bottom - 2, r.Right - 1, r.Bottom - 1), kFace);
  surface_.FillRect(Rect(r.Right - 2, r.Top + 1, r.Right - 1, r.Bottom - 1), kFace);
}

void TDialogPainter::Raised(const TRect& r, bool is_default) {
  TRect b = r;
  // The default button's black frame takes the outer pixel, and the bevel moves one pixel inward.
  if (is_default) {
    surface_.FrameRect(b, 1, kText);
    b = Rect(b.Left + 1, b.Top + 1, b.Right - 1, b.Bottom - 1);
  }
  surface_.FillRect(b, kFace);
  surface_.FillRect(Rect(b.Left, b.Top, b.Right - 1, b.Top + 1), kLight);
  surface_.FillRect(Rect(b.Left, b.Top, b.Left + 1, b.Bottom - 1), kLight);
  surface_.FillRect(Rect(b.Left, b.Bottom - 1, b.Right, b.Bottom), kDark);
  surface_.FillRect(Rect(b.Right - 1, b.Top, b.Right, b.Bottom), kDark);
  surface_.FillRect(Rect(b.Left + 1, b.Bottom - 2, b.Right - 1, b.Bottom - 1), kShadow);
  surface_.FillRect(Rect(b.Right - 2, b.Top + 1, b.Right - 1, b.Bottom - 1), kShadow);
}

void TDialogPainter::CheckBox(int32_t x, int32_t y, bool checked, bool pressed, bool enabled) {
  Sunken(Rect(x, y, x + 13, y + 13));
  // The 9 x 9 interior inside the two-pixel bevel.
  surface_.FillRect(Rect(x + 2, y + 2, x + 11, y + 11), pressed || !enabled ? kFace : kWindow);
  if (checked) Tick(x + 3, y + 3, enabled ? kText : kShadow);
}

void TDialogPainter::Tick(int32_t x, int32_t y, uint32_t colour) {
  // Three pixels high, down from the left for three columns, then up to the right.
  static const int8_t kTop[7] = {2, 3, 4, 3, 2, 1, 0};
  // kTop gives the top of each column's three-pixel run.
  for (int32_t i = 0; i < 7; ++i) surface_.FillRect(Rect(x + i, y + kTop[i], x + 1 + i, y + kTop[i] + 3), colour);
}

void TDialogPainter::Separator(int32_t left, int32_t right, int32_t y) {
  surface_.FillRect(Rect(left, y, right, y + 1), kShadow);
  surface_.FillRect(Rect(left, y + 1, right, y + 2), kLight);
}

// Positions spread evenly between 10-pixel margins. For a 120-wide r, count 5 and index 2: 10 + 2
// * 100 / 4 = 60. With fewer than two positions, every index sits at the left margin.
int32_t TDialogPainter::TrackX(const TRect& r, int32_t count, int32_t index) {
  int32_t left = r.Left + 10, right = r.Right - 10;
  if (count < 2) return left;
  return left + index * (right - left) / (count - 1);
}

void TDialogPainter::TrackBar(const TRect& r, int32_t count, int32_t index, bool enabled) {
  Sunken(Rect(r.Left + 4, r.Top + 8, r.Right - 4, r.Top + 12));
  uint32_t tick = enabled ? kText : kShadow;
  for (int32_t i = 0; i < count; ++i) {
    int32_t tx = TrackX(r, count, i);
    surface_.FillRect(Rect(tx, r.Top + 24, tx + 1, r.Top + 28), tick);
  }
  // The thumb: a raised block pointing down at the ticks.
  int32_t cx = TrackX(r, count, index), left = cx - 5, top = r.Top + 1;
  Raised(Rect(left, top, left + 11, top + 16), false);
  surface_.FillRect(Rect(left + 1, top + 14, left + 10, top + 15), kFace);  // the block opens into the point
  surface_.FillRect(Rect(left + 9, top + 14, left + 10, top + 15), kShadow);
  surface_.FillRect(Rect(left + 10, top + 14, left + 11, top + 15), kDark);
  for (int32_t k = 0; k < 5; ++k) {
    // Each row of the point is one pixel narrower on each side: k = 0 spans 1..10, k = 4 spans
    // 5..6.
    int32_t y = top + 15 + k, from = left + k + 1, to = left + 10 - k;
    if (to <= from) break;
    surface_.FillRect(Rect(from, y, to, y + 1), kFace);
    surface_.FillRect(Rect(from - 1, y, from, y + 1), kLight);
    surface_.FillRect(Rect(to - 1, y, to, y + 1), kShadow);
    surface_.FillRect(Rect(to, y, to + 1, y + 1), kDark);
  }
  if (!enabled) {
    // A disabled thumb is hatched: every other pixel of its face shows the light colour.
    for (int32_t y = top + 2; y < top + 14; ++y)
      for (int32_t x = left + 2 + (y & 1); x < left + 9; x += 2) surface_.FillRect(Rect(x, y, x + 1, y + 1), kLight);
  }
}

void TDialogPainter::Button(const TRect& r, const std::string& caption, bool is_default, bool pressed, bool focused) {
  if (pressed) {
    surface_.FrameRect(r, 1, kText);
    surface_.FillRect(Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1), kFace);
    surface_.FrameRect(Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1), 1, kShadow);
  } else {
    Raised(r, is_default);
  }
  // A pressed button's caption moves one pixel right and down.
  int32_t shift = pressed ? 1 : 0;
  // Centred by measured width: a 75-wide button with 30-wide text starts at r.Left + 22.
  int32_t x = r.Left + (r.Width() - TextWidth(caption)) / 2 + shift;
  int32_t y = r.Top + (r.Height() - LineHeight()) / 2 + shift;
  Text(x, y, caption, true);
  if (focused) FocusFrame(Rect(r.Left + 4, r.Top + 4, r.Right - 4, r.Bottom - 4));
}

void TDialogPainter::FocusFrame(const TRect& r) {
  auto dot = [this](int32_t x, int32_t y) {
    // Only pixels where x + y is even are set, which gives the alternating dots.
    if (((x + y) & 1) == 0) surface_.FillRect(Rect(x, y, x + 1, y + 1), kText);
  };
  for (int32_t x = r.Left; x < r.Right; ++x) {
    dot(x, r.Top);
    dot(x, r.Bottom - 1);
  }
  for (int32_t y = r.Top; y < r.Bottom; ++y) {
    dot(r.Left, y);
    dot(r.Right - 1, y);
  }
}

}  // namespace mira
