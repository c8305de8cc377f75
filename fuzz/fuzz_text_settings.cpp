// Text settings from arbitrary bytes at a version the first byte picks; what loads writes back
// the same way.
#include "common/error.h"
#include "data/stream.h"
#include "text/markup_word.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int32_t version = 100 + data[0] % 16;
  mira::TTpWord w;
  mira::TMemoryStream s;
  s.Write(data + 1, int64_t(size - 1));
  s.SetPosition(0);
  try {
    w.LoadSettings(s, version);
  } catch (const mira::EMiraError&) {
    return 0;
  }
  mira::TMemoryStream first;
  w.SaveSettings(first);
  mira::TTpWord again;
  first.SetPosition(0);
  again.LoadSettings(first, 111);
  mira::TMemoryStream second;
  again.SaveSettings(second);
  if (first.Bytes() != second.Bytes()) __builtin_trap();
  return 0;
}
