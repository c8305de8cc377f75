// The way back for pictures: every frame of a layered image, composed as the player composes it,
// written as a PNG whose alpha is the frame's mask.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mira::build {

// file: a ".rim" (or .png/.bmp) host file; key: the project's image key. Writes
// OUTDIR/<name>_<frame>.png (frame numbers from 0) and returns the paths written. Raises
// EBuildError for a file the player's reader refuses.
std::vector<std::string> DecodePicture(const std::string& file, const std::string& out_dir, uint32_t key);

}  // namespace mira::build
