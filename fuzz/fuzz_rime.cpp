// Reads a layered image from arbitrary bytes, with the key and the first-frame choice taken from
// the input, then trims and masks what it got.
#include "common/error.h"
#include "graphics/rime_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace mira;
  if (size < 1) return 0;
  TRimeFrameList list(data[0] * 0x01010101u);
  TMemoryStream s;
  s.Write(data + 1, int64_t(size - 1));
  s.SetPosition(0);
  try {
    list.LoadFromStream(s, data[0] & 1);
  } catch (const EMiraError&) {
    return 0;
  }
  for (int32_t i = 0; i < list.Count(); ++i) {
    list.Frame(i).MakeMask();
    list.Frame(i).Trim();
  }
  s.SetPosition(0);
  TRimeFrameList::IsRawLayeredImage(s);
  return 0;
}
