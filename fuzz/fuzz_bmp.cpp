// Reads a .bmp picture from arbitrary bytes, then into surfaces of the formats that load pictures,
// and writes what was read back out.
#include "common/error.h"
#include "graphics/bmp_file.h"
#include "graphics/dibx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const mira::TBmpPicture pic = mira::DecodeBmp(data, size);
    // Run-length pictures may be large from little data: the surfaces add nothing new there
    // beyond time.
    if (int64_t(pic.Width) * pic.Height > (int64_t(1) << 20)) return 0;
  } catch (const mira::EMiraError&) {
    return 0;
  }
  for (int bits : {32, 8}) {
    mira::TDIBX surface;
    surface.SetSize(1, 1, bits);
    try {
      surface.LoadFromMemory(data, size);
      (void)surface.SaveToMemory();
    } catch (const mira::EMiraError&) {
    }
  }
  return 0;
}
