// Reads a selection-image map file from arbitrary bytes and paints every region it holds into a
// small mask, and tests a few points against each.
#include "common/error.h"
#include "components/map_file.h"
#include "data/stream.h"
#include "graphics/dibx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace mira;
  TMemoryStream s;
  s.Write(data, int64_t(size));
  s.SetPosition(0);
  TMapFile map;
  try {
    map = ReadMapFile(s);
  } catch (const EMiraError&) {
    return 0;
  }
  TDIBX mask;
  mask.SetSize(64, 48, 8);
  for (const TMapRegion& r : map.Regions) {
    r.Paint(mask, 1);
    for (int32_t y = -2; y < 50; y += 7)
      for (int32_t x = -2; x < 66; x += 9) r.Contains(x, y);
  }
  return 0;
}
