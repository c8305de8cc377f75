/*
 * Turns one layer's stored bytes into its surface. DecodeRimeData picks the path from the layout:
 * JPEG colour data decodes at once, and zlib data is inflated (straight into the picture when rows
 * are plain). The bytes are then placed as rows, in key order for versions up to 102 or for
 * shuffled files, or as blocks when the header gives a block size. A block may repeat an earlier
 * block of the same surface or copy the block at the same place in a layer of an earlier frame,
 * which is why the layout carries the frames read so far.
 */
#include "graphics/rime_layout.h"

#include <cstring>

#include "common/error.h"
#include "common/tp_random.h"
#include "data/zlib_codec.h"
#include "graphics/rime_image.h"
#include "platform/image_codecs.h"

namespace mira {

namespace {

[[noreturn]] void Damaged(const char* what) { throw EDataError(std::string("画像データが壊れています: ") + what); }

// Position of each stored item: stored item k belongs at order[k].
std::vector<int32_t> KeyOrder(uint32_t key, int32_t n) {
  // The order comes from the generator seeded with the image key and reset for n items.
  std::vector<int32_t> order(static_cast<size_t>(n));
  TTpRandom rng(key);
  rng.Reset(n);
  for (int32_t k = 0; k < n; ++k) order[size_t(k)] = rng.NextUnique();
  return order;
}

void PlaceRows(const uint8_t* data, size_t size, bool keyed, uint32_t key, TDIBSurface& t) {
  const size_t stride = size_t(t.Stride());
  // Each row is stride bytes, padding included; bytes after the last row are ignored.
  if (size < stride * size_t(t.Height())) Damaged("行が足りません");
  if (t.Empty()) return;  // rows of no width hold nothing (and such a picture has no bits to copy into)
  std::vector<int32_t> order = keyed ? KeyOrder(key, t.Height()) : std::vector<int32_t>();
  for (int32_t k = 0; k < t.Height(); ++k)
    std::memcpy(t.Row(keyed ? order[size_t(k)] : k), data + size_t(k) * stride, stride);
}

// Reads one pixel of `bits` bits at index i of a packed row (most significant bits first).
uint32_t PackedPixel(const uint8_t* row, int32_t i, int32_t bits) {
  // For example 1-bit pixel 10 is bit 5 of byte 1; any other bit count is read as 4-bit, so pixel
  // 3 is the low half of byte 1.
  if (bits == 1) return (row[i >> 3] >> (7 - (i & 7))) & 1;
  return (row[i >> 1] >> ((i & 1) ? 0 : 4)) & 15;
}

void CopyBlock(TDIBSurface& t, const TDIBSurface& src, const TRect& r) {
  // The source must share the target's bit count and cover the whole block, since the block keeps
  // its place.
  if (src.BitCount() != t.BitCount() || src.Width() < r.Right || src.Height() < r.Bottom)
    Damaged("ブロックの元が合いません");
  for (int32_t y = r.Top; y < r.Bottom; ++y)
    for (int32_t x = r.Left; x < r.Right; ++x) t.SetPixel(x, y, src.Pixel(x, y));
}

void PlaceBlocks(const uint8_t* data, size_t size, const TRimeLayout& l, bool is_mask, TDIBSurface& t) {
  const int32_t bw = l.block_width, bh = l.block_height;
  // For example a 100-pixel-wide picture with 32-pixel blocks has 4 columns, and the last block is
  // 4 pixels wide.
  const int64_t cols = (int64_t(t.Width()) + bw - 1) / bw, rows = (int64_t(t.Height()) + bh - 1) / bh;
  const int64_t n = cols * rows;
  // The table has one 8-byte entry (source, index) per block, and its size is checked before it is
  // allocated.
  if (n > int64_t(size / 8)) Damaged("ブロック表が足りません");
  std::vector<int32_t> order = l.shuffled ? KeyOrder(l.key, int32_t(n)) : std::vector<int32_t>();
  struct Entry {
    int32_t source = -1, index = 0;
  };
  std::vector<Entry> table(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    Entry e;
    std::memcpy(&e.source, data + i * 8, 4);
    std::memcpy(&e.index, data + i * 8 + 4, 4);
    // When shuffled, stored entry i describes block order[i].
    table[size_t(l.shuffled ? order[size_t(i)] : i)] = e;
  }
  // Literal block data follows the table in block order, and at walks through it.
  size_t at = size_t(n) * 8;
  // 15-bit pictures are stored as 16-bit ones: two bytes a pixel.
  const int32_t bits = t.BitCount() == 15 ? 16 : t.BitCount();
  auto block_rect = [&](int64_t b) {
    int32_t x = int32_t(b % cols) * bw, y = int32_t(b / cols) * bh;
    return Rect(x, y, std::min(x + bw, t.Width()), std::min(y + bh, t.Height()));
  };
  for (int64_t b = 0; b < n; ++b) {
    const Entry& e = table[size_t(b)];
    TRect r = block_rect(b);
    if (e.source == -1) {
      // Rows as wide as this block (narrower in the last column), unaligned.
      const size_t row_bytes = (size_t(bits) * size_t(r.Width()) + 7) / 8;
      // Dividing rather than multiplying keeps a huge block from overflowing the check; for
      // example a 4-bit block 4 pixels wide needs 2 bytes a row.
      if ((size - at) / row_bytes < size_t(r.Height())) Damaged("ブロックが足りません");
      for (int32_t y = r.Top; y < r.Bottom; ++y, at += row_bytes) {
        const uint8_t* src = data + at;
        if (bits < 8) {
          for (int32_t x = r.Left; x < r.Right; ++x) t.SetPixel(x, y, PackedPixel(src, x - r.Left, bits));
        } else {
          std::memcpy(t.Row(y) + size_t(r.Left) * size_t(t.BytesPerPixel()), src, row_bytes);
        }
      }
    } else if (e.source == -2) {
      // Source -2 repeats an earlier block of this surface, which is already placed because blocks
      // go in order; the sizes must match, so an edge block can only copy one of its own size.
      if (e.index < 0 || e.index >= b) Damaged("ブロックの参照が不正です");
      TRect from = block_rect(e.index);
      if (from.Width() != r.Width() || from.Height() != r.Height()) Damaged("ブロックの大きさが合いません");
      for (int32_t y = 0; y < r.Height(); ++y)
        for (int32_t x = 0; x < r.Width(); ++x) t.SetPixel(r.Left + x, r.Top + y, t.Pixel(from.Left + x, from.Top + y));
    } else {
      // The block at the same place in a layer of an earlier frame.
      if (!l.frames || e.source < 0 || e.source >= l.frame_index) Damaged("ブロックの参照が不正です");
      const TRimeFrame& f = *(*l.frames)[size_t(e.source)];
      if (e.index < 0 || size_t(e.index) >= f.layers.size()) Damaged("ブロックの参照が不正です");
      const TDIBSurface& layer = f.layers[size_t(e.index)]->picture;
      // For a mask, the earlier layer's mask is the source.
      const TDIBSurface* src = is_mask ? layer.Mask() : &layer;
      if (!src) Damaged("ブロックの元にマスクがありません");
      CopyBlock(t, *src, r);
    }
  }
}

void PlaceJpeg(const uint8_t* data, size_t size, TDIBSurface& t) {
  if (t.BitCount() == 24) {
    std::string error;
    if (!platform::DecodeJpegInto(data, size, t.Width(), t.Height(), t.Row(0), t.Stride(), error)) Damaged(error.c_str());
    return;
  }
  platform::DecodedImage img;
  std::string error;
  if (!platform::DecodeJpeg(data, size, img, error)) Damaged(error.c_str());
  if (img.width != t.Width() || img.height != t.Height()) Damaged("JPEGの大きさが合いません");
  for (int32_t y = 0; y < t.Height(); ++y) {
    const uint8_t* p = img.bgr.data() + size_t(y) * size_t(img.width) * 3;
    if (t.BitCount() == 24) {
      std::memcpy(t.Row(y), p, size_t(img.width) * 3);
      continue;
    }
    for (int32_t x = 0; x < t.Width(); ++x, p += 3)
      t.SetPixel(x, y, t.BitCount() == 32 ? uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]
                                          : t.RGBToPixel(p[2], p[1], p[0]));
  }
}

}  // namespace

void DecodeRimeData(const uint8_t* data, size_t size, const TRimeLayout& l, bool is_mask, TDIBSurface& t) {
  // Under compression 2 only the colour data is JPEG; masks go on as zlib rows.
  if (l.compression == 2 && !is_mask) return PlaceJpeg(data, size, t);
  const bool keyed_rows = l.version <= 102 || (l.shuffled && l.compression != 2);
  const bool blocks = l.version > 102 && l.block_width > 0 && l.block_height > 0 && l.compression != 2;
  // If this inflate does not succeed, the general path below inflates the data again.
  if ((l.compression == 0 || l.compression == 2) && !keyed_rows && !blocks &&
      ZlibInflateExact(data, size, t.Bits().data(), t.Bits().size()))
    return;  // plain rows inflate straight into the picture
  std::vector<uint8_t> inflated;
  if (l.compression == 0 || l.compression == 2) {
    size_t expected = size_t(t.Stride()) * size_t(t.Height());
    // A zero-sized picture still asks for one byte.
    inflated = ZlibInflate(data, size, expected ? expected : 1);
    data = inflated.data();
    size = inflated.size();
  } else if (l.compression != 1) {
    Damaged("圧縮方式が不正です");
  }
  // Files up to version 102 always store their rows in key order.
  if (l.version <= 102) return PlaceRows(data, size, true, l.key, t);
  if (l.block_width > 0 && l.block_height > 0 && l.compression != 2)  // JPEG files' masks: plain rows
    return PlaceBlocks(data, size, l, is_mask, t);
  PlaceRows(data, size, l.shuffled && l.compression != 2, l.key, t);
}

}  // namespace mira
