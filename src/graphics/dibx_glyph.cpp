// Text drawing: 1-bit glyphs and 2-bit coded glyphs reduced by a sub-sampling scale, and 8-bit
// coverage drawn in one colour.
#include <array>
#include <string>

#include "common/error.h"
#include "graphics/blend_pixel.h"
#include "graphics/blit_plan.h"
#include "graphics/dibx.h"
#include "graphics/surface_access.h"

namespace mira {

using detail::ClampAlpha;
using detail::LockedRows;

namespace {

// 16 x 16 = 256 is the largest sample count per destination cell.
constexpr int kMaxScale = 16;

// Throws EDataError for any scale outside 1..kMaxScale.
void CheckScale(int scale, const char* operation) {
  if (scale < 1 || scale > kMaxScale)
    throw EDataError(std::string(operation) + ": scale " + std::to_string(scale) + " is out of range 1..16");
}

// Destination cell (i, j) of a reduced glyph: plans the clipped cells like a one-to-one drawing
// of a picture SrcRect / Scale in size.
bool PlanCells(TCustomDIBX* dst, int X, int Y, const TRect& SrcRect, int scale, bool fh, bool fv, detail::BlitPlan& p) {
  // Integer division drops leftover source pixels: a 35-pixel-wide SrcRect at scale 4 gives 8
  // cells and leaves the last 3 columns unread.
  const int cw = SrcRect.Width() / scale, ch = SrcRect.Height() / scale;
  // Planning on a rectangle at the origin makes SrcX and SrcY return cell indices, which the
  // callers multiply by the scale to reach source pixels.
  return detail::PlanBlit(X, Y, Rect(0, 0, cw, ch), fh, fv, cw, ch, dst->DrawableRect(), p);
}

// Byte of p at bit position shift; for example, shift 8 gives the second-lowest byte.
uint32_t Channel(uint32_t p, int shift) { return p >> shift & 255; }

}  // namespace

void TCustomDIBX::DrawMonoGlyph(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, uint32_t Pixel, bool FlipH,
                                bool FlipV, int Alpha, int Scale) {
  const int alpha = ClampAlpha(Alpha, 255);
  // Zero strength or a null source returns before the scale and depth checks, so those cases never
  // throw.
  if (alpha == 0 || Source == nullptr) return;
  CheckScale(Scale, "DrawMonoGlyph");
  detail::Require32(this, "DrawMonoGlyph");
  detail::RequireBits(Source, 1, "DrawMonoGlyph");
  if (!detail::InsideSurface(SrcRect, Source)) return;
  detail::BlitPlan p;
  if (!PlanCells(this, X, Y, SrcRect, Scale, FlipH, FlipV, p)) return;
  LockedRows d(this), s(Source);
  if (!d || !s) return;
  // Number of source bits averaged into one destination pixel.
  const uint32_t samples = uint32_t(Scale * Scale);
  for (int j = 0; j < p.h; ++j) {
    uint32_t* out = d.Px32(p.dx, p.dy + j);
    const int sy0 = SrcRect.Top + p.SrcY(j) * Scale;
    for (int i = 0; i < p.w; ++i) {
      const int sx0 = SrcRect.Left + p.SrcX(i) * Scale;
      uint32_t ink = 0;  // 0-bits are ink
      for (int y = sy0; y < sy0 + Scale; ++y) {
        const uint8_t* row = s.Row(y);
        // Bits are read most significant first: x = 10 reads byte 1, bit 5.
        for (int x = sx0; x < sx0 + Scale; ++x) ink += (row[x >> 3] >> (7 - (x & 7)) & 1) ^ 1;
      }
      // Scales the ink count by alpha/256: with scale 2 (4 samples), 3 ink bits and alpha 100 give
      // 300 >> 8 = 1.
      if (alpha < 255) ink = (uint32_t(alpha) * ink) >> 8;
      if (ink == 0) continue;
      uint32_t v = 0;
      // Each of the three low channels becomes the ink-weighted mean of Pixel and the destination;
      // with 4 samples and 2 ink, that is (Pixel + out) / 2.
      for (int shift = 0; shift < 24; shift += 8)
        v |= ((Channel(Pixel, shift) * ink + Channel(out[i], shift) * (samples - ink)) / samples) << shift;
      // Only bits 0..23 are set, so the destination's top byte becomes zero.
      out[i] = v;
    }
  }
}

void TCustomDIBX::DrawCodedGlyph(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect,
                                 std::span<const uint32_t> Colors, bool FlipH, bool FlipV, int Alpha, int Scale) {
  // Alpha runs to 511 here: 255 draws at full strength, lower values blend and higher values add.
  const int alpha = ClampAlpha(Alpha, 511);
  if (alpha == 0 || Source == nullptr) return;
  CheckScale(Scale, "DrawCodedGlyph");
  // Colors[0], [1] and [2] are used for codes 1, 2 and 3.
  if (Colors.size() < 3) throw EDataError("DrawCodedGlyph: needs body, edge and shadow colours");
  detail::Require32(this, "DrawCodedGlyph");
  detail::RequireBits(Source, 4, "DrawCodedGlyph");
  if (!detail::InsideSurface(SrcRect, Source)) return;
  detail::BlitPlan p;
  if (!PlanCells(this, X, Y, SrcRect, Scale, FlipH, FlipV, p)) return;
  LockedRows d(this), s(Source);
  if (!d || !s) return;
  const uint64_t samples = uint64_t(Scale) * uint64_t(Scale);
  // total is the weight sum that means one full pixel, so dividing by it brings each channel back
  // to 0..255.
  const uint64_t total = 256 * samples;
  // Weight per sample of a code: 256 at full strength, Alpha below it, the additive strength above.
  const uint64_t unit = alpha == 255 ? 256 : alpha < 255 ? uint64_t(alpha) : uint64_t(alpha - 256);
  for (int j = 0; j < p.h; ++j) {
    uint32_t* out = d.Px32(p.dx, p.dy + j);
    const int sy0 = SrcRect.Top + p.SrcY(j) * Scale;
    for (int i = 0; i < p.w; ++i) {
      const int sx0 = SrcRect.Left + p.SrcX(i) * Scale;
      std::array<uint64_t, 4> count{};
      for (int y = sy0; y < sy0 + Scale; ++y) {
        const uint8_t* row = s.Row(y);
        // Even x reads the high nibble and odd x the low one; only the low two bits of the nibble
        // count as the code.
        for (int x = sx0; x < sx0 + Scale; ++x) ++count[(x & 1 ? row[x >> 1] : row[x >> 1] >> 4) & 3];
      }
      // A cell made only of code 0 is left untouched.
      if (count[0] == samples) continue;
      if (alpha == 255) {
        // At full strength, a cell made of a single code is written straight from its colour,
        // skipping the division.
        const int solid = count[1] == samples ? 0 : count[2] == samples ? 1 : count[3] == samples ? 2 : -1;
        if (solid >= 0) {
          out[i] = Colors[size_t(solid)];
          continue;
        }
      }
      const uint64_t w1 = unit * count[1], w2 = unit * count[2], w3 = unit * count[3];
      // Blending gives the destination whatever weight is left over; adding keeps the destination
      // at full weight and piles the codes on top. With scale 2, alpha 255 and counts {1,2,1,0},
      // w1 = 512, w2 = 256 and rest = 256 out of a total of 1024.
      const uint64_t rest = alpha > 255 ? total : total - (w1 + w2 + w3);
      uint32_t v = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        uint64_t sum = w1 * Channel(Colors[0], shift) + w2 * Channel(Colors[1], shift) +
                       w3 * Channel(Colors[2], shift) + rest * Channel(out[i], shift);
        // In additive mode each channel saturates at 255 instead of spilling into the next one.
        if (alpha > 255) sum = std::min<uint64_t>(sum, 255 * total);
        v |= uint32_t(sum / total) << shift;
      }
      out[i] = v;
    }
  }
}

// Each byte of the 8-bit Coverage surface is the weight of Pixel over the destination pixel it
// lands on, placed one to one with no reduction.
void TCustomDIBX::DrawCoverage(int X, int Y, TCustomDIBX* Coverage, const TRect& SrcRect, bool FlipH, bool FlipV,
                               uint32_t Pixel, int Alpha) {
  const int alpha = ClampAlpha(Alpha, 255);
  if (alpha == 0 || Coverage == nullptr) return;
  detail::Require32(this, "DrawCoverage");
  detail::RequireBits(Coverage, 8, "DrawCoverage");
  if (!detail::InsideSurface(SrcRect, Coverage)) return;
  detail::BlitPlan p;
  if (!detail::PlanBlit(X, Y, SrcRect, FlipH, FlipV, Coverage->Width(), Coverage->Height(), DrawableRect(), p)) return;
  LockedRows d(this), c(Coverage);
  if (!d || !c) return;
  for (int j = 0; j < p.h; ++j) {
    uint32_t* out = d.Px32(p.dx, p.dy + j);
    const uint8_t* row = c.Row(p.SrcY(j));
    for (int i = 0; i < p.w; ++i) {
      const uint32_t cv = row[p.SrcX(i)];
      // Zero coverage, and destination pixels already equal to Pixel, are left as they are.
      if (cv == 0 || out[i] == Pixel) continue;
      // At full strength the coverage byte is the weight directly; otherwise MaskWeight combines
      // it with alpha.
      const uint32_t w = alpha == 255 ? cv : pixel::MaskWeight(cv, uint32_t(alpha));
      out[i] = pixel::Blend(Pixel, out[i], w);
    }
  }
}

}  // namespace mira
