// Row kernels of the transitions on 32-bit pixels (0x00RRGGBB): four pixels at a time with SSE2
// and the rest one by one with the same arithmetic, so every row gives the same result whatever
// its length and alignment.
#pragma once
#include <cstdint>

namespace mira::wipe_rows {

// m = 0 takes From, m = 255 takes To, anything between (m * To + (255 - m) * From) >> 8 per
// channel.
void Compose(uint32_t* d, const uint32_t* from, const uint32_t* to, const uint8_t* m, int n);

// To over From with alpha a (1..255); a pixel of To equal to the one under it leaves it as it is.
void Blend(uint32_t* d, const uint32_t* from, const uint32_t* to, uint32_t a, int n);

// The mask fade's weights: clamp(k + g - 256, 0, 255) for k in 0..511.
void FadeWeights(uint8_t* m, const uint8_t* g, int64_t k, int n);

// Mask white / black: v = clamp(k + g - 256, 0, 511); v <= 255 takes From plus (minus) the grey
// v, v > 255 To plus (minus) the grey 511 - v, per channel held to 0..255.
void FlashByGrey(uint32_t* d, const uint32_t* from, const uint32_t* to, const uint8_t* g, int64_t k, bool darken,
                 int n);

// Spotlight over pixels [from_x, to_x) of a row with distances n at level b: From while
// b < n + 256, else To; where n <= b < n + 512 plus the grey b - n (From's side) or n - b + 511
// (To's side).
void Spot(uint32_t* d, const uint32_t* from, const uint32_t* to, const int32_t* n, int32_t b, int from_x, int to_x);

}  // namespace mira::wipe_rows
