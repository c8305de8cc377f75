// The program's own output on the terminal: help, version and usage errors.
#pragma once
#include <string_view>

namespace mira::platform {

void WriteStdout(std::string_view text);
void WriteStderr(std::string_view text);

}  // namespace mira::platform
