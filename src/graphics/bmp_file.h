// The .bmp file format: 1, 4, 8, 16, 24 and 32-bit pictures (4 and 8 bits also run-length coded) in,
// 24-bit out, with the fourth byte of 32-bit pixels kept apart.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace mira {

struct TBmpPicture {
  int Width = 0;
  int Height = 0;
  int BitCount = 0;               // as stored in the file
  std::vector<uint32_t> Palette;  // 0x00RRGGBB, for pictures of 8 bits or fewer
  std::vector<uint8_t> Indices;   // Width x Height palette indices, rows top-down (indexed pictures)
  std::vector<uint32_t> Pixels;   // Width x Height 0x00RRGGBB, rows top-down (every picture)
  std::vector<uint8_t> Alpha;     // Width x Height fourth bytes, rows top-down (32-bit pictures)

  bool Indexed() const { return BitCount <= 8; }
  bool Empty() const { return Width == 0 || Height == 0; }
};

// Throws EDataError when the data is not a readable bitmap.
TBmpPicture DecodeBmp(const uint8_t* data, size_t size);

// A 24-bit bottom-up bitmap of Width x Height 0x00RRGGBB pixels given top-down.
std::vector<uint8_t> EncodeBmp24(int Width, int Height, const std::vector<uint32_t>& Pixels);

}  // namespace mira
