// Cursor files (".cur", and the first picture of an animated ".ani"): the picture as 32-bit
// pixels with alpha, and the hot spot. The window installs it as the mouse cursor.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mira::platform {

struct CursorImage {
  int32_t width = 0, height = 0;
  int32_t hot_x = 0, hot_y = 0;
  std::vector<uint8_t> bgra;  // width * 4 bytes per row, top row first; alpha 0 is transparent
};

// False with a reason for data that is no cursor (or icon) file this reader knows.
bool DecodeCursorFile(const uint8_t* data, size_t size, CursorImage& out, std::string& error);

}  // namespace mira::platform
