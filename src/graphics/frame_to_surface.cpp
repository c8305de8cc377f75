/*
 * Copies a decoded frame into a drawing surface. AssignToSurface resizes the surface to the
 * frame's picture at the surface's present bit depth, copies the pixels row by row and then the
 * two rectangle lists. MaskToSurface copies the picture's mask, if there is one, into an 8-bit
 * surface and reports whether one existed.
 */
#include "graphics/frame_to_surface.h"

#include <cstring>

#include "graphics/dibx.h"
#include "graphics/rime_image.h"

namespace mira {

void AssignToSurface(const TRimeFrame& frame, TCustomDIBX& surface) {
  const TDIBSurface& pic = frame.picture;
  // Read before SetSize, so the resize keeps the surface's current depth.
  const int bits = surface.BitCount();
  surface.SetSize(pic.Width(), pic.Height(), bits);
  for (int32_t y = 0; y < pic.Height(); ++y) {
    const uint8_t* src = pic.Row(y);
    uint8_t* dst = surface.Lock(0, y);
    // The fast path handles a directly locked 32-bit row: three bytes per pixel are taken from 24-
    // or 32-bit sources, stepping 3 or 4 bytes, and the fourth byte is zeroed. All other cases
    // convert each pixel through a colour value.
    if (bits == 32 && dst && (pic.BitCount() == 24 || pic.BitCount() == 32)) {
      const int step = pic.BitCount() / 8;
      for (int32_t x = 0; x < pic.Width(); ++x, src += step, dst += 4) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
        dst[3] = 0;
      }
    } else {
      for (int32_t x = 0; x < pic.Width(); ++x)
        surface.SetPixel(x, y, uint32_t(surface.ColorToPixel(int32_t(pic.PixelToColor(pic.Pixel(x, y))))));
    }
    surface.Unlock();
  }
  surface.RectList1 = frame.rects1;
  surface.RectList2 = frame.rects2;
}

bool MaskToSurface(const TRimeFrame& frame, TCustomDIBX& surface) {
  const TDIBSurface* mask = frame.picture.Mask();
  if (!mask) return false;
  surface.SetSize(mask->Width(), mask->Height(), 8);
  for (int32_t y = 0; y < mask->Height(); ++y) {
    if (uint8_t* dst = surface.Lock(0, y)) {
      // Width bytes are copied per row, one byte per mask pixel.
      std::memcpy(dst, mask->Row(y), size_t(mask->Width()));
    } else {
      for (int32_t x = 0; x < mask->Width(); ++x) surface.SetPixel(x, y, mask->Row(y)[x]);
    }
    surface.Unlock();
  }
  return true;
}

}  // namespace mira
