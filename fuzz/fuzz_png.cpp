// Loads a PNG picture from arbitrary bytes.
#include "common/error.h"
#include "graphics/rime_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mira::TRimeFrameList list;
  try {
    list.LoadPng(data, size);
  } catch (const mira::EMiraError&) {
  }
  return 0;
}
