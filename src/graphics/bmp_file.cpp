/*
 * Reads .bmp data into a TBmpPicture and writes 24-bit files. ReadHeader validates the headers and
 * settles size, depth, compression and channel masks, and ReadPalette reads the colour table.
 * DecodeBmp then either runs DecodeRle and looks the indices up in the palette, or unpacks each
 * stored row directly, producing 0x00RRGGBB pixels top-down. Malformed input ends in Fail, which
 * throws EDataError.
 */
#include "graphics/bmp_file.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "common/error.h"
#include "common/byte_order.h"

namespace mira {
namespace {

constexpr size_t kFileHeader = 14;
constexpr int64_t kMaxSide = 32768;  // as for surfaces
constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3;
// Run-length pictures can describe far more pixels than their data holds; beyond this many (4096
// x 4096, far above any picture a game shows) the picture is taken for damaged.
constexpr int64_t kMaxRlePixels = int64_t(1) << 24;

[[noreturn]] void Fail(const std::string& why) { throw EDataError("bitmap file: " + why); }

// A channel mask's value scaled to eight bits (short channels keep their bits at the top). A mask
// with holes in it spans more bits than it has; the result is still held to the channel.
uint32_t Extract(uint32_t v, uint32_t mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  const uint32_t c = (v & mask) >> shift;
  // Short channels shift up and long ones keep their top eight bits. Mask 0x7C00 gives shift 10
  // and 5 bits, so a field of 31 becomes 248; mask 0x3FF has 10 bits, so 1023 becomes 255.
  return (bits >= 8 ? c >> (bits - 8) : c << (8 - bits)) & 0xFF;
}

struct Header {
  int64_t width = 0, height = 0;
  bool top_down = false;
  int bits = 0;
  uint32_t compression = kRgb;
  uint32_t colors_used = 0;
  uint32_t masks[3] = {0, 0, 0};  // R, G, B
  size_t palette_at = 0;
  size_t palette_entry = 4;
};

Header ReadHeader(const uint8_t* data, size_t size) {
  // The 14-byte file header plus the smallest, 12-byte info header must be present before any
  // field is read.
  if (size < kFileHeader + 12 || data[0] != 'B' || data[1] != 'M') Fail("not a bitmap");
  Header h;
  const uint32_t info_size = Le32(data + kFileHeader);
  const uint8_t* info = data + kFileHeader;
  // The 12-byte core header has 16-bit width and height, no compression field and 3-byte
  // colour-table entries.
  if (info_size == 12) {
    h.width = Le16(info + 4);
    h.height = Le16(info + 6);
    h.bits = int(Le16(info + 10));
    h.palette_entry = 3;
  } else if (info_size >= 40 && info_size <= size - kFileHeader) {
    h.width = int32_t(Le32(info + 4));
    h.height = int32_t(Le32(info + 8));
    h.bits = int(Le16(info + 14));
    h.compression = Le32(info + 16);
    h.colors_used = Le32(info + 32);
    if (h.compression == kBitfields) {
      // Masks follow a 40-byte header and lie inside the larger ones.
      if (kFileHeader + 40 + 12 > size) Fail("truncated colour masks");
      for (int i = 0; i < 3; ++i) h.masks[i] = Le32(info + 40 + 4 * i);
    }
  } else {
    Fail("unknown or truncated header");
  }
  // The colour table follows the info header, coming after the three masks when the header is the
  // 40-byte one.
  h.palette_at = kFileHeader + info_size + (info_size == 40 && h.compression == kBitfields ? 12 : 0);
  // A negative height marks rows stored top-down. Because it is held in 64 bits, even the smallest
  // 32-bit value negates without overflow.
  if (h.height < 0) {
    h.top_down = true;
    h.height = -h.height;
  }
  if (h.width < 0 || h.width > kMaxSide || h.height > kMaxSide) Fail("picture size out of range");
  if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 16 && h.bits != 24 && h.bits != 32)
    Fail("unsupported bit count " + std::to_string(h.bits));
  // Masks are accepted only at 16 and 32 bits, and each run-length coding only at its own depth.
  const bool supported = h.compression == kRgb || (h.compression == kBitfields && (h.bits == 16 || h.bits == 32)) ||
                         (h.compression == kRle8 && h.bits == 8) || (h.compression == kRle4 && h.bits == 4);
  if (!supported) Fail("unsupported compression " + std::to_string(h.compression));
  if ((h.compression == kRle8 || h.compression == kRle4) && h.top_down) Fail("top-down run-length picture");
  if ((h.compression == kRle8 || h.compression == kRle4) && h.width * h.height > kMaxRlePixels)
    Fail("run-length picture too large");
  // Uncompressed 16 and 32-bit pixels get the fixed 5-5-5 and 8-8-8 layouts, so the unpacking goes
  // through Extract for both compressions.
  if (h.compression == kRgb && h.bits == 16) h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F;
  if (h.compression == kRgb && h.bits == 32) h.masks[0] = 0xFF0000, h.masks[1] = 0xFF00, h.masks[2] = 0xFF;
  return h;
}

std::vector<uint32_t> ReadPalette(const uint8_t* data, size_t size, const Header& h) {
  if (h.bits > 8) return {};
  const uint32_t max_entries = 1u << h.bits;
  // A count of zero means the full table for the depth, e.g. 256 entries at 8 bits.
  const uint32_t entries = h.colors_used == 0 ? max_entries : h.colors_used;
  if (entries > max_entries) Fail("colour table larger than the bit count allows");
  // Dividing the remaining bytes, rather than multiplying the count, keeps this size check free of
  // overflow.
  if (h.palette_at > size || (size - h.palette_at) / h.palette_entry < entries) Fail("truncated colour table");
  std::vector<uint32_t> palette(entries);
  for (uint32_t i = 0; i < entries; ++i) {
    const uint8_t* e = data + h.palette_at + i * h.palette_entry;
    // Entries store blue, green and red in that order; a fourth byte, where present, is skipped.
    palette[i] = uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
  }
  return palette;
}

// Run-length coded indices (8 bits: one index per count; 4 bits: two alternating nibbles) into
// top-down rows of `indices`. The data runs bottom-up; pixels it skips stay 0. Runs that reach
// past a row's end are cut there, as are deltas past the picture.
void DecodeRle(const uint8_t* p, size_t n, int bits, int width, int height, std::vector<uint8_t>& indices) {
  int64_t x = 0, y = 0;  // y counts rows from the bottom
  size_t at = 0;
  auto put = [&](uint8_t index) {
    // Pixels outside the picture are dropped but still advance x, so a run past a row's end is cut
    // there. y is flipped so that row 0 of indices is the top.
    if (x < width && y < height) indices[size_t(height - 1 - y) * size_t(width) + size_t(x)] = index;
    ++x;
  };
  while (y < height) {
    if (n - at < 2) Fail("truncated run-length data");
    const uint8_t count = p[at], value = p[at + 1];
    at += 2;
    if (count > 0) {  // a run
      // At 4 bits the high nibble comes first: count 5 with value 0x12 gives 1, 2, 1, 2, 1.
      for (int i = 0; i < count; ++i) put(bits == 8 ? value : uint8_t(i % 2 ? value & 0x0F : value >> 4));
      continue;
    }
    if (value == 0) {  // end of row
      x = 0, ++y;
    } else if (value == 1) {  // end of picture
      return;
    } else if (value == 2) {  // move right and up
      if (n - at < 2) Fail("truncated run-length delta");
      x += p[at], y += p[at + 1];
      at += 2;
    } else {  // `value` literal indices, padded to a 16-bit boundary
      const size_t bytes = bits == 8 ? value : (size_t(value) + 1) / 2;
      if (n - at < bytes) Fail("truncated run-length literal");
      for (int i = 0; i < value; ++i) {
        const uint8_t b = p[at + size_t(bits == 8 ? i : i / 2)];
        put(bits == 8 ? b : uint8_t(i % 2 ? b & 0x0F : b >> 4));
      }
      // The literal is padded to an even byte count, so 3 bytes advance 4. If the data ends
      // without the pad byte, at would sit one past n; clamping it to n makes the next length
      // check fail instead of wrapping.
      at += bytes + (bytes & 1);
      at = std::min(at, n);
    }
  }
}

}  // namespace

TBmpPicture DecodeBmp(const uint8_t* data, size_t size) {
  if (data == nullptr) Fail("no data");
  const Header h = ReadHeader(data, size);
  TBmpPicture pic;
  pic.BitCount = h.bits;
  pic.Palette = ReadPalette(data, size, h);
  if (h.width == 0 || h.height == 0) return pic;
  if (h.compression == kRle8 || h.compression == kRle4) {
    const uint64_t rle_at = Le32(data + 10);
    if (rle_at > size) Fail("truncated pixel data");
    pic.Width = int(h.width);
    pic.Height = int(h.height);
    // The indices are zero-filled first because the run-length data may skip pixels.
    pic.Indices.assign(size_t(h.width) * size_t(h.height), 0);
    DecodeRle(data + rle_at, size - rle_at, h.bits, pic.Width, pic.Height, pic.Indices);
    pic.Pixels.resize(pic.Indices.size());
    for (size_t i = 0; i < pic.Indices.size(); ++i) {
      const uint8_t index = pic.Indices[i];
      pic.Pixels[i] = index < pic.Palette.size() ? pic.Palette[index] : 0;
    }
    return pic;
  }
  // Rows are padded to 4 bytes: 3 pixels at 24 bits are 72 bits, rounded up to 96, i.e. 12 bytes.
  const uint64_t row_bytes = (uint64_t(h.width) * uint64_t(h.bits) + 31) / 32 * 4;
  const uint64_t offset = Le32(data + 10);
  // Width and depth are positive here, so row_bytes is not zero, and the division keeps the check
  // free of overflow.
  if (offset > size || (size - offset) / row_bytes < uint64_t(h.height)) Fail("truncated pixel data");
  pic.Width = int(h.width);
  pic.Height = int(h.height);
  const size_t count = size_t(h.width) * size_t(h.height);
  pic.Pixels.resize(count);
  if (pic.Indexed()) pic.Indices.resize(count);
  if (h.bits == 32) pic.Alpha.resize(count);
  for (int y = 0; y < pic.Height; ++y) {
    const uint8_t* row = data + offset + (h.top_down ? y : pic.Height - 1 - y) * row_bytes;
    uint32_t* out = pic.Pixels.data() + size_t(y) * size_t(pic.Width);
    for (int x = 0; x < pic.Width; ++x) {
      switch (h.bits) {
        case 1:
        case 4:
        case 8: {
          const int per_byte = 8 / h.bits;
          // Pixels pack from the high bits. At 4 bits, x=3 is the low nibble of byte 1; at 1 bit,
          // x=0 is bit 7 of byte 0.
          const int shift = 8 - h.bits * (x % per_byte + 1);
          const uint8_t index = uint8_t(row[x / per_byte] >> shift & ((1 << h.bits) - 1));
          pic.Indices[size_t(y) * size_t(pic.Width) + size_t(x)] = index;
          // Indices beyond a short colour table show black.
          out[x] = index < pic.Palette.size() ? pic.Palette[index] : 0;
          break;
        }
        case 16: {
          const uint32_t v = Le16(row + 2 * x);
          out[x] = Extract(v, h.masks[0]) << 16 | Extract(v, h.masks[1]) << 8 | Extract(v, h.masks[2]);
          break;
        }
        case 24:
          out[x] = uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x];
          break;
        default: {
          const uint32_t v = Le32(row + 4 * x);
          out[x] = Extract(v, h.masks[0]) << 16 | Extract(v, h.masks[1]) << 8 | Extract(v, h.masks[2]);
          pic.Alpha[size_t(y) * size_t(pic.Width) + size_t(x)] = row[4 * x + 3];
        }
      }
    }
  }
  return pic;
}

std::vector<uint8_t> EncodeBmp24(int Width, int Height, const std::vector<uint32_t>& Pixels) {
  const size_t row_bytes = (size_t(Width) * 3 + 3) / 4 * 4;
  const size_t image = row_bytes * size_t(Height);
  // The buffer is zero-filled, so padding bytes and the header fields not written below
  // (compression, resolution, colour counts) are zero.
  std::vector<uint8_t> out(kFileHeader + 40 + image, 0);
  auto put16 = [&](size_t at, uint32_t v) { out[at] = uint8_t(v), out[at + 1] = uint8_t(v >> 8); };
  auto put32 = [&](size_t at, uint32_t v) { put16(at, v), put16(at + 2, v >> 16); };
  out[0] = 'B', out[1] = 'M';
  put32(2, uint32_t(out.size()));
  // Pixel data begins right after the two headers, at byte 54. The positive height written below
  // marks the rows as bottom-up.
  put32(10, kFileHeader + 40);
  put32(14, 40);
  put32(18, uint32_t(Width));
  put32(22, uint32_t(Height));
  put16(26, 1);
  put16(28, 24);
  put32(34, uint32_t(image));
  for (int y = 0; y < Height; ++y) {
    // Pixels is read top-down, and its row y goes to file row Height-1-y. Pixels must hold at
    // least Width x Height values.
    uint8_t* row = out.data() + kFileHeader + 40 + size_t(Height - 1 - y) * row_bytes;
    for (int x = 0; x < Width; ++x) {
      const uint32_t p = Pixels[size_t(y) * size_t(Width) + size_t(x)];
      row[3 * x] = uint8_t(p), row[3 * x + 1] = uint8_t(p >> 8), row[3 * x + 2] = uint8_t(p >> 16);
    }
  }
  return out;
}

}  // namespace mira
