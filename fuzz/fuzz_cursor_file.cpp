// Reads a cursor, icon or animated cursor file from arbitrary bytes.
#include <string>

#include "platform/cursor_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mira::platform::CursorImage image;
  std::string error;
  if (mira::platform::DecodeCursorFile(data, size, image, error) &&
      image.bgra.size() != size_t(image.width) * size_t(image.height) * 4)
    __builtin_trap();  // a picture must be exactly as large as it says
  return 0;
}
