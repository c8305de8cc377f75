/*
 * Converts colour values into pixels of a given channel layout by placing each 8-bit channel under
 * its mask. It also keeps one process-wide pair of grey ramps, built on first use for 15 bits and
 * rebuilt by BuildColorTables.
 */
#include "graphics/color_convert.h"

#include <algorithm>
#include <bit>

namespace mira {
namespace {

// Places an 8-bit channel into a mask, keeping its top bits.
uint32_t Place(uint32_t channel8, uint32_t mask) {
  if (mask == 0) return 0;
  const int bits = std::popcount(mask);
  const int shift = std::countr_zero(mask);
  // Keeps the channel's top bits: 0xC8 under mask 0x7C00 (5 bits, shift 10) becomes 25 << 10.
  return (channel8 >> (8 - std::min(bits, 8))) << shift & mask;
}

void Build(TColorTables& t, int BitCount) {
  // Only the value 15 selects the 5-5-5 masks; any other depth builds 5-6-5.
  const uint32_t gmask = BitCount == 15 ? 0x03E0 : 0x07E0;
  const uint32_t rmask = BitCount == 15 ? 0x7C00 : 0xF800;
  for (uint32_t v = 0; v < 256; ++v) {
    const int32_t grey = int32_t(v | v << 8 | v << 16);
    t.Grey16[v] = uint16_t(ColorToPixelFor(grey, rmask, gmask, 0x001F));
    t.Grey32[v] = v * 0x010101;
  }
}

// Built for 15 bits until the presentation says otherwise.
TColorTables& Tables() {
  static TColorTables tables = [] {
    TColorTables t;
    Build(t, 15);
    return t;
  }();
  return tables;
}

}  // namespace

int32_t ColorToPixelFor(int32_t Color, uint32_t RMask, uint32_t GMask, uint32_t BMask) {
  if (Color < 0) return -1;
  const uint32_t c = uint32_t(Color);
  return int32_t(Place(c & 0xFF, RMask) | Place(c >> 8 & 0xFF, GMask) | Place(c >> 16 & 0xFF, BMask));
}

uint32_t RgbToPixelFor(uint32_t Rgb, int BitCount, uint32_t RMask, uint32_t GMask, uint32_t BMask) {
  if (BitCount >= 24) return Rgb & 0xFFFFFF;
  // Swaps red and blue into colour-value order so that ColorToPixelFor finds red in the low byte.
  const int32_t windows = int32_t((Rgb >> 16 & 0xFF) | (Rgb & 0xFF00) | (Rgb & 0xFF) << 16);
  return uint32_t(ColorToPixelFor(windows, RMask, GMask, BMask));
}

void BuildColorTables(int BitCount) { Build(Tables(), BitCount); }

const TColorTables& ColorTables() { return Tables(); }

}  // namespace mira
