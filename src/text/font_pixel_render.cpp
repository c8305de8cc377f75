// Writing a cached glyph into a colour surface and an 8-bit coverage surface: plain, outlined by
// dilation, with a shadow, and with underline and strike-out bars that join along a run.
#include <algorithm>
#include <bit>
#include <cmath>

#include "common/error.h"
#include "text/font_pixel.h"

namespace mira {
namespace {

TRect Union(const TRect& a, const TRect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
               std::max(a.Bottom, b.Bottom)};
}

// The coverage surface: 8 bits a pixel, writes outside it dropped.
class CoveragePlane {
 public:
  explicit CoveragePlane(TCustomDIBX* s) : s_(s), w_(s->Width()), h_(s->Height()) {
    base_ = s_->Lock(0, 0);
    pitch_ = s_->Pitch();
    if (!base_) w_ = h_ = 0;
  }
  ~CoveragePlane() { s_->Unlock(); }
  CoveragePlane(const CoveragePlane&) = delete;
  CoveragePlane& operator=(const CoveragePlane&) = delete;
  bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
  uint8_t& At(int32_t x, int32_t y) { return base_[ptrdiff_t(y) * pitch_ + x]; }
  TRect Bounds() const { return TRect{0, 0, w_, h_}; }

 private:
  TCustomDIBX* s_;
  int32_t w_, h_;
  uint8_t* base_ = nullptr;
  ptrdiff_t pitch_ = 0;
};

// The colour surface in its native format; channels found from its masks. Writes outside it are
// dropped; without a surface every operation does nothing.
class ColourPlane {
 public:
  explicit ColourPlane(TCustomDIBX* s) : s_(s) {
    if (!s_) return;
    w_ = s_->Width();
    h_ = s_->Height();
    bits_ = s_->BitCount();
    if (bits_ == 32 || bits_ == 16 || bits_ == 15) {
      base_ = s_->Lock(0, 0);
      pitch_ = s_->Pitch();
      if (!base_) w_ = h_ = 0;
    } else if (bits_ != 24) {
      w_ = h_ = 0;  // 8-bit and smaller surfaces hold no colours
    }
    const uint32_t masks[3] = {s_->RMask(), s_->GMask(), s_->BMask()};
    for (int i = 0; i < 3; ++i) {
      const uint32_t m = bits_ == 24 ? (0xFFu << (16 - 8 * i)) : masks[i];
      shift_[i] = m ? std::countr_zero(m) : 0;
      max_[i] = m >> shift_[i];
    }
  }
  ~ColourPlane() {
    if (base_) s_->Unlock();
  }
  ColourPlane(const ColourPlane&) = delete;
  ColourPlane& operator=(const ColourPlane&) = delete;

  bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
  TRect Bounds() const { return TRect{0, 0, w_, h_}; }

  uint32_t Get(int32_t x, int32_t y) const {
    if (bits_ == 32) return reinterpret_cast<const uint32_t*>(base_ + ptrdiff_t(y) * pitch_)[x];
    if (base_) return reinterpret_cast<const uint16_t*>(base_ + ptrdiff_t(y) * pitch_)[x];
    return s_->GetPixel(x, y);
  }
  void Set(int32_t x, int32_t y, uint32_t p) {
    if (bits_ == 32) reinterpret_cast<uint32_t*>(base_ + ptrdiff_t(y) * pitch_)[x] = p;
    else if (base_) reinterpret_cast<uint16_t*>(base_ + ptrdiff_t(y) * pitch_)[x] = uint16_t(p);
    else s_->SetPixel(x, y, p);
  }
  void Stamp(int32_t x, int32_t y, uint32_t p) {
    if (Inside(x, y)) Set(x, y, p);
  }

  // (k * a + (255 - k) * b) >> 8 per channel; k = 255 gives a.
  uint32_t Blend(uint32_t a, uint32_t b, int32_t k) const {
    if (k >= 255) return a;
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
      const uint32_t ca = (a >> shift_[i]) & max_[i], cb = (b >> shift_[i]) & max_[i];
      out |= (((uint32_t(k) * ca + uint32_t(255 - k) * cb) >> 8) & max_[i]) << shift_[i];
    }
    return out;
  }
  // Each channel moves toward `to` by k / 255 of the way; k = 255 gives `to`.
  uint32_t Toward(uint32_t from, uint32_t to, int32_t k) const {
    if (k >= 255) return to;
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
      const int32_t cf = int32_t((from >> shift_[i]) & max_[i]), ct = int32_t((to >> shift_[i]) & max_[i]);
      out |= uint32_t(cf + k * (ct - cf) / 255) << shift_[i];
    }
    return out;
  }

 private:
  TCustomDIBX* s_;
  int32_t w_ = 0, h_ = 0;
  int bits_ = 0;
  uint8_t* base_ = nullptr;
  ptrdiff_t pitch_ = 0;
  int shift_[3] = {};
  uint32_t max_[3] = {};
};

// Adds coverage k to c the way overlapping ink accumulates.
inline int32_t Accumulate(int32_t c, int32_t k) { return c + k * (255 - c) / 255; }

struct Bar {
  TRect text, border, shadow;
};

}  // namespace

void TFontPixel::RenderGlyph(TCustomDIBX* ColourSurface, TCustomDIBX* CoverageSurface, const TRect& CellRect,
                             int32_t Border, int32_t Shadow, bool FirstInRun, bool LastInRun, uint32_t TextColor,
                             uint32_t BorderColor, uint32_t ShadowColor, TRect& InkRect) const {
  InkRect = TRect{};
  if (Empty() || !CoverageSurface || Bitmap.size() < size_t(Width) * size_t(Height)) return;
  if (CoverageSurface->BitCount() != 8) throw EDataError("RenderGlyph: the coverage surface is not 8 bits a pixel");
  const int32_t b = std::clamp(Border, 0, kMaxGlyphBorder);
  const int32_t d = std::clamp(Shadow, 0, kMaxGlyphShadow);
  // Coordinates far beyond any surface are held where the sums below cannot overflow; what lies
  // there is clipped away anyway.
  constexpr int32_t kFar = int32_t(1) << 28;
  auto near = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, -kFar, kFar)); };
  const TRect Cell{near(CellRect.Left), near(CellRect.Top), near(CellRect.Right), near(CellRect.Bottom)};
  const int32_t underline = std::clamp(UnderlineThickness, 0, kMaxGlyphSize);
  const int32_t strike = std::clamp(StrikeOutThickness, 0, kMaxGlyphSize);
  const int32_t strike_pos = std::clamp(StrikeOutPos, -4 * kMaxGlyphSize, 4 * kMaxGlyphSize);

  // Centring by ABC widths when the glyph's advance is narrower than the usable cell. The outline
  // and the shadow have their own room in the cell, so they are not part of the usable width
  // (cells of labels are the advance plus that room; centring them would move every glyph).
  const int64_t usable = std::min<int64_t>(int64_t(Cell.Width()) - 2 * b - d, Size);
  const int64_t spare = usable - Width;
  int64_t shift = 0;
  const int64_t abc = int64_t(Abc.A) + Abc.B + Abc.C;
  if (int64_t(LeftOffset) + RightExtra < spare && abc > 0) {
    if (int64_t(Abc.A) + Abc.C == 0) {
      shift = spare / 2 - LeftOffset;
    } else {
      // Halves go to the even neighbour, as everywhere in the player's rounding.
      shift = int64_t(std::nearbyint((Abc.A + Abc.B / 2.0) * double(spare) / double(abc))) - LeftOffset;
    }
    shift = std::max<int64_t>(0, shift);
  }
  const int32_t x0 = near(int64_t(Cell.Left) + LeftOffset + shift), y0 = near(int64_t(Cell.Top) + TopOffset);
  if (Width > kMaxGlyphSize * 8 || Height > kMaxGlyphSize * 8) return;  // no font makes such a box
  TRect ink{x0, y0, x0 + Width + 2 * b + d, y0 + Height + 2 * b + d};

  // Underline and strike-out bars: the text bar, its outline b above, below and at the run's
  // ends, and the shadow of either. Inside a run they span the whole cell so neighbours join.
  std::vector<Bar> bars;
  auto add_bar = [&](int32_t top, int32_t thickness) {
    if (thickness <= 0) return;
    Bar bar;
    bar.text = TRect{FirstInRun ? Cell.Left + b : Cell.Left, top, LastInRun ? Cell.Right - d - b : Cell.Right,
                     top + thickness};
    if (b > 0) bar.border = TRect{Cell.Left, top - b, LastInRun ? Cell.Right - d : Cell.Right, top + thickness + b};
    if (d > 0) {
      const TRect& under = b > 0 ? bar.border : bar.text;
      bar.shadow = TRect{under.Left + d, under.Top + d, under.Right + d, under.Bottom + d};
    }
    ink = Union(ink, Union(bar.text, Union(bar.border, bar.shadow)));
    bars.push_back(bar);
  };
  if ((Style & FS_UNDERLINE) && underline > 0) add_bar(Cell.Bottom - d - b - underline, underline);
  if ((Style & FS_STRIKEOUT) && strike > 0) add_bar(Cell.Top + b + strike_pos, strike);

  CoveragePlane cov(CoverageSurface);
  ColourPlane col(ColourSurface);
  auto fill_bar = [&](const TRect& r, uint32_t colour) {
    const TRect c = Intersect(r, cov.Bounds());
    const TRect reach = Intersect(r, Union(cov.Bounds(), col.Bounds()));
    for (int32_t y = reach.Top; y < reach.Bottom; ++y)
      for (int32_t x = reach.Left; x < reach.Right; ++x) {
        if (y >= c.Top && y < c.Bottom && x >= c.Left && x < c.Right) cov.At(x, y) = 255;
        col.Stamp(x, y, colour);
      }
  };
  // Every glyph pixel with ink, at its place offset by (ox, oy) from the glyph's own corner.
  auto each_ink = [&](int32_t ox, int32_t oy, auto&& f) {
    for (int32_t j = 0; j < Height; ++j) {
      const uint8_t* row = &Bitmap[size_t(j) * size_t(Width)];
      for (int32_t i = 0; i < Width; ++i)
        if (const int32_t k = row[i]) f(x0 + b + ox + i, y0 + b + oy + j, k);
    }
  };
  // Dilation by b: every pixel of the (2b + 1)^2 square around an inked one except the centre
  // takes the ink and moves its colour toward `colour`, in the order of the glyph's pixels. A
  // pixel reached by any solid (255) one ends at full coverage in `colour` whatever else reaches
  // it, so those are set at once and only the partly inked edge pixels walk their squares.
  auto dilate = [&](int32_t ox, int32_t oy, uint32_t colour) {
    const int32_t ew = Width + 2 * b, eh = Height + 2 * b;  // the dilated box
    // Summed-area table of the solid pixels, in the coordinates of the dilated box.
    std::vector<int32_t> sums(size_t(ew + 1) * size_t(eh + 1), 0);
    auto sum_at = [&](int32_t x, int32_t y) -> int32_t& { return sums[size_t(y) * size_t(ew + 1) + size_t(x)]; };
    for (int32_t y = 0; y < eh; ++y)
      for (int32_t x = 0; x < ew; ++x) {
        const int32_t gx = x - b, gy = y - b;
        const bool solid = gx >= 0 && gy >= 0 && gx < Width && gy < Height && Bitmap[size_t(gy) * size_t(Width) + size_t(gx)] == 255;
        sum_at(x + 1, y + 1) = int32_t(solid) + sum_at(x, y + 1) + sum_at(x + 1, y) - sum_at(x, y);
      }
    auto solid_in = [&](int32_t x0_, int32_t y0_, int32_t x1_, int32_t y1_) {  // [x0, x1) x [y0, y1), clamped
      x0_ = std::max(x0_, 0), y0_ = std::max(y0_, 0), x1_ = std::min(x1_, ew), y1_ = std::min(y1_, eh);
      if (x0_ >= x1_ || y0_ >= y1_) return 0;
      return sum_at(x1_, y1_) - sum_at(x0_, y1_) - sum_at(x1_, y0_) + sum_at(x0_, y0_);
    };
    auto solid_at = [&](int32_t x, int32_t y) {
      const int32_t gx = x - b, gy = y - b;
      return gx >= 0 && gy >= 0 && gx < Width && gy < Height && Bitmap[size_t(gy) * size_t(Width) + size_t(gx)] == 255;
    };
    // Reached by a solid pixel other than itself.
    auto full = [&](int32_t x, int32_t y) {
      return solid_in(x - b, y - b, x + b + 1, y + b + 1) - int32_t(solid_at(x, y)) > 0;
    };
    const int32_t bx = x0 + ox, by = y0 + oy;  // surface position of the dilated box
    std::vector<uint8_t> full_mask(size_t(ew) * size_t(eh));
    for (int32_t y = 0; y < eh; ++y)
      for (int32_t x = 0; x < ew; ++x) {
        if (!full(x, y)) continue;
        full_mask[size_t(y) * size_t(ew) + size_t(x)] = 1;
        if (cov.Inside(bx + x, by + y)) cov.At(bx + x, by + y) = 255;
        col.Stamp(bx + x, by + y, colour);
      }
    for (int32_t j = 0; j < Height; ++j)
      for (int32_t i = 0; i < Width; ++i) {
        const int32_t k = Bitmap[size_t(j) * size_t(Width) + size_t(i)];
        if (k == 0 || k == 255) continue;
        for (int32_t dy = -b; dy <= b; ++dy)
          for (int32_t dx = -b; dx <= b; ++dx) {
            const int32_t ex = i + b + dx, ey = j + b + dy;
            if ((dx == 0 && dy == 0) || full_mask[size_t(ey) * size_t(ew) + size_t(ex)]) continue;
            const int32_t x = bx + ex, y = by + ey;
            if (cov.Inside(x, y)) {
              uint8_t& c = cov.At(x, y);
              c = uint8_t(Accumulate(c, k));
            }
            if (col.Inside(x, y)) col.Set(x, y, col.Toward(col.Get(x, y), colour, k));
          }
      }
  };
  // The glyph over its outline: full coverage, text colour over the outline colour by its ink.
  auto core = [&](int32_t ox, int32_t oy, uint32_t text, uint32_t outline) {
    each_ink(ox, oy, [&](int32_t x, int32_t y, int32_t k) {
      if (cov.Inside(x, y)) cov.At(x, y) = 255;
      if (col.Inside(x, y)) col.Set(x, y, col.Blend(text, outline, k));
    });
  };

  if (d > 0) {  // the shadow first, so that the glyph lies over it
    if (b > 0) {
      dilate(d, d, ShadowColor);
      each_ink(d, d, [&](int32_t x, int32_t y, int32_t) {
        if (cov.Inside(x, y)) cov.At(x, y) = 255;
        col.Stamp(x, y, ShadowColor);
      });
    } else {
      each_ink(d, d, [&](int32_t x, int32_t y, int32_t k) {
        if (cov.Inside(x, y)) cov.At(x, y) = uint8_t(std::max<int32_t>(cov.At(x, y), k));
        col.Stamp(x, y, ShadowColor);
      });
    }
    for (const Bar& bar : bars) fill_bar(bar.shadow, ShadowColor);
  }
  if (b > 0) {
    dilate(0, 0, BorderColor);
    core(0, 0, TextColor, BorderColor);
    for (const Bar& bar : bars) {
      fill_bar(bar.border, BorderColor);
      fill_bar(bar.text, TextColor);
    }
  } else if (d > 0) {
    each_ink(0, 0, [&](int32_t x, int32_t y, int32_t k) {
      int32_t c = 0;
      if (cov.Inside(x, y)) {
        c = Accumulate(cov.At(x, y), k);
        cov.At(x, y) = uint8_t(c);
      } else {
        c = k;  // off the coverage surface: the colour still takes the glyph's own weight
      }
      const int32_t w = c == 0 ? 255 : k * 255 / c;
      if (col.Inside(x, y)) col.Set(x, y, col.Blend(TextColor, col.Get(x, y), w));
    });
    for (const Bar& bar : bars) fill_bar(bar.text, TextColor);
  } else {
    each_ink(0, 0, [&](int32_t x, int32_t y, int32_t k) {
      if (cov.Inside(x, y)) cov.At(x, y) = uint8_t(std::max<int32_t>(cov.At(x, y), k));
      col.Stamp(x, y, TextColor);
    });
    for (const Bar& bar : bars) fill_bar(bar.text, TextColor);
  }
  InkRect = Intersect(ink, cov.Bounds());
  if (InkRect.Empty()) InkRect = TRect{};
}

}  // namespace mira
