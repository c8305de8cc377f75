// The text form of a layered image (".rimt"): the storage settings, then its frames and their
// layers, each layer a PNG or JPEG picture. The builder writes it as the ".rim" of the same name.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace mira::build {

// text: UTF-8; file: its host path (for errors; pictures are found relative to its folder);
// key: the project's image key (used when the text asks for "shuffle"). Returns the ".rim" bytes;
// raises EBuildError "file:line: message".
std::string BuildPicture(std::string_view text, const std::string& file, uint32_t key);

}  // namespace mira::build
