/*
 * Writes raw bytes to stdout or stderr and flushes after each write, so output appears at once and
 * the two streams interleave in call order.
 */
#include "platform/console.h"

#include <cstdio>

namespace mira::platform {

void WriteStdout(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void WriteStderr(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace mira::platform
