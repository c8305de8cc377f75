// Reads an archive directory (and the entries it names) from arbitrary bytes.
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
  }
  return 0;
}
