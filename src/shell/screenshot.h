// --screenshot: the presented picture as a PNG file.
#pragma once
#include <string>

#include "platform/display.h"

namespace mira {

// Writes the picture; false (said on stderr) when nothing was presented or the file could not be
// written.
bool SaveScreenshot(const std::string& path, const platform::PictureView& picture);

}  // namespace mira
