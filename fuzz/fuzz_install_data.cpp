// Reads install.dat from arbitrary bytes.
#include "common/error.h"
#include "data/install_data.h"

// Only EMiraError is caught, so any other exception escapes to the fuzzer as a failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mira::TMemoryStream s;
  s.Write(data, int64_t(size));
  s.SetPosition(0);
  mira::TInstallData d;
  try {
    d.LoadFromStream(s);
  } catch (const mira::EMiraError&) {
  }
  return 0;
}
