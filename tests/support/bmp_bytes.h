// Bitmap files for tests, written field by field from the file layout (a 40-byte header, colour
// masks for compression 3, a colour table), so that readers are fed pictures made apart from the
// player's own writer.
#pragma once
#include <cstdint>
#include <vector>

namespace mira::test {

struct BmpShape {
  int width = 2, height = 2, bits = 24;
  bool top_down = false;
  uint32_t compression = 0;
  std::vector<uint32_t> masks = {};    // R, G, B for compression 3
  std::vector<uint32_t> palette = {};  // 0x00RRGGBB
  std::vector<uint8_t> rows = {};      // file rows in file order, padded
};

inline void Put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

inline std::vector<uint8_t> BuildBmp(const BmpShape& s) {
  std::vector<uint8_t> info;
  Put(info, 40, 4);
  Put(info, uint32_t(s.width), 4);
  Put(info, uint32_t(s.top_down ? -s.height : s.height), 4);
  Put(info, 1, 2);
  Put(info, uint32_t(s.bits), 2);
  Put(info, s.compression, 4);
  Put(info, uint32_t(s.rows.size()), 4);
  Put(info, 0, 4), Put(info, 0, 4);
  Put(info, uint32_t(s.palette.size()), 4);
  Put(info, 0, 4);
  for (uint32_t m : s.masks) Put(info, m, 4);
  for (uint32_t c : s.palette) Put(info, c, 4);
  std::vector<uint8_t> out{'B', 'M'};
  Put(out, uint32_t(14 + info.size() + s.rows.size()), 4);
  Put(out, 0, 4);
  Put(out, uint32_t(14 + info.size()), 4);
  out.insert(out.end(), info.begin(), info.end());
  out.insert(out.end(), s.rows.begin(), s.rows.end());
  return out;
}

}  // namespace mira::test
