// Conversion of Windows colour values (0x00BBGGRR) into native pixels, and the process-wide
// grey ramps that transitions take their levels from.
#pragma once
#include <array>
#include <cstdint>

namespace mira {

// Native pixel of Color for a surface with these channel masks; negative colours give -1.
int32_t ColorToPixelFor(int32_t Color, uint32_t RMask, uint32_t GMask, uint32_t BMask);

// 0x00RRGGBB as a native pixel of a 15, 16, 24 or 32-bit format with these channel masks.
uint32_t RgbToPixelFor(uint32_t Rgb, int BitCount, uint32_t RMask, uint32_t GMask, uint32_t BMask);

struct TColorTables {
  std::array<uint16_t, 256> Grey16{};  // grey ramp of 15/16-bit surfaces
  std::array<uint32_t, 256> Grey32{};  // grey ramp of 32-bit surfaces: 0x00vvvvvv
};

// Rebuilds the tables for surfaces of BitCount bits (15 when there is no presentation yet).
void BuildColorTables(int BitCount);
const TColorTables& ColorTables();

}  // namespace mira
