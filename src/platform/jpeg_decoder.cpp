/*
 * Decodes JPEG data with TurboJPEG into top-down blue, green, red rows, either into a new
 * DecodedImage or straight into the caller's rows of a known size. Each call makes its own
 * decompressor and destroys it on every path.
 */
#include <turbojpeg.h>

#include "platform/image_codecs.h"

namespace mira::platform {

bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& out, std::string& error) {
  tjhandle tj = tjInitDecompress();
  if (!tj) {
    error = "no JPEG decoder";
    return false;
  }
  int width = 0, height = 0, subsamp = 0, colorspace = 0;
  // The header is read first so that the size is checked before any buffer is allocated.
  bool ok = tjDecompressHeader3(tj, data, static_cast<unsigned long>(size), &width, &height, &subsamp, &colorspace) == 0;
  // 8192 x 8192 is 2^26 pixels and passes; one more row fails.
  if (ok && (width <= 0 || height <= 0 || int64_t(width) * height > kMaxDecodedPixels)) {
    tjDestroy(tj);
    error = "picture too large";
    return false;
  }
  if (ok) {
    out.width = width;
    out.height = height;
    // Rows are packed width * 3 bytes apart, with no padding.
    out.bgr.assign(size_t(width) * size_t(height) * 3, 0);
    out.alpha.clear();
    out.transparent_rgb = -1;
    ok = tjDecompress2(tj, data, static_cast<unsigned long>(size), out.bgr.data(), width, width * 3, height, TJPF_BGR,
                       0) == 0;
  }
  // A header or decode failure reports TurboJPEG's own message.
  if (!ok) error = tjGetErrorStr2(tj);
  tjDestroy(tj);
  return ok;
}

bool DecodeJpegInto(const uint8_t* data, size_t size, int32_t width, int32_t height, uint8_t* rows, int32_t pitch,
                    std::string& error) {
  tjhandle tj = tjInitDecompress();
  if (!tj) {
    error = "no JPEG decoder";
    return false;
  }
  int w = 0, h = 0, subsamp = 0, colorspace = 0;
  bool ok = tjDecompressHeader3(tj, data, static_cast<unsigned long>(size), &w, &h, &subsamp, &colorspace) == 0;
  // The size must match exactly, because the caller sized rows for it.
  if (ok && (w != width || h != height)) {
    tjDestroy(tj);
    error = "JPEG size differs from the picture";
    return false;
  }
  // pitch is passed through, so the caller's rows may be padded.
  if (ok) ok = tjDecompress2(tj, data, static_cast<unsigned long>(size), rows, w, pitch, h, TJPF_BGR, 0) == 0;
  if (!ok) error = tjGetErrorStr2(tj);
  tjDestroy(tj);
  return ok;
}

}  // namespace mira::platform
