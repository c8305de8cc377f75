// The icon of a Windows program file (its first icon group), for the window of a game that is
// played from its original program file.
#pragma once
#include <string>

#include "platform/cursor_file.h"

namespace mira::platform {

// The picture of the first icon group's best image (32 x 32 when it has one, else the largest;
// among those the most colours); false when the file has no icon that can be read.
bool ReadProgramIcon(const std::string& host_path, CursorImage& out);

}  // namespace mira::platform
