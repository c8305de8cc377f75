// TDIBX: pixels in memory, rows top-down and padded to four bytes like a device-independent
// bitmap, with the channel masks and colour table of the pixel format.
#include "graphics/dibx.h"

#include <bit>
#include <cstring>
#include <string>

#include "common/error.h"
#include "graphics/color_convert.h"
#include "graphics/surface_access.h"

namespace mira {
namespace {

// The largest bitmap a surface may hold; far above any screen, far below the address space.
constexpr int64_t kMaxSide = 32768;
// A surface of at most 1 GiB: 16384 x 16384 at 32 bits is 65536 x 16384 = 2^30 bytes and passes,
// while 32768 x 32768 at 32 bits needs 4 GiB and is refused.
constexpr int64_t kMaxBytes = int64_t(1) << 30;

bool ValidBitCount(int bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

// Bits per row rounded up to whole 32-bit words, in bytes: width 3 at 24 bits gives (72 + 31) / 32
// * 4 = 12, and width 5 at 1 bit gives 4.
ptrdiff_t RowBytes(int width, int stored_bits) { return ptrdiff_t((int64_t(width) * stored_bits + 31) / 32 * 4); }

}  // namespace

TDIBX::TDIBX() { Allocate(1, 1, 15); }

void TDIBX::Allocate(int Width, int Height, int Bits) {
  if (!ValidBitCount(Bits)) throw EDataError("surface: unsupported bit count " + std::to_string(Bits));
  // Every check comes before bits_ or any field changes, so a refused size leaves the surface as
  // it was.
  if (Width < 0 || Height < 0 || Width > kMaxSide || Height > kMaxSide)
    throw EDataError("surface: size " + std::to_string(Width) + " x " + std::to_string(Height) + " is out of range");
  // 15-bit pixels are stored in 16-bit words; only the 5-5-5 masks set below tell them apart from
  // 5-6-5 (see BitCount).
  const int stored = Bits == 15 ? 16 : Bits;
  const ptrdiff_t pitch = RowBytes(Width, stored);
  // Multiplied in 64 bits: pitch reaches 131072 and height 32768, which overflows int.
  if (int64_t(pitch) * Height > kMaxBytes)
    throw EDataError("surface: size " + std::to_string(Width) + " x " + std::to_string(Height) + " is too large");
  // Every byte, row padding included, starts as zero, so reallocating never keeps old pixels.
  bits_.assign(size_t(pitch) * size_t(Height), 0);
  pitch_ = pitch;
  bits_per_pixel_ = stored;
  if (Bits == 15) {
    rmask_ = 0x7C00, gmask_ = 0x03E0, bmask_ = 0x001F;
  } else if (Bits == 16) {
    rmask_ = 0xF800, gmask_ = 0x07E0, bmask_ = 0x001F;
  } else {
    rmask_ = 0xFF0000, gmask_ = 0x00FF00, bmask_ = 0x0000FF;
  }
  width_ = Width;
  height_ = Height;
}

// A green mask of 0x03E0 is what marks a 16-bit store as the 5-5-5 format.
int TDIBX::BitCount() const { return bits_per_pixel_ == 16 && gmask_ == 0x03E0 ? 15 : bits_per_pixel_; }

// Changing the format reallocates, which zeroes the pixels rather than converting them.
void TDIBX::SetBitCount(int Bits) {
  if (Bits == BitCount()) return;
  Allocate(width_, height_, Bits);
}

void TDIBX::SetSize(int Width, int Height, int Bits) {
  if (Width == width_ && Height == height_ && Bits == BitCount()) return;
  Allocate(Width, Height, Bits);
}

// X and Y are not checked; for 1 and 4 bits the address is that of the byte holding the pixel.
uint8_t* TDIBX::Lock(int X, int Y) {
  if (bits_.empty()) return nullptr;
  uint8_t* row = bits_.data() + ptrdiff_t(Y) * pitch_;
  switch (bits_per_pixel_) {
    case 1:
      return row + X / 8;
    case 4:
      return row + X / 2;
    default:
      return row + ptrdiff_t(X) * (bits_per_pixel_ / 8);
  }
}

// Outside the surface reads 0; multi-byte pixels are read little-endian, and 32-bit ones through
// memcpy so the address need not be aligned.
uint32_t TDIBX::GetPixel(int X, int Y) const {
  if (X < 0 || Y < 0 || X >= width_ || Y >= height_) return 0;
  const uint8_t* row = bits_.data() + ptrdiff_t(Y) * pitch_;
  switch (bits_per_pixel_) {
    case 1:
      // The leftmost pixel is the most significant bit: X = 0 reads bit 7.
      return row[X / 8] >> (7 - X % 8) & 1;
    case 4:
      // Even X is the high nibble, odd X the low one.
      return X % 2 ? row[X / 2] & 0x0F : row[X / 2] >> 4;
    case 8:
      return row[X];
    case 16:
      return uint32_t(row[2 * X] | row[2 * X + 1] << 8);
    case 24:
      return uint32_t(row[3 * X] | row[3 * X + 1] << 8 | row[3 * X + 2] << 16);
    default: {
      uint32_t v;
      std::memcpy(&v, row + 4 * X, 4);
      return v;
    }
  }
}

// Writes outside the surface are dropped; only the low bits that fit the format are stored.
void TDIBX::SetPixel(int X, int Y, uint32_t Pixel) {
  if (X < 0 || Y < 0 || X >= width_ || Y >= height_) return;
  uint8_t* row = bits_.data() + ptrdiff_t(Y) * pitch_;
  switch (bits_per_pixel_) {
    case 1: {
      const uint8_t bit = uint8_t(0x80 >> (X % 8));
      row[X / 8] = Pixel & 1 ? row[X / 8] | bit : row[X / 8] & ~bit;
      break;
    }
    case 4:
      row[X / 2] =
          X % 2 ? uint8_t((row[X / 2] & 0xF0) | (Pixel & 0x0F)) : uint8_t((row[X / 2] & 0x0F) | (Pixel & 0x0F) << 4);
      break;
    case 8:
      row[X] = uint8_t(Pixel);
      break;
    case 16:
      row[2 * X] = uint8_t(Pixel), row[2 * X + 1] = uint8_t(Pixel >> 8);
      break;
    case 24:
      row[3 * X] = uint8_t(Pixel), row[3 * X + 1] = uint8_t(Pixel >> 8), row[3 * X + 2] = uint8_t(Pixel >> 16);
      break;
    default:
      std::memcpy(row + 4 * X, &Pixel, 4);
  }
}

int TDIBX::BShift() const { return 0; }
// Channels sit blue lowest and are contiguous, so each shift is the width of the channels below
// it: 5-6-5 gives G 5 and R 11, and 32 bits gives 8 and 16.
int TDIBX::GShift() const { return std::popcount(bmask_); }
int TDIBX::RShift() const { return std::popcount(bmask_) + std::popcount(gmask_); }

int32_t TDIBX::ColorToPixel(int32_t Color) const {
  const int bits = BitCount();
  // A negative colour means no colour (as ColorKey's -1) and stays -1.
  if (Color < 0) return -1;
  if (bits != 15 && bits != 16 && bits != 32) return Color;
  return ColorToPixelFor(Color, rmask_, gmask_, bmask_);
}

// The byte formats fill the whole buffer, padding included, with a replicated byte: 4-bit pixel
// 0x3 becomes 0x33, and any nonzero 1-bit value sets every bit.
void TDIBX::Fill(uint32_t Pixel) {
  switch (bits_per_pixel_) {
    case 1:
      std::memset(bits_.data(), Pixel ? 0xFF : 0, bits_.size());
      break;
    case 4:
      std::memset(bits_.data(), int((Pixel & 0x0F) * 0x11), bits_.size());
      break;
    case 8:
      std::memset(bits_.data(), int(Pixel & 0xFF), bits_.size());
      break;
    case 16:
      for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) SetPixel(x, y, Pixel);
      break;
    default:
      FillRect(Rect(0, 0, width_, height_), Pixel);
  }
}

void TDIBX::Release() {
  // Keeps an 8 x 8 buffer, so Lock still gives an address, while width and height of 0 make
  // IsEmpty true.
  Allocate(8, 8, BitCount());
  width_ = height_ = 0;
}

void TDIBX::GetPalette(uint8_t* Entries) const { std::memcpy(Entries, palette_.data(), palette_.size()); }

void TDIBX::GetPaletteEntries(uint8_t* Entries, int Index, int Count) const {
  // Counts reaching past the 256 entries are ignored whole, not clipped.
  if (Index < 0 || Count <= 0 || Index + Count > 256) return;
  std::memcpy(Entries, palette_.data() + 4 * Index, size_t(4 * Count));
}

void TDIBX::SetPalette(const uint8_t* Entries) { std::memcpy(palette_.data(), Entries, palette_.size()); }

void TDIBX::SetPaletteEntries(const uint8_t* Entries, int Index, int Count) {
  if (Index < 0 || Count <= 0 || Index + Count > 256) return;
  std::memcpy(palette_.data() + 4 * Index, Entries, size_t(4 * Count));
}

}  // namespace mira
