// Per-pixel arithmetic of 32-bit (0x00RRGGBB) surfaces. Every channel is 8 bits wide, so the
// channel formulas can work on the red/blue pair and on green with one multiply each: the
// products stay below 65536 and never carry into the neighbouring channel.
#pragma once
#include <cstdint>

namespace mira::pixel {

constexpr uint32_t kRGB = 0x00FFFFFF;

// (a * src + (255 - a) * dst) >> 8 per channel.
inline uint32_t Blend(uint32_t s, uint32_t d, uint32_t a) {
  const uint32_t na = 255 - a;
  const uint32_t rb = (((s & 0xFF00FF) * a + (d & 0xFF00FF) * na) >> 8) & 0xFF00FF;
  const uint32_t g = (((s & 0xFF00) * a + (d & 0xFF00) * na) >> 8) & 0xFF00;
  return rb | g;
}

// min(255, dst + ((a * src) >> 8)) per channel.
inline uint32_t Add(uint32_t s, uint32_t d, uint32_t a) {
  const uint32_t t_rb = (((s & 0xFF00FF) * a) >> 8) & 0xFF00FF;
  const uint32_t t_g = (((s & 0xFF00) * a) >> 8) & 0xFF00;
  // Nine-bit sums per channel; the carry bits (8, 16, 24) mark the channels that saturate.
  const uint32_t rb = (d & 0xFF00FF) + t_rb;
  const uint32_t g = (d & 0xFF00) + t_g;
  uint32_t sum = (rb & 0xFF00FF) | (g & 0xFF00);
  const uint32_t carry = (rb & 0x1000100) | (g & 0x10000);
  const uint32_t sat = (carry >> 8) * 0xFF;  // every carried channel becomes 0xFF
  return sum | sat;
}

// min(255, dst + colour) per channel.
inline uint32_t AddSat(uint32_t c, uint32_t d) { return Add(c, d, 256); }

// max(0, dst - colour) per channel.
inline uint32_t SubSat(uint32_t c, uint32_t d) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int v = int(d >> shift & 255) - int(c >> shift & 255);
    out |= uint32_t(v > 0 ? v : 0) << shift;
  }
  return out;
}

// Weight of a masked pixel: the full strength where the mask is solid, else scaled by the mask.
inline uint32_t MaskWeight(uint32_t m, uint32_t alpha) { return m == 255 ? alpha : (m * alpha) >> 8; }

}  // namespace mira::pixel
