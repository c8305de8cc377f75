// Icon-directory files: int16 reserved, int16 type (2 cursor, 1 icon), int16 count, then 16-byte
// entries (width, height, colours, reserved, hot spot x and y as int16, int32 size, int32
// offset). Each picture is a PNG or a bitmap without its file header whose height counts the
// colour rows and the 1-bit transparency mask below them.
#include "platform/cursor_file.h"

#include <algorithm>
#include <cstring>

#include "common/byte_order.h"
#include "platform/image_codecs.h"

namespace mira::platform {

namespace {

// The largest width or height accepted from a bitmap or a PNG picture, which also caps the pixel
// buffer at 256 * 256 * 4 bytes.
constexpr int32_t kMaxCursorSide = 256;

// Records the reason and returns false, so that each failure path is a single return.
bool Fail(std::string& error, const char* why) {
  error = why;
  return false;
}

bool DecodeBitmap(const uint8_t* p, size_t size, CursorImage& out, std::string& error) {
  // The first field is the header's own size, which must be at least 40 and fit inside the
  // picture, because fields up to offset 36 are read below.
  if (size < 40 || Le32(p) < 40 || Le32(p) > size) return Fail(error, "bitmap header cut short");
  const uint32_t header = Le32(p);
  const int32_t w = int32_t(Le32(p + 4)), h2 = int32_t(Le32(p + 8));
  const uint32_t bits = Le16(p + 14), compression = Le32(p + 16);
  // The stored height counts the colour rows and the mask rows, so the picture is half of it; for
  // example, a stored 64 gives 32 rows.
  const int32_t h = h2 / 2;
  if (w <= 0 || h <= 0 || w > kMaxCursorSide || h > kMaxCursorSide) return Fail(error, "cursor size out of range");
  if (compression != 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
    return Fail(error, "unsupported cursor bitmap");
  uint32_t colours = bits <= 8 ? Le32(p + 32) : 0;
  // The palette has the count stored at offset 32, or 2^bits when that count is zero or too large;
  // for example, 8 bits with 0 stored gives 256 four-byte entries.
  if (bits <= 8 && (colours == 0 || colours > (1u << bits))) colours = 1u << bits;
  const size_t table = size_t(header) + size_t(colours) * 4;
  // Rows are padded to 4 bytes; for example, w = 20 at 24 bits gives (480 + 31) / 32 * 4 = 60
  // bytes, and its mask row is (20 + 31) / 32 * 4 = 4 bytes.
  const size_t stride = (size_t(w) * bits + 31) / 32 * 4, mask_stride = (size_t(w) + 31) / 32 * 4;
  if (table + stride * size_t(h) > size) return Fail(error, "cursor bitmap cut short");
  // A picture cut short before its mask is still accepted, and all its pixels are then opaque.
  const bool has_mask = table + stride * size_t(h) + mask_stride * size_t(h) <= size;
  out.width = w;
  out.height = h;
  out.bgra.assign(size_t(w) * size_t(h) * 4, 0);
  bool any_alpha = false;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* row = p + table + stride * size_t(h - 1 - y);  // rows are stored bottom up
    const uint8_t* mask = p + table + stride * size_t(h) + mask_stride * size_t(h - 1 - y);
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* o = &out.bgra[(size_t(y) * size_t(w) + size_t(x)) * 4];
      uint32_t index = 0;
      switch (bits) {
        case 32:
          std::memcpy(o, row + size_t(x) * 4, 4);
          any_alpha |= o[3] != 0;
          // A 32-bit pixel keeps its own alpha and skips the palette and mask steps below.
          continue;
        case 24: std::memcpy(o, row + size_t(x) * 3, 3); break;
        case 8: index = row[x]; break;
        // The high nibble holds the even pixel; for example, byte 0xA3 gives index 10 for x = 0
        // and 3 for x = 1.
        case 4: index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 15; break;
        default: index = (row[x / 8] >> (7 - x % 8)) & 1; break;
      }
      // An index past the palette leaves the pixel's colour black.
      if (bits <= 8 && index < colours) std::memcpy(o, p + header + index * 4, 3);
      const bool transparent = has_mask && ((mask[x / 8] >> (7 - x % 8)) & 1);
      o[3] = transparent ? 0 : 255;
    }
  }
  // A 32-bit picture without any alpha takes its transparency from the mask.
  if (bits == 32 && !any_alpha)
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* mask = p + table + stride * size_t(h) + mask_stride * size_t(h - 1 - y);
      for (int32_t x = 0; x < w; ++x)
        out.bgra[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3] =
            has_mask && ((mask[x / 8] >> (7 - x % 8)) & 1) ? 0 : 255;
    }
  return true;
}

bool DecodeDirectory(const uint8_t* data, size_t size, CursorImage& out, std::string& error) {
  if (size < 6 || Le16(data) != 0 || (Le16(data + 2) != 1 && Le16(data + 2) != 2))
    return Fail(error, "not a cursor file");
  const uint32_t count = Le16(data + 4);
  if (count == 0 || 6 + size_t(count) * 16 > size) return Fail(error, "cursor directory cut short");
  const uint8_t* e = data + 6;  // the first picture
  const uint32_t bytes = Le32(e + 8), offset = Le32(e + 12);
  if (offset > size || bytes > size - offset) return Fail(error, "cursor picture outside the file");
  const uint8_t* pic = data + offset;
  // A picture starting with the 8-byte PNG signature goes to the PNG decoder; anything else is
  // read as a bitmap.
  if (bytes >= 8 && std::memcmp(pic, "\x89PNG\r\n\x1a\n", 8) == 0) {
    DecodedImage img;
    if (!DecodePng(pic, bytes, img, error)) return false;
    if (img.width > kMaxCursorSide || img.height > kMaxCursorSide) return Fail(error, "cursor size out of range");
    out.width = img.width;
    out.height = img.height;
    out.bgra.resize(size_t(img.width) * size_t(img.height) * 4);
    for (size_t i = 0; i < size_t(img.width) * size_t(img.height); ++i) {
      std::memcpy(&out.bgra[i * 4], &img.bgr[i * 3], 3);
      // The decoded pixels are packed three bytes each, and an empty alpha plane makes every pixel
      // opaque.
      out.bgra[i * 4 + 3] = img.alpha.empty() ? 255 : img.alpha[i];
    }
  } else if (!DecodeBitmap(pic, bytes, out, error)) {
    return false;
  }
  const bool cursor = Le16(data + 2) == 2;
  // Only cursor files (type 2) carry a hot spot in the entry, clamped to the picture's last column
  // and row; icons get the top-left corner.
  out.hot_x = cursor ? std::min<int32_t>(int32_t(Le16(e + 4)), out.width - 1) : 0;
  out.hot_y = cursor ? std::min<int32_t>(int32_t(Le16(e + 6)), out.height - 1) : 0;
  return true;
}

// An animated cursor: RIFF "ACON" with a LIST "fram" of "icon" chunks; the first one is shown.
bool DecodeAnimated(const uint8_t* data, size_t size, CursorImage& out, std::string& error) {
  // Chunks follow the 12-byte RIFF header, each a 4-byte id and a 4-byte length, with data padded
  // to an even size.
  for (size_t at = 12; at + 8 <= size;) {
    const uint32_t length = Le32(data + at + 4);
    // A chunk longer than what is left ends the scan, and the search then fails.
    if (length > size - at - 8) break;
    if (std::memcmp(data + at, "LIST", 4) == 0 && length >= 4 && std::memcmp(data + at + 8, "fram", 4) == 0) {
      for (size_t in = at + 12; in + 8 <= at + 8 + length;) {
        const uint32_t n = Le32(data + in + 4);
        if (n > at + 8 + length - in - 8) break;
        // An icon chunk's data is a whole icon-directory file, decoded from its own start with its
        // own size as the bound.
        if (std::memcmp(data + in, "icon", 4) == 0) return DecodeDirectory(data + in + 8, n, out, error);
        in += 8 + n + (n & 1);
      }
    }
    at += 8 + length + (length & 1);
  }
  return Fail(error, "animated cursor without a picture");
}

}  // namespace

bool DecodeCursorFile(const uint8_t* data, size_t size, CursorImage& out, std::string& error) {
  // The image is reset so that no fields from an earlier image survive this call.
  out = CursorImage();
  if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "ACON", 4) == 0)
    return DecodeAnimated(data, size, out, error);
  return DecodeDirectory(data, size, out, error);
}

}  // namespace mira::platform
