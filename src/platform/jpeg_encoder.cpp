/*
 * Encodes blue, green, red rows as a JPEG with full-resolution 4:4:4 colour through TurboJPEG and
 * copies the result into out.
 */
#include <turbojpeg.h>

#include "platform/image_codecs.h"

namespace mira::platform {

bool EncodeJpeg(const uint8_t* rows, int32_t width, int32_t height, int32_t pitch, int quality, std::string& out,
                std::string& error) {
  // Checked before the encoder exists, so this early return has no handle to free.
  if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxDecodedPixels) {
    error = "picture size out of range";
    return false;
  }
  tjhandle tj = tjInitCompress();
  if (!tj) {
    error = "no JPEG encoder";
    return false;
  }
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  // Quality is clamped, so 0 encodes at 1 and 150 encodes at 100.
  bool ok = tjCompress2(tj, rows, width, pitch, height, TJPF_BGR, &jpeg, &size, TJSAMP_444,
                        quality < 1 ? 1 : (quality > 100 ? 100 : quality), 0) == 0;
  if (ok)
    out.assign(reinterpret_cast<const char*>(jpeg), size);
  else
    error = tjGetErrorStr2(tj);
  // The library's buffer is released on both paths.
  tjFree(jpeg);
  tjDestroy(tj);
  return ok;
}

}  // namespace mira::platform
