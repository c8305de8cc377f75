// PNG files for tests, written by libpng from RGBA pixels (top row first), so that readers are
// fed pictures made apart from the player's own code.
#pragma once
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace mira::test {

inline std::string PngFromRgba(int32_t w, int32_t h, const std::vector<uint8_t>& rgba) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = uint32_t(w);
  img.height = uint32_t(h);
  img.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&img, nullptr, &size, 0, rgba.data(), 0, nullptr);
  std::string out(size, '\0');
  png_image_write_to_memory(&img, out.data(), &size, 0, rgba.data(), 0, nullptr);
  out.resize(size);
  return out;
}

// An n x n picture of one opaque colour.
inline std::string SolidPng(int32_t n, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> px;
  for (int32_t i = 0; i < n * n; ++i) px.insert(px.end(), {r, g, b, 255});
  return PngFromRgba(n, n, px);
}

}  // namespace mira::test
