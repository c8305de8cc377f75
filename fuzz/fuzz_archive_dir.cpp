// Reads an archive directory from arbitrary bytes; every entry it keeps must lie inside them.
#include "common/error.h"
#include "data/vf_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mira::TTpBigMemoryStream big;
  big.Write(data, int64_t(size));
  big.SetPosition(0);
  mira::TVrFileCollection c;
  try {
    c.ReadDirectory(big);
  } catch (const mira::EMiraError&) {
    return 0;
  }
  for (int32_t i = 0; i < c.Count(); ++i) {
    const mira::TVrFile& f = *c.Item(i);
    if (f.size < 0 || f.offset < 0 || f.offset > int64_t(size) - f.size) __builtin_trap();
  }
  return 0;
}
