// Loads a page (with every command record) from arbitrary bytes.
#include "common/error.h"
#include "script/page.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mira::TMemoryStream s;
  s.Write(data, int64_t(size));
  s.SetPosition(0);
  mira::TPage page;
  try {
    page.LoadFromStream(s, "fuzz.msb");
  } catch (const mira::EMiraError&) {
  }
  return 0;
}
