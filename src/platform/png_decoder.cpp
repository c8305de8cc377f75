/*
 * Decodes a PNG into a BGR plane and an optional alpha plane through libpng's simplified API.
 * TransparentColour separately reads the tRNS colour with the low-level API, so that a single
 * transparent colour stays a colour key instead of becoming alpha.
 */
#include <png.h>

#include <cstring>

#include "platform/image_codecs.h"

namespace mira::platform {

namespace {

struct PngReader {
  png_image image{};
  PngReader() {
    image.version = PNG_IMAGE_VERSION;
  }
  ~PngReader() { png_image_free(&image); }
};

// The single transparent colour of a truecolour or grey PNG, read from its tRNS chunk.
int32_t TransparentColour(const uint8_t* data, size_t size) {
  // Returns -1 when there is no key, when the picture uses a palette, or when libpng fails; a
  // failure longjmps back to the setjmp below and leaves result at -1.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return -1;
  png_infop info = png_create_info_struct(png);
  int32_t result = -1;
  struct Source {
    const uint8_t* p;
    size_t left;
  } src{data, size};
  if (info && !setjmp(png_jmpbuf(png))) {
    png_set_read_fn(png, &src, [](png_structp p, png_bytep out, png_size_t n) {
      auto* s = static_cast<Source*>(png_get_io_ptr(p));
      // Running out of input raises a libpng error rather than reading past the buffer.
      if (n > s->left) png_error(p, "short");
      std::memcpy(out, s->p, n);
      s->p += n;
      s->left -= n;
    });
    png_read_info(png, info);
    png_color_16p colour = nullptr;
    int type = png_get_color_type(png, info);
    int depth = png_get_bit_depth(png, info);
    if (type != PNG_COLOR_TYPE_PALETTE && png_get_tRNS(png, info, nullptr, nullptr, &colour) && colour) {
      // Scales the key to 8 bits: a 16-bit value keeps its high byte and lower depths stretch to
      // 0..255, so depth 4 value 5 gives 5 * 255 / 15 = 85.
      auto to8 = [depth](unsigned v) { return depth == 16 ? v >> 8 : (depth < 8 ? v * 255 / ((1u << depth) - 1) : v); };
      unsigned r, g, b;
      if (type == PNG_COLOR_TYPE_GRAY) {
        r = g = b = to8(colour->gray);
      } else {
        r = to8(colour->red), g = to8(colour->green), b = to8(colour->blue);
      }
      result = int32_t(r << 16 | g << 8 | b);
    }
  }
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  return result;
}

}  // namespace

bool DecodePng(const uint8_t* data, size_t size, DecodedImage& out, std::string& error) {
  PngReader r;
  if (!png_image_begin_read_from_memory(&r.image, data, size)) {
    error = r.image.message;
    return false;
  }
  if (int64_t(r.image.width) * r.image.height > kMaxDecodedPixels) {
    error = "picture too large";
    return false;
  }
  // A truecolour or grey picture with one transparent colour keeps that colour as a key (libpng
  // would make it alpha); a palette picture's transparency comes as alpha.
  bool has_alpha = (r.image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  int32_t transparent = (r.image.format & PNG_FORMAT_FLAG_COLORMAP) ? -1 : TransparentColour(data, size);
  // has_alpha and the key were both taken from the file's own format before this request for BGRA
  // output replaces it.
  r.image.format = PNG_FORMAT_BGRA;
  // With no row stride given, PNG_IMAGE_SIZE means tightly packed rows of 4 bytes a pixel, which
  // matches the zero stride passed below.
  std::vector<uint8_t> bgra(PNG_IMAGE_SIZE(r.image));
  if (!png_image_finish_read(&r.image, nullptr, bgra.data(), 0, nullptr)) {
    error = r.image.message;
    return false;
  }
  out.width = int32_t(r.image.width);
  out.height = int32_t(r.image.height);
  size_t pixels = size_t(out.width) * size_t(out.height);
  out.bgr.resize(pixels * 3);
  out.alpha.clear();
  out.transparent_rgb = transparent;
  if (has_alpha && transparent < 0) out.alpha.resize(pixels);  // a colour key needs no plane
  // The first three bytes of each BGRA pixel are its BGR; the fourth goes to the alpha plane only
  // when that plane was kept.
  for (size_t i = 0; i < pixels; ++i) {
    std::memcpy(&out.bgr[i * 3], &bgra[i * 4], 3);
    if (!out.alpha.empty()) out.alpha[i] = bgra[i * 4 + 3];
  }
  return true;
}

}  // namespace mira::platform
