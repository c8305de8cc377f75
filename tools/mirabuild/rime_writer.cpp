/*
 * Builds a .rim file as one byte string: a 7-byte signature, a length-prefixed 40-byte header
 * taken from the options, then each frame's fields, its layers and two rectangle lists.
 * PictureData stores each layer's colour picture and optional mask as JPEG, plain rows or blocks,
 * then applies zlib unless raw storage was chosen. Block form searches the earlier frames in the
 * list passed down to it, so a layer's data depends on the frames written before it. KeyOrder can
 * permute both row and block order from the options' key.
 */
#include "rime_writer.h"

#include <cstring>
#include <map>

#include "build_error.h"
#include "common/tp_random.h"
#include "data/zlib_codec.h"
#include "platform/image_codecs.h"

namespace mira::build {

namespace {

// Little-endian, lowest byte first: 0x01020304 appends 04 03 02 01, and -1 appends four 0xFF
// bytes.
void Put32(std::string& o, int32_t v) {
  for (int i = 0; i < 4; ++i) o += char(uint32_t(v) >> (8 * i));
}

std::string Zlib(const std::string& s) {
  std::vector<uint8_t> z = ZlibCompress(reinterpret_cast<const uint8_t*>(s.data()), s.size(), 9);
  return std::string(z.begin(), z.end());
}

// Stored item k belongs at order[k] (the generator of the image key in its permutation mode).
std::vector<int32_t> KeyOrder(uint32_t key, int32_t n) {
  TTpRandom r(key);
  r.Reset(n);
  std::vector<int32_t> order;
  // Output slot k takes item order[k]: Rows stores row order[k] k-th, and Blocks writes table
  // entry order[k] k-th.
  for (int32_t k = 0; k < n; ++k) order.push_back(r.NextUnique());
  return order;
}

// Whole rows of Stride bytes each, padding included.
std::string Rows(const TDIBSurface& p, bool keyed, uint32_t key) {
  std::string out;
  std::vector<int32_t> order = keyed ? KeyOrder(key, p.Height()) : std::vector<int32_t>();
  for (int32_t k = 0; k < p.Height(); ++k)
    out.append(reinterpret_cast<const char*>(p.Row(keyed ? order[size_t(k)] : k)), size_t(p.Stride()));
  return out;
}

// One block's pixels, each row as wide as the block (the last column of blocks is narrower).
std::string BlockBytes(const TDIBSurface& p, const TRect& r) {
  const size_t bpp = size_t(p.BytesPerPixel());
  std::string out;
  for (int32_t y = r.Top; y < r.Bottom; ++y)
    out.append(reinterpret_cast<const char*>(p.Row(y) + size_t(r.Left) * bpp), size_t(r.Width()) * bpp);
  return out;
}

// The picture (or mask) that block copies of other frames may name, per frame and layer.
using PictureOf = const TDIBSurface* (*)(const TRimeLayerSource&);
const TDIBSurface* Colour(const TRimeLayerSource& l) { return &l.picture; }
const TDIBSurface* MaskOf(const TRimeLayerSource& l) { return l.picture.Mask(); }

// The grid rounds up, so partial blocks cover the right and bottom edges: 100 pixels wide with bw
// 32 gives 4 columns, the last one 4 pixels wide. Each block's table entry is {-1, 0} when its
// bytes are stored here, {f, l} when frame f, layer l has the same bytes at the same place, or
// {-2, b} when it matches the earlier full-size block b of this picture.
std::string Blocks(const TDIBSurface& p, const std::vector<TRimeFrameSource>& frames, size_t frame, PictureOf pick,
                   const TRimeWriteOptions& o) {
  const int32_t bw = o.block_width, bh = o.block_height;
  const int32_t cols = (p.Width() + bw - 1) / bw, rows = (p.Height() + bh - 1) / bh, n = cols * rows;
  std::vector<std::pair<int32_t, int32_t>> table(size_t(n), {-1, 0});
  std::vector<std::string> raw(static_cast<size_t>(n));
  std::map<std::string, int32_t> seen;  // block bytes -> first block number holding them
  for (int32_t b = 0; b < n; ++b) {
    const int32_t x = (b % cols) * bw, y = (b / cols) * bh;
    const TRect r = Rect(x, y, std::min(x + bw, p.Width()), std::min(y + bh, p.Height()));
    std::string bytes = BlockBytes(p, r);
    // The same block at the same place in a layer of an earlier frame.
    bool found = false;
    // Only frames before this one are searched, and the first match in frame-then-layer order
    // wins. A layer is skipped if its picture or mask is missing, has another bit depth, or is too
    // small to hold the rectangle.
    for (size_t f = 0; f < frame && !found; ++f)
      for (size_t l = 0; l < frames[f].layers.size() && !found; ++l) {
        const TDIBSurface* q = pick(frames[f].layers[l]);
        if (q && q->BitCount() == p.BitCount() && q->Width() >= r.Right && q->Height() >= r.Bottom &&
            BlockBytes(*q, r) == bytes) {
          table[size_t(b)] = {int32_t(f), int32_t(l)};
          found = true;
        }
      }
    if (found) continue;
    // An earlier block of this picture of the same size and pixels.
    const bool full = r.Width() == bw && r.Height() == bh;
    auto it = full ? seen.find(bytes) : seen.end();
    if (it != seen.end()) {
      table[size_t(b)] = {-2, it->second};
      continue;
    }
    if (full) seen.emplace(bytes, b);
    raw[size_t(b)] = std::move(bytes);
  }
  std::string out;
  // The table may follow the key's order, but the stored bytes after it stay in block-number
  // order, one run for each block marked -1.
  std::vector<int32_t> order = o.shuffled ? KeyOrder(o.key, n) : std::vector<int32_t>();
  for (int32_t i = 0; i < n; ++i) {
    const auto& e = table[size_t(o.shuffled ? order[size_t(i)] : i)];
    Put32(out, e.first);
    Put32(out, e.second);
  }
  for (int32_t b = 0; b < n; ++b)
    if (table[size_t(b)].first == -1) out += raw[size_t(b)];
  return out;
}

// The stored data of one layer picture or mask.
std::string PictureData(const TDIBSurface& p, const std::vector<TRimeFrameSource>& frames, size_t frame, bool mask,
                        const TRimeWriteOptions& o) {
  // JPEG colour gets no zlib, and an encoder failure becomes an EBuildError carrying the encoder's
  // message.
  if (o.compression == 2 && !mask) {
    std::string jpeg, error;
    if (!platform::EncodeJpeg(p.Row(0), p.Width(), p.Height(), p.Stride(), o.jpeg_quality, jpeg, error))
      throw EBuildError("JPEG: " + error);
    return jpeg;
  }
  std::string data;
  if (o.compression == 2)  // JPEG files' masks: plain rows, never shuffled or in blocks
    data = Rows(p, false, 0);
  else if (o.block_width > 0 && o.block_height > 0)
    data = Blocks(p, frames, frame, mask ? MaskOf : Colour, o);
  else
    data = Rows(p, o.shuffled, o.key);
  // Compression 1 keeps the bytes raw; 0, and masks under 2, get zlib at level 9.
  return o.compression == 1 ? data : Zlib(data);
}

}  // namespace

// The options are checked before any frame is read. Each frame takes its size from its first
// layer, and every layer must match that size and be 24 bits; errors number frames from 1.
std::string WriteRime(const std::vector<TRimeFrameSource>& frames, const TRimeWriteOptions& o) {
  if (o.compression > 2) throw EBuildError("compression must be zlib, raw or jpeg");
  if (o.block_width < 0 || o.block_height < 0) throw EBuildError("block sizes must not be negative");
  std::string out = "Rime106";
  // Header offsets: 0 version, 16 frame count, 21 shuffled, 22 compression, 24 background, 28 and
  // 32 block size, 36 first-layer-opaque; every other byte stays zero.
  std::string h(40, '\0');
  const int32_t version = 106, count = int32_t(frames.size());
  std::memcpy(&h[0], &version, 4);
  std::memcpy(&h[16], &count, 4);
  h[21] = char(o.shuffled ? 1 : 0);
  h[22] = char(o.compression);
  std::memcpy(&h[24], &o.background, 4);
  std::memcpy(&h[28], &o.block_width, 4);
  std::memcpy(&h[32], &o.block_height, 4);
  h[36] = char(o.first_layer_opaque ? 1 : 0);
  Put32(out, 40);
  out += h;
  for (size_t f = 0; f < frames.size(); ++f) {
    const TRimeFrameSource& fr = frames[f];
    if (fr.layers.empty()) throw EBuildError("frame " + std::to_string(f + 1) + " has no layer");
    const int32_t w = fr.layers[0].picture.Width(), hgt = fr.layers[0].picture.Height();
    Put32(out, 0);  // no name
    Put32(out, fr.transparent);
    Put32(out, fr.delay);
    out += std::string(5, '\0');
    Put32(out, int32_t(fr.layers.size()));
    Put32(out, w);
    Put32(out, hgt);
    Put32(out, 24);
    for (const TRimeLayerSource& l : fr.layers) {
      if (l.picture.Width() != w || l.picture.Height() != hgt || l.picture.BitCount() != 24)
        throw EBuildError("the layers of frame " + std::to_string(f + 1) + " differ in size");
      out += std::string(8, '\0');
      out += char(l.visible ? 1 : 0);
      // A layer with a mask stores -1 here, whatever its own transparent colour.
      Put32(out, l.picture.Mask() ? -1 : l.transparent);
      Put32(out, l.opacity);
      out += char(l.alpha ? 1 : 0);
      Put32(out, 0);  // no name
      // Passing f limits block reuse to frames 0 through f-1.
      std::string data = PictureData(l.picture, frames, f, false, o);
      Put32(out, int32_t(data.size()));
      out += data;
      std::string mask = l.picture.Mask() ? PictureData(*l.picture.Mask(), frames, f, true, o) : std::string();
      Put32(out, int32_t(mask.size()));
      out += mask;
    }
    // rects1 then rects2, each written as a count followed by Left, Top, Right, Bottom for every
    // rectangle.
    for (const auto* list : {&fr.rects1, &fr.rects2}) {
      Put32(out, int32_t(list->size()));
      for (const TRect& r : *list) {
        Put32(out, r.Left);
        Put32(out, r.Top);
        Put32(out, r.Right);
        Put32(out, r.Bottom);
      }
    }
  }
  return out;
}

}  // namespace mira::build
