/*
 * Implements TDIBSurface: a pixel buffer of 1 to 32 bits with rows padded to 4 bytes, an optional
 * palette at 8 bits or fewer, and an optional 8-bit mask surface. Pixel and SetPixel read and
 * write raw values at every depth, and the colour conversions, fills, copies and blends build on
 * them. CropTo and ConvertTo rebuild into a fresh surface and move the mask over. Drawing between
 * surfaces needs equal depths and otherwise does nothing.
 */
#include "graphics/dib_surface.h"

#include <cstring>

#include "common/cp932.h"
#include "common/error.h"

namespace mira {

namespace {

// The 4 x 4 ordered-dither thresholds of low-colour opacity, [y mod 4][x mod 4].
constexpr uint8_t kDither[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Channel layout of the 15/16-bit words: shift and bit count of red, green, blue.
struct Channels {
  int shift[3];
  int bits[3];
};
// Red sits at bit 10 with 5 bits per channel; the 565 layout gives green 6 bits.
constexpr Channels k555{{10, 5, 0}, {5, 5, 5}};
constexpr Channels k565{{11, 5, 0}, {5, 6, 5}};

// Blends each channel at its own width. With by255 the division is by 255, so a=255 reproduces the
// source; the shift loses a step, so a=255, sv=31, dv=0 gives 31 with by255 and 30 without.
uint32_t BlendWord(uint32_t d, uint32_t s, int a, const Channels& c, bool by255) {
  uint32_t out = 0;
  for (int i = 0; i < 3; ++i) {
    uint32_t m = (1u << c.bits[i]) - 1;
    uint32_t dv = (d >> c.shift[i]) & m, sv = (s >> c.shift[i]) & m;
    uint32_t v = by255 ? ((255 - a) * dv + a * sv) / 255 : ((255 - a) * dv + a * sv) >> 8;
    out |= (v & m) << c.shift[i];
  }
  return out;
}

}  // namespace

int32_t TDIBSurface::StrideFor(int32_t width, int32_t bit_count) {
  // 15-bit pixels take 16 bits of storage, and rows round up to whole 32-bit words: width 5 at 24
  // bits is 120 bits, which becomes 16 bytes.
  int32_t bits = bit_count == 15 ? 16 : bit_count;
  return int32_t((int64_t(width) * bits + 31) / 32 * 4);
}

void TDIBSurface::Create(int32_t width, int32_t height, int32_t bit_count) {
  switch (bit_count) {
    case 1: case 4: case 8: case 15: case 16: case 24: case 32: break;
    default: throw EDataError(Format("画像の色数が不正です(%d)", int(bit_count)));
  }
  if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide || int64_t(width) * height > kMaxPixels)
    throw EDataError(Format("画像の大きさが不正です(%dx%d)", int(width), int(height)));
  width_ = width;
  height_ = height;
  bit_count_ = bit_count;
  stride_ = StrideFor(width, bit_count);
  // Pixels start zeroed, a palette for 8 bits or fewer holds 2^bits black entries, and any old
  // mask is dropped.
  bits_.assign(size_t(stride_) * size_t(height), 0);
  palette_.assign(bit_count <= 8 ? size_t(1) << bit_count : 0, 0);
  mask_.reset();
}

// Expects x and y inside the surface; no range check is made.
uint32_t TDIBSurface::Pixel(int32_t x, int32_t y) const {
  const uint8_t* row = Row(y);
  switch (bit_count_) {
    // Bits pack from the top, so x=0 is bit 7 of byte 0; at 4 bits, even x takes the high nibble.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
    case 8: return row[x];
    case 15:
    case 16: return uint32_t(row[x * 2] | row[x * 2 + 1] << 8);
    case 24: return uint32_t(row[x * 3] | row[x * 3 + 1] << 8 | row[x * 3 + 2] << 16);
    default: {
      uint32_t v;
      std::memcpy(&v, row + x * 4, 4);
      return v;
    }
  }
}

void TDIBSurface::SetPixel(int32_t x, int32_t y, uint32_t v) {
  uint8_t* row = Row(y);
  switch (bit_count_) {
    case 1: {
      uint8_t bit = uint8_t(0x80 >> (x & 7));
      row[x >> 3] = uint8_t((row[x >> 3] & ~bit) | ((v & 1) ? bit : 0));
      break;
    }
    case 4: {
      int shift = (x & 1) ? 0 : 4;
      row[x >> 1] = uint8_t((row[x >> 1] & ~(15 << shift)) | ((v & 15) << shift));
      break;
    }
    case 8: row[x] = uint8_t(v); break;
    case 15:
    case 16:
      row[x * 2] = uint8_t(v);
      row[x * 2 + 1] = uint8_t(v >> 8);
      break;
    case 24:
      row[x * 3] = uint8_t(v);
      row[x * 3 + 1] = uint8_t(v >> 8);
      row[x * 3 + 2] = uint8_t(v >> 16);
      break;
    default: std::memcpy(row + x * 4, &v, 4); break;
  }
}

uint32_t TDIBSurface::RGBToPixel(uint8_t r, uint8_t g, uint8_t b) const {
  switch (bit_count_) {
    // Keeps the top bits of each channel: r=255, g=128, b=0 gives 0x7E00 at 15 bits and 0xFC00 at
    // 16.
    case 15: return uint32_t((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)) & 0x7FFF;
    case 16: return uint32_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
    case 24:
    case 32: return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    default: {  // the nearest palette entry
      uint32_t best = 0;
      int64_t best_d = INT64_MAX;
      for (size_t i = 0; i < palette_.size(); ++i) {
        int dr = int(palette_[i] >> 16 & 255) - r, dg = int(palette_[i] >> 8 & 255) - g, db = int(palette_[i] & 255) - b;
        int64_t d = int64_t(dr) * dr + int64_t(dg) * dg + int64_t(db) * db;
        // Uses squared distance in RGB. The strict comparison keeps the lowest index on ties, and
        // an empty palette gives 0.
        if (d < best_d) best_d = d, best = uint32_t(i);
      }
      return best;
    }
  }
}

uint32_t TDIBSurface::PixelToRGB(uint32_t v) const {
  switch (bit_count_) {
    // Channels move to the top of each byte with zero low bits, so 31 becomes 248.
    case 15: return ((v >> 10) & 31) << 19 | ((v >> 5) & 31) << 11 | (v & 31) << 3;
    case 16: return ((v >> 11) & 31) << 19 | ((v >> 5) & 63) << 10 | (v & 31) << 3;
    case 24:
    case 32: return v & 0xFFFFFF;
    default: return v < palette_.size() ? palette_[v] & 0xFFFFFF : 0;
  }
}

uint32_t TDIBSurface::PixelToColor(uint32_t v) const {
  uint32_t rgb = PixelToRGB(v);
  return (rgb >> 16 & 255) | (rgb & 0xFF00) | (rgb & 255) << 16;
}

TDIBSurface& TDIBSurface::CreateMask() {
  // A mask of the current size is kept as it is; otherwise a fresh one starts all zero.
  if (!mask_ || mask_->Width() != width_ || mask_->Height() != height_) {
    mask_ = std::make_unique<TDIBSurface>();
    mask_->Create(width_, height_, 8);
  }
  return *mask_;
}

void TDIBSurface::FillMask() {
  TDIBSurface& m = CreateMask();
  std::fill(m.bits_.begin(), m.bits_.end(), uint8_t(255));
}

void TDIBSurface::FillRect(const TRect& r, uint32_t pixel) {
  TRect c = Intersect(r, Rect(0, 0, width_, height_));
  if (c.Empty()) return;
  // At 8, 24 and 32 bits, rows are byte runs that can be copied. Smaller depths share bytes
  // between pixels and go pixel by pixel, as do 15 and 16 bits.
  if (bit_count_ >= 8 && bit_count_ != 15 && bit_count_ != 16) {
    // Whole rows at once: build the first row, then copy it.
    const size_t bpp = size_t(BytesPerPixel());
    uint8_t* first = Row(c.Top) + size_t(c.Left) * bpp;
    for (int32_t x = c.Left; x < c.Right; ++x) SetPixel(x, c.Top, pixel);
    for (int32_t y = c.Top + 1; y < c.Bottom; ++y)
      std::memcpy(Row(y) + size_t(c.Left) * bpp, first, size_t(c.Width()) * bpp);
    return;
  }
  for (int32_t y = c.Top; y < c.Bottom; ++y)
    for (int32_t x = c.Left; x < c.Right; ++x) SetPixel(x, y, pixel);
}

void TDIBSurface::CopyFrom(int32_t x, int32_t y, const TDIBSurface& src) {
  TRect c = Intersect(Rect(x, y, x + src.width_, y + src.height_), Rect(0, 0, width_, height_));
  if (c.Empty() || src.bit_count_ != bit_count_) return;
  int32_t bpp = BytesPerPixel();
  for (int32_t dy = c.Top; dy < c.Bottom; ++dy) {
    // Rows are copied with memcpy when BytesPerPixel is positive; otherwise each pixel goes
    // through Pixel and SetPixel.
    if (bpp > 0) {
      std::memcpy(Row(dy) + c.Left * bpp, src.Row(dy - y) + (c.Left - x) * bpp, size_t(c.Width()) * bpp);
    } else {
      for (int32_t dx = c.Left; dx < c.Right; ++dx) SetPixel(dx, dy, src.Pixel(dx - x, dy - y));
    }
  }
}

void TDIBSurface::DrawOpacity(int32_t x, int32_t y, const TDIBSurface& src, int32_t transparent, int32_t opacity) {
  if (opacity == 0 || src.bit_count_ != bit_count_) return;
  TRect c = Intersect(Rect(x, y, x + src.width_, y + src.height_), Rect(0, 0, width_, height_));
  const bool keyed = transparent >= 0;  // -1 is "no transparent value" at every depth
  // At 24 bits Pixel reads only three bytes, so the key is cut to 24 bits; at 32 bits the fourth
  // byte must match too.
  const uint32_t key = uint32_t(transparent) & (bit_count_ == 24 ? 0xFFFFFFu : 0xFFFFFFFFu);
  // Low-colour opacity draws where the dither threshold is at most opacity/16. Opacity 100 gives
  // level 6, so 7 of every 16 pixels are drawn; from 240 up every pixel is copied.
  const int32_t level = opacity / 16;
  const bool plain = opacity > 254 || opacity < 0 || (bit_count_ <= 8 && level > 14);
  const int a = opacity;
  for (int32_t dy = c.Top; dy < c.Bottom; ++dy) {
    for (int32_t dx = c.Left; dx < c.Right; ++dx) {
      uint32_t s = src.Pixel(dx - x, dy - y);
      if (keyed && s == key) continue;
      if (plain) {
        SetPixel(dx, dy, s);
      } else if (bit_count_ <= 8) {
        if (kDither[dy & 3][dx & 3] <= level) SetPixel(dx, dy, s);
      } else if (bit_count_ == 15 || bit_count_ == 16) {
        SetPixel(dx, dy, BlendWord(Pixel(dx, dy), s, a, bit_count_ == 15 ? k555 : k565, true));
      } else if (bit_count_ == 24) {
        uint32_t d = Pixel(dx, dy), v = 0;
        for (int sh = 0; sh < 24; sh += 8)
          v |= (((255 - a) * ((d >> sh) & 255) + a * ((s >> sh) & 255)) / 255) << sh;
        SetPixel(dx, dy, v);
      } else {
        // Red and blue in one multiply, green alone; the fourth byte stays.
        uint32_t d = Pixel(dx, dy);
        uint32_t rb = ((uint32_t(255 - a) * (d & 0xFF00FF) + uint32_t(a) * (s & 0xFF00FF)) >> 8) & 0xFF00FF;
        uint32_t g = ((uint32_t(255 - a) * (d & 0xFF00) + uint32_t(a) * (s & 0xFF00)) >> 8) & 0xFF00;
        SetPixel(dx, dy, (d & 0xFF000000) | rb | g);
      }
    }
  }
}

void TDIBSurface::DrawMasked(int32_t x, int32_t y, const TDIBSurface& src) {
  // The mask comes from the source and is read at source coordinates. Without a mask nothing is
  // drawn.
  const TDIBSurface* m = src.Mask();
  if (!m || src.bit_count_ != bit_count_) return;
  TRect c = Intersect(Rect(x, y, x + src.width_, y + src.height_), Rect(0, 0, width_, height_));
  for (int32_t dy = c.Top; dy < c.Bottom; ++dy) {
    const uint8_t* mrow = m->Row(dy - y);
    for (int32_t dx = c.Left; dx < c.Right; ++dx) {
      int a = mrow[dx - x];
      if (a == 0) continue;
      uint32_t s = src.Pixel(dx - x, dy - y);
      // Mask 0 skips and 255 copies. At 8 bits or fewer there is no partial blend, so values of
      // 128 and above copy and lower ones skip.
      if (a == 255 || (bit_count_ <= 8 && a >= 128)) {
        SetPixel(dx, dy, s);
      } else if (bit_count_ <= 8) {
        continue;
      } else if (bit_count_ == 15 || bit_count_ == 16) {
        SetPixel(dx, dy, BlendWord(Pixel(dx, dy), s, a, bit_count_ == 15 ? k555 : k565, false));
      } else {
        // Blends with >> 8 and keeps the destination's fourth byte. 24-bit pixels have none, so
        // that byte is zero there.
        uint32_t d = Pixel(dx, dy), v = d & 0xFF000000;
        for (int sh = 0; sh < 24; sh += 8) v |= (((255 - a) * ((d >> sh) & 255) + a * ((s >> sh) & 255)) >> 8) << sh;
        SetPixel(dx, dy, v);
      }
    }
  }
}

// Trims outer columns, then rows, whose every pixel equals value. Once a column differs, the later
// loops stop at it at the latest, so only the first loop needs a bound. An all-value or zero-width
// surface gives the 1 x 1 rectangle at the origin.
TRect TDIBSurface::OpaqueBounds(uint32_t value) const {
  auto column_clear = [&](int32_t x) {
    for (int32_t y = 0; y < height_; ++y)
      if (Pixel(x, y) != value) return false;
    return true;
  };
  auto row_clear = [&](int32_t y, int32_t from, int32_t to) {
    for (int32_t x = from; x < to; ++x)
      if (Pixel(x, y) != value) return false;
    return true;
  };
  int32_t left = 0, right = width_, top = 0, bottom = height_;
  while (left < right && column_clear(left)) ++left;
  if (left == right) return Rect(0, 0, 1, 1);
  while (column_clear(right - 1)) --right;
  while (row_clear(top, left, right)) ++top;
  while (row_clear(bottom - 1, left, right)) --bottom;
  return Rect(left, top, right, bottom);
}

void TDIBSurface::CropTo(const TRect& r) {
  TRect c = Intersect(r, Rect(0, 0, width_, height_));
  if (c.Empty()) c = Rect(0, 0, 0, 0);
  TDIBSurface out;
  out.Create(c.Width(), c.Height(), bit_count_);
  out.palette_ = palette_;
  for (int32_t y = 0; y < out.height_; ++y)
    for (int32_t x = 0; x < out.width_; ++x) out.SetPixel(x, y, Pixel(c.Left + x, c.Top + y));
  if (mask_) {
    // The mask is cropped to the same area and moved over, so it stays the surface's size.
    mask_->CropTo(c);
    out.mask_ = std::move(mask_);
  }
  *this = std::move(out);
}

void TDIBSurface::ConvertTo(int32_t bit_count) {
  // A 32-bit surface is converted again even onto itself, which sets every fourth byte to 0xFF.
  if (bit_count == bit_count_ && bit_count != 32) return;
  TDIBSurface out;
  out.Create(width_, height_, bit_count);
  for (int32_t y = 0; y < height_; ++y) {
    for (int32_t x = 0; x < width_; ++x) {
      // Every pixel passes through 0x00RRGGBB, so 15 and 16-bit targets lose the low channel bits.
      uint32_t rgb = PixelToRGB(Pixel(x, y));
      out.SetPixel(x, y, bit_count == 32 ? rgb | 0xFF000000u : out.RGBToPixel(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)));
    }
  }
  out.mask_ = std::move(mask_);
  *this = std::move(out);
}

}  // namespace mira
