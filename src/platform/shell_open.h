// Handing a document or address to the desktop's default application.
#pragma once
#include <string_view>

namespace mira::platform {

// Starts the desktop's opener (xdg-open) on target (UTF-8) without waiting for it and without a
// shell in between, so the text is never interpreted. False when it could not be started.
bool ShellOpen(std::string_view target);

}  // namespace mira::platform
