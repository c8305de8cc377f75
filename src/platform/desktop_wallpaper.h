// Showing a picture as the desktop's wallpaper. Desktops that keep their background in the
// org.gnome.desktop.background settings schema (GNOME and the desktops built on its settings)
// are asked through the gsettings program; on any other desktop nothing is touched.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mira::platform {

// Runs a program (argv[0] looked up on PATH) with its output discarded and returns its exit
// status, or -1 when it could not be started or did not finish in time. Tests put a fake
// desktop in its place.
using DesktopCommand = std::function<int(const std::vector<std::string>& argv)>;

// The real runner: gsettings on PATH, given at most a few seconds; -1 without a session bus
// (gsettings would then keep the values in memory only and report success).
int RunDesktopCommand(const std::vector<std::string>& argv);

// The picture-options value of a style: 0 centred, 1 tiled, any other value stretched.
const char* WallpaperOption(int32_t style);

// Makes the host file `picture` (an absolute path) the wallpaper in `style`: true when the
// desktop has the schema and took the picture (picture-uri; picture-uri-dark as well where the
// desktop has it). False, with nothing changed, when the schema is missing.
bool SetDesktopWallpaper(const std::string& picture, int32_t style, const DesktopCommand& run);

}  // namespace mira::platform
