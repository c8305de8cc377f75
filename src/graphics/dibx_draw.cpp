// One-to-one drawing: copies, constant-alpha, masked and additive drawing.
#include <cstdlib>
#include <cstring>

#include "common/error.h"
#include "graphics/blend_kernels.h"
#include "graphics/blit_rows.h"
#include "graphics/dibx.h"

namespace mira {

using detail::BlitRows32;
using detail::ClampAlpha;
using detail::KeyOf;
using detail::LockedRows;

// Copies Source onto this surface, taking the fast path only when both share size, pitch and
// stored bit count.
void TCustomDIBX::Assign(TCustomDIBX* Source) {
  if (Source == nullptr || Source == this) return;
  if (Source->Width() == Width() && Source->Height() == Height() && Source->Pitch() == Pitch() &&
      Source->StoredBitCount() == StoredBitCount() && Pitch() != 0 && Height() > 0) {
    LockedRows from(Source), to(this);
    if (from && to) {
      // One move of the whole bitmap, from whichever row lies lowest in memory.
      const int first = Pitch() > 0 ? 0 : Height() - 1;
      std::memcpy(to.Row(first), from.Row(first), size_t(std::abs(Pitch())) * size_t(Height()));
      return;
    }
  }
  // The general path: Draw raises EDataError when bit counts differ and ignores ColorKey, because
  // Transparent is false.
  Draw(0, 0, Source, Rect(0, 0, Source->Width(), Source->Height()), false, false, false);
}

namespace {

// Raw copy for the byte-sized formats other than 32 bits.
void DrawBytes(TCustomDIBX* dst, int X, int Y, TCustomDIBX* src, const TRect& SrcRect, bool Transparent, bool FlipH,
               bool FlipV) {
  // Bytes per stored pixel: 15 bits give 2, since those pixels are stored in 16 bits.
  const int bytes = (dst->StoredBitCount() + 7) / 8;
  if (dst->StoredBitCount() < 8) throw EDataError("Draw: 1-bit and 4-bit surfaces cannot be drawn onto");
  const auto src_copy = detail::CopyIfAliased(src, dst);
  detail::BlitPlan p;
  // PlanBlit clips against DrawableRect; false means nothing of the source is visible.
  if (!detail::PlanBlit(X, Y, SrcRect, FlipH, FlipV, src->Width(), src->Height(), dst->DrawableRect(), p)) return;
  LockedRows d(dst), s(src);
  if (!d || !s) return;
  const detail::KeyTest key = KeyOf(src, Transparent);
  for (int j = 0; j < p.h; ++j) {
    // SrcY and SrcX map destination steps to source positions with any flips applied.
    const uint8_t* srow = s.Row(p.SrcY(j));
    uint8_t* drow = d.Row(p.dy + j) + ptrdiff_t(p.dx) * bytes;
    for (int i = 0; i < p.w; ++i) {
      const uint8_t* sp = srow + ptrdiff_t(p.SrcX(i)) * bytes;
      if (key.keyed) {
        // Zeroed first so that a 2- or 3-byte pixel compares against the key with its unused high
        // bytes empty.
        uint32_t v = 0;
        std::memcpy(&v, sp, size_t(bytes));
        if (v == key.key) continue;
      }
      std::memcpy(drow + ptrdiff_t(i) * bytes, sp, size_t(bytes));
    }
  }
}

}  // namespace

void TCustomDIBX::Draw(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, bool Transparent, bool FlipH,
                       bool FlipV) {
  if (Source == nullptr) return;
  // Copies never convert formats: both surfaces must report the same bit count.
  if (Source->BitCount() != BitCount()) throw EDataError("Draw: source and destination bit counts differ");
  if (BitCount() != 32) return DrawBytes(this, X, Y, Source, SrcRect, Transparent, FlipH, FlipV);
  const detail::KeyTest key = KeyOf(Source, Transparent);
  const BlendKernels& k = ActiveKernels();
  BlitRows32(this, X, Y, Source, SrcRect, FlipH, FlipV, nullptr, "Draw",
             [&](uint32_t* d, const uint32_t* s, const uint8_t*, int n) {
               // With a key, copy_key leaves out source pixels equal to it; without one, the row
               // is a plain memcpy.
               if (key.keyed)
                 k.copy_key(d, s, n, key.key);
               else
                 std::memcpy(d, s, size_t(n) * 4);
             });
}

void TCustomDIBX::DrawMask(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, bool FlipH, bool FlipV,
                           TCustomDIBX* Mask) {
  // A null mask draws nothing; the mask's 8-bit values weigh each source pixel.
  if (Mask == nullptr) return;
  const BlendKernels& k = ActiveKernels();
  BlitRows32(this, X, Y, Source, SrcRect, FlipH, FlipV, Mask, "DrawMask",
             [&](uint32_t* d, const uint32_t* s, const uint8_t* m, int n) { k.mask(d, s, m, n); });
}

void TCustomDIBX::DrawAlpha(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, bool Transparent, bool FlipH,
                            bool FlipV, int Alpha) {
  // After ClampAlpha, an opacity of 0 returns before any pixel is read.
  const uint32_t a = uint32_t(ClampAlpha(Alpha, 255));
  if (a == 0 || Source == nullptr) return;
  const detail::KeyTest key = KeyOf(Source, Transparent);
  const BlendKernels& k = ActiveKernels();
  BlitRows32(this, X, Y, Source, SrcRect, FlipH, FlipV, nullptr, "DrawAlpha",
             [&](uint32_t* d, const uint32_t* s, const uint8_t*, int n) { k.alpha(d, s, n, a, key.keyed, key.key); });
}

void TCustomDIBX::DrawAlphaMask(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, bool FlipH, bool FlipV,
                                TCustomDIBX* Mask, int Alpha) {
  // Both the constant opacity and the mask values go to the kernel, so a pixel shows only where
  // both are nonzero.
  const uint32_t a = uint32_t(ClampAlpha(Alpha, 255));
  if (a == 0 || Mask == nullptr) return;
  const BlendKernels& k = ActiveKernels();
  BlitRows32(this, X, Y, Source, SrcRect, FlipH, FlipV, Mask, "DrawAlphaMask",
             [&](uint32_t* d, const uint32_t* s, const uint8_t* m, int n) { k.alpha_mask(d, s, m, n, a); });
}

void TCustomDIBX::DrawAdd(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, bool /*Transparent*/, bool FlipH,
                          bool FlipV, int Alpha) {
  const uint32_t a = uint32_t(ClampAlpha(Alpha, 255));
  if (a == 0 || Source == nullptr) return;
  // Additive drawing always leaves key pixels out, whatever Transparent says.
  const detail::KeyTest key = KeyOf(Source, true);
  const BlendKernels& k = ActiveKernels();
  BlitRows32(this, X, Y, Source, SrcRect, FlipH, FlipV, nullptr, "DrawAdd",
             [&](uint32_t* d, const uint32_t* s, const uint8_t*, int n) { k.add(d, s, n, a, key.keyed, key.key); });
}

// Adds the source scaled by mask and opacity; unlike DrawAdd, no colour key is applied here.
void TCustomDIBX::DrawAddMask(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, bool FlipH, bool FlipV,
                              TCustomDIBX* Mask, int Alpha) {
  const uint32_t a = uint32_t(ClampAlpha(Alpha, 255));
  if (a == 0 || Mask == nullptr) return;
  const BlendKernels& k = ActiveKernels();
  BlitRows32(this, X, Y, Source, SrcRect, FlipH, FlipV, Mask, "DrawAddMask",
             [&](uint32_t* d, const uint32_t* s, const uint8_t* m, int n) { k.add_mask(d, s, m, n, a); });
}

}  // namespace mira
