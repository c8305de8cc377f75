// The desktop's clipboard as UTF-8 text. With a window open it is the desktop's own; without one
// (a headless run, a test) it is a clipboard of the process, so copying and pasting still work.
#pragma once
#include <string>

namespace mira::platform {

void SetClipboardText(const std::string& utf8);
// False when the clipboard holds no text.
bool GetClipboardText(std::string& utf8);

}  // namespace mira::platform
