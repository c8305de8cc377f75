// Indexed drawing: 4-bit pictures through a 16-colour table, and 8-bit intensity pictures added
// through a 256-colour ramp (the fire effect).
#include <algorithm>
#include <array>

#include "common/error.h"
#include "graphics/blend_pixel.h"
#include "graphics/blit_plan.h"
#include "graphics/dibx.h"
#include "graphics/surface_access.h"

namespace mira {

using detail::ClampAlpha;
using detail::LockedRows;

void TCustomDIBX::DrawIndexed4(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, bool FlipH, bool FlipV,
                               int Alpha, std::span<const uint32_t> Colors) {
  // Up to 511: 255 replaces, lower values blend, and higher values add with strength Alpha - 256.
  const int alpha = ClampAlpha(Alpha, 511);
  if (alpha == 0 || Source == nullptr) return;
  // Throws unless all 16 table entries exist, since any nibble value may appear.
  if (Colors.size() < 16) throw EDataError("DrawIndexed4: needs 16 colours");
  detail::Require32(this, "DrawIndexed4");
  detail::RequireBits(Source, 4, "DrawIndexed4");
  if (!detail::InsideSurface(SrcRect, Source)) return;
  detail::BlitPlan p;
  if (!detail::PlanBlit(X, Y, SrcRect, FlipH, FlipV, Source->Width(), Source->Height(), DrawableRect(), p)) return;
  LockedRows d(this), s(Source);
  if (!d || !s) return;
  for (int j = 0; j < p.h; ++j) {
    uint32_t* out = d.Px32(p.dx, p.dy + j);
    const uint8_t* row = s.Row(p.SrcY(j));
    for (int i = 0; i < p.w; ++i) {
      const int x = p.SrcX(i);
      // Two pixels per byte, high nibble first: x = 5 reads the low nibble of byte 2.
      const uint32_t index = (x & 1 ? row[x >> 1] : row[x >> 1] >> 4) & 0x0F;
      // Pixels whose index equals the source's ColorKey are skipped; a key outside 0..15 never
      // matches.
      if (int32_t(index) == Source->ColorKey) continue;
      const uint32_t c = Colors[index];
      if (alpha == 255) {
        out[i] = c;
      } else if (alpha > 255) {
        // Adding skips colour 0 and destination pixels that are exactly 0xFFFFFF.
        if (c != 0 && out[i] != 0xFFFFFF) out[i] = pixel::Add(c, out[i], uint32_t(alpha - 256));
      } else if (c != out[i]) {
        // Blending is skipped when the colour already equals the destination.
        out[i] = pixel::Blend(c, out[i], uint32_t(alpha));
      }
    }
  }
}

void TCustomDIBX::DrawIndexedAdd(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, int Threshold, bool FlipH,
                                 bool FlipV, int Alpha, std::span<const uint32_t> Colors) {
  const int alpha = ClampAlpha(Alpha, 255);
  if (alpha == 0 || Source == nullptr) return;
  if (Colors.size() < 256) throw EDataError("DrawIndexedAdd: needs 256 colours");
  detail::Require32(this, "DrawIndexedAdd");
  detail::RequireBits(Source, 8, "DrawIndexedAdd");
  detail::BlitPlan p;
  if (!detail::PlanBlit(X, Y, SrcRect, FlipH, FlipV, Source->Width(), Source->Height(), DrawableRect(), p)) return;
  LockedRows d(this), s(Source);
  if (!d || !s) return;
  // Each colour weighted by Alpha once per call; indices below the threshold add nothing.
  std::array<uint32_t, 256> added{};
  // A negative Threshold counts as 0; a Threshold of 256 or more leaves the table all zero, so
  // nothing is drawn.
  for (int i = std::max(Threshold, 0); i < 256; ++i) added[size_t(i)] = pixel::Add(Colors[size_t(i)], 0, uint32_t(alpha));
  for (int j = 0; j < p.h; ++j) {
    uint32_t* out = d.Px32(p.dx, p.dy + j);
    const uint8_t* row = s.Row(p.SrcY(j));
    // The source is walked by pointer from SrcX(0): one byte back per pixel when mirrored, one
    // byte forward otherwise.
    const int step = p.flip_h ? -1 : 1;
    const uint8_t* in = row + p.SrcX(0);
    for (int i = 0; i < p.w; ++i, in += step) {
      const uint32_t c = added[*in];
      // Zero entries, including every index below the threshold, leave the destination unchanged.
      if (c != 0) out[i] = pixel::AddSat(c, out[i]);
    }
  }
}

}  // namespace mira
