/*
 * Repacks 32-bit 0x00RRGGBB rows into a tight RGB or RGBA buffer and writes it as a PNG with
 * libpng's simplified API; EncodePng is the case without an alpha plane.
 */
#include "platform/png_encoder.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "platform/image_codecs.h"

namespace mira::platform {

bool EncodePng(const uint8_t* pixels, ptrdiff_t pitch, int32_t width, int32_t height, std::string& out,
               std::string& error) {
  return EncodePngWithAlpha(pixels, pitch, width, height, nullptr, 0, out, error);
}

bool EncodePngWithAlpha(const uint8_t* pixels, ptrdiff_t pitch, int32_t width, int32_t height, const uint8_t* alpha,
                        ptrdiff_t alpha_pitch, std::string& out, std::string& error) {
  // Rejects empty or negative sizes, and pictures over the decoder's pixel limit, before any
  // buffer is sized.
  if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxDecodedPixels) {
    error = "picture size out of range";
    return false;
  }
  // 0x00RRGGBB in memory is B, G, R, X on this little-endian host: repack as R, G, B (, A).
  const size_t channels = alpha ? 4 : 3;
  std::vector<uint8_t> packed(size_t(width) * channels * size_t(height));
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* src = pixels + ptrdiff_t(y) * pitch;
    const uint8_t* a = alpha ? alpha + ptrdiff_t(y) * alpha_pitch : nullptr;
    uint8_t* dst = packed.data() + size_t(y) * size_t(width) * channels;
    // Source pixels are 4 bytes apart; output rows are tightly packed at width times channels
    // bytes each.
    for (int32_t x = 0; x < width; ++x, src += 4, dst += channels) {
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
      if (a) dst[3] = a[x];
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width);
  image.height = png_uint_32(height);
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // The first call, with no buffer, only measures the encoded size; the second writes into out,
  // which is left empty if that call fails.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, packed.data(), 0, nullptr)) {
    error = image.message;
    png_image_free(&image);
    return false;
  }
  out.resize(size);
  bool ok = png_image_write_to_memory(&image, out.data(), &size, 0, packed.data(), 0, nullptr);
  if (!ok) error = image.message;
  out.resize(ok ? size : 0);
  png_image_free(&image);
  return ok;
}

}  // namespace mira::platform
