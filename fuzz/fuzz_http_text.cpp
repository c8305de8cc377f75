// An HTTP body of arbitrary bytes read as scripts read it: EUC-JP turned into Shift_JIS and its
// lines joined; the conversion must never read past the body, whatever its last byte is.
#include <string>
#include <string_view>

#include "components/http.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the body's size, so that a read past its end is seen.
  const std::string body(reinterpret_cast<const char*>(data), size);
  const std::string text = mira::TMiraHttp::ResponseText(std::string_view(body.data(), body.size()));
  if (text.size() > body.size()) __builtin_trap();  // every step writes at most what it reads
  return 0;
}
