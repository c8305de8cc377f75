// Reading and writing .bmp pictures into surfaces. The surface keeps its own pixel format: the
// picture is converted into it as the display's bit-block transfer would.
#include <bit>
#include <string>

#include "common/error.h"
#include "graphics/bmp_file.h"
#include "graphics/color_convert.h"
#include "graphics/dibx.h"

namespace mira {
namespace {

// 0x00RRGGBB into a native pixel of a 15, 16, 24 or 32-bit format.
uint32_t RgbToPixel(uint32_t rgb, const TDIBX& s) {
  if (s.BitCount() >= 24) return rgb;
  const int32_t windows = int32_t((rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16);
  return uint32_t(ColorToPixelFor(windows, s.RMask(), s.GMask(), s.BMask()));
}

// A native pixel back to 0x00RRGGBB; short channels keep their bits at the top.
uint32_t PixelToRgb(uint32_t p, const TDIBX& s, const uint8_t* palette) {
  if (s.BitCount() <= 8) {
    const uint8_t* e = palette + 4 * (p & 0xFF);
    return uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
  }
  if (s.BitCount() >= 24) return p & 0xFFFFFF;
  auto channel = [&](uint32_t mask) {
    const int shift = std::countr_zero(mask), bits = std::popcount(mask);
    return ((p & mask) >> shift) << (8 - bits);
  };
  return channel(s.RMask()) << 16 | channel(s.GMask()) << 8 | channel(s.BMask());
}

}  // namespace

void TDIBX::LoadFromMemory(const uint8_t* Data, size_t Size) {
  const TBmpPicture pic = DecodeBmp(Data, Size);
  if (pic.Empty()) return;
  const int bits = BitCount();
  if (bits <= 8 && !(pic.Indexed() && pic.BitCount <= bits))
    throw EDataError("bitmap file: a " + std::to_string(pic.BitCount) + "-bit picture cannot be loaded into a " +
                     std::to_string(bits) + "-bit surface");
  Allocate(pic.Width, pic.Height, bits);
  if (bits <= 8) {
    uint8_t palette[256 * 4] = {};
    for (size_t i = 0; i < pic.Palette.size(); ++i) {
      palette[4 * i] = uint8_t(pic.Palette[i]);
      palette[4 * i + 1] = uint8_t(pic.Palette[i] >> 8);
      palette[4 * i + 2] = uint8_t(pic.Palette[i] >> 16);
    }
    SetPalette(palette);
  }
  for (int y = 0; y < pic.Height; ++y) {
    for (int x = 0; x < pic.Width; ++x) {
      const size_t at = size_t(y) * size_t(pic.Width) + size_t(x);
      SetPixel(x, y, bits <= 8 ? pic.Indices[at] : RgbToPixel(pic.Pixels[at], *this));
    }
  }
}

std::vector<uint8_t> TDIBX::SaveToMemory() const {
  std::vector<uint32_t> rgb(size_t(width_) * size_t(height_));
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      rgb[size_t(y) * size_t(width_) + size_t(x)] = PixelToRgb(GetPixel(x, y), *this, palette_.data());
  return EncodeBmp24(width_, height_, rgb);
}

}  // namespace mira
