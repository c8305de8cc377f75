// The Windows face names that Japanese games ask for, and the installed Japanese faces that
// stand in for them.
#pragma once
#include <string>

namespace mira::platform {

// The stand-in family for a Windows face name (UTF-8, ASCII letters in any case), or `face`
// itself when it is not one of those names.
std::string StandInFaceName(const std::string& face);

// The face used when the one asked for is not installed.
inline constexpr const char* kFallbackFace = "IPAGothic";

}  // namespace mira::platform
