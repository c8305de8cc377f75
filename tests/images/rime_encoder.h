// Writes layered image files byte by byte from the format's description, apart from the reader,
// so that it is checked against files it did not make.
#pragma once
#include <zlib.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/tp_random.h"

namespace mira::test {

inline void Put32(std::string& o, int32_t v) {
  for (int i = 0; i < 4; ++i) o += char(uint32_t(v) >> (8 * i));
}

inline std::string Zlib(const std::string& s) {
  uLongf n = compressBound(uLong(s.size()));
  std::string out(n, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(s.data()), uLong(s.size()), 6);
  out.resize(n);
  return out;
}

// Stored item k of a shuffled sequence of n items belongs at the k-th unique number.
inline std::vector<int32_t> KeyOrder(uint32_t key, int32_t n) {
  TTpRandom r(key);
  r.Reset(n);
  std::vector<int32_t> order;
  for (int32_t k = 0; k < n; ++k) order.push_back(r.NextUnique());
  return order;
}

// Rows (top-down, `stride` bytes each) stored in key order: stored row k is row order[k].
inline std::string ShuffleRows(const std::string& rows, int32_t height, uint32_t key) {
  size_t stride = rows.size() / size_t(height);
  std::vector<int32_t> order = KeyOrder(key, height);
  std::string out;
  for (int32_t k = 0; k < height; ++k) out += rows.substr(size_t(order[size_t(k)]) * stride, stride);
  return out;
}

struct RimeLayerSpec {
  uint8_t visible = 1;
  int32_t transparent = -1;
  int32_t opacity = 255;
  uint8_t alpha = 0;
  std::string data;       // as stored (already compressed, shuffled or in blocks)
  std::string mask;       // as stored; empty: none
};

struct RimeFrameSpec {
  int32_t transparent = -1, delay = 0;
  int32_t width = 0, height = 0, bits = 24;
  std::vector<uint32_t> palette;  // 0x00RRGGBB
  std::vector<RimeLayerSpec> layers;
  std::vector<std::vector<int32_t>> rects1, rects2;  // four values each
  bool no_rects = false;                               // write -1 counts
};

struct RimeFileSpec {
  int32_t version = 106;
  int32_t background = 0;  // Windows colour
  uint8_t shuffled = 0, compression = 1, first_opaque = 0;
  int32_t block_width = 0, block_height = 0;
  int32_t header_size = 40;
  std::vector<RimeFrameSpec> frames;
};

inline std::string EncodeRime(const RimeFileSpec& f) {
  std::string o;
  if (f.version > 0) o += "Rime" + std::to_string(f.version);
  if (f.version < 103) {
    Put32(o, int32_t(f.frames.size()));
    o += '\0';
    if (f.version >= 102) Put32(o, f.background);
  } else {
    std::string h(40, '\0');
    std::memcpy(&h[0], &f.version, 4);
    int32_t n = int32_t(f.frames.size());
    std::memcpy(&h[16], &n, 4);
    h[21] = char(f.shuffled);
    h[22] = char(f.compression);
    std::memcpy(&h[24], &f.background, 4);
    std::memcpy(&h[28], &f.block_width, 4);
    std::memcpy(&h[32], &f.block_height, 4);
    h[36] = char(f.first_opaque);
    Put32(o, f.header_size);
    o += h.substr(0, size_t(f.header_size));
  }
  for (const RimeFrameSpec& fr : f.frames) {
    Put32(o, 3);
    o += "abc";  // a name, skipped
    Put32(o, fr.transparent);
    Put32(o, fr.delay);
    o += std::string(5, '\0');
    Put32(o, int32_t(fr.layers.size()));
    Put32(o, fr.width);
    Put32(o, fr.height);
    Put32(o, fr.bits);
    if (fr.bits <= 8)
      for (uint32_t i = 0; i < (1u << fr.bits); ++i) {
        uint32_t c = i < fr.palette.size() ? fr.palette[i] : 0;
        o += char(c & 255);
        o += char(c >> 8 & 255);
        o += char(c >> 16 & 255);
        o += '\0';
      }
    for (const RimeLayerSpec& l : fr.layers) {
      o += std::string(8, '\0');
      o += char(l.visible);
      Put32(o, l.transparent);
      Put32(o, l.opacity);
      if (f.version > 100) o += char(l.alpha);
      Put32(o, 0);  // empty name
      Put32(o, int32_t(l.data.size()));
      o += l.data;
      if (f.version > 99) {
        Put32(o, int32_t(l.mask.size()));
        o += l.mask;
      }
    }
    if (f.version >= 104) {
      for (const auto* list : {&fr.rects1, &fr.rects2}) {
        if (fr.no_rects) {
          Put32(o, -1);
          continue;
        }
        Put32(o, int32_t(list->size()));
        for (const auto& r : *list)
          for (int32_t v : r) Put32(o, v);
      }
    }
  }
  return o;
}

// Top-down 24-bit rows of 0x00RRGGBB pixels, padded to four bytes.
inline std::string Rows24(const std::vector<uint32_t>& px, int32_t w, int32_t h) {
  std::string o;
  int32_t stride = (w * 24 + 31) / 32 * 4;
  for (int32_t y = 0; y < h; ++y) {
    std::string row;
    for (int32_t x = 0; x < w; ++x) {
      uint32_t c = px[size_t(y * w + x)];
      row += char(c & 255);
      row += char(c >> 8 & 255);
      row += char(c >> 16 & 255);
    }
    row.resize(size_t(stride), '\0');
    o += row;
  }
  return o;
}

// Top-down 8-bit rows, padded to four bytes.
inline std::string Rows8(const std::vector<uint8_t>& v, int32_t w, int32_t h) {
  std::string o;
  int32_t stride = (w + 3) / 4 * 4;
  for (int32_t y = 0; y < h; ++y) {
    std::string row(reinterpret_cast<const char*>(&v[size_t(y * w)]), size_t(w));
    row.resize(size_t(stride), '\0');
    o += row;
  }
  return o;
}

// Bits a pixel takes in stored data: 15-bit pictures are stored as 16-bit ones.
inline int32_t StoredBits(int32_t bits) { return bits == 15 ? 16 : bits; }

// One row of native pixel values (palette indices, 5-5-5 / 5-6-5 words or 0x00RRGGBB), packed
// most significant bits first below 8 bits, little-endian above; no padding.
inline std::string PackRow(const uint32_t* px, int32_t n, int32_t bits) {
  const int32_t stored = StoredBits(bits);
  std::string o(size_t((int64_t(stored) * n + 7) / 8), '\0');
  for (int32_t x = 0; x < n; ++x) {
    if (stored < 8) {
      const int32_t at = x * stored;
      o[size_t(at / 8)] = char(uint8_t(o[size_t(at / 8)]) | (px[x] & ((1u << stored) - 1)) << (8 - stored - at % 8));
    } else {
      for (int32_t b = 0; b < stored / 8; ++b) o[size_t(x * (stored / 8) + b)] = char(px[x] >> (8 * b));
    }
  }
  return o;
}

// Top-down rows of native pixel values, each padded to four bytes.
inline std::string RowsOf(const std::vector<uint32_t>& px, int32_t w, int32_t h, int32_t bits) {
  const size_t stride = size_t((int64_t(w) * StoredBits(bits) + 31) / 32 * 4);
  std::string o;
  for (int32_t y = 0; y < h; ++y) {
    std::string row = PackRow(px.data() + size_t(y) * size_t(w), w, bits);
    row.resize(stride, '\0');
    o += row;
  }
  return o;
}

// The block layout of a w x h picture of native values: the table of (source, index) pairs, one
// per block numbered row by row (empty: every block stored), in key order when shuffled; then
// the rows of each stored block (source -1), each as wide as the block itself (the last column
// and row of blocks are narrower and lower), without padding.
inline std::string EncodeBlocks(const std::vector<uint32_t>& px, int32_t w, int32_t h, int32_t bits, int32_t bw,
                                int32_t bh, std::vector<std::pair<int32_t, int32_t>> table = {}, uint32_t key = 0,
                                bool shuffled = false) {
  const int32_t cols = (w + bw - 1) / bw, rows = (h + bh - 1) / bh, n = cols * rows;
  if (table.empty()) table.assign(size_t(n), {-1, 0});
  std::string o;
  std::vector<int32_t> order = shuffled ? KeyOrder(key, n) : std::vector<int32_t>();
  for (int32_t i = 0; i < n; ++i) {
    auto e = table[size_t(shuffled ? order[size_t(i)] : i)];
    Put32(o, e.first);
    Put32(o, e.second);
  }
  for (int32_t b = 0; b < n; ++b) {
    if (table[size_t(b)].first != -1) continue;
    const int32_t x0 = (b % cols) * bw, y0 = (b / cols) * bh;
    for (int32_t y = y0; y < std::min(y0 + bh, h); ++y)
      o += PackRow(px.data() + size_t(y) * size_t(w) + size_t(x0), std::min(bw, w - x0), bits);
  }
  return o;
}

}  // namespace mira::test
