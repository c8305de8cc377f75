// PNG writing for pictures the player saves (screenshots). The encoder is deterministic: the same
// pixels always give the same bytes, so saved pictures can be compared exactly.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace mira::platform {

// Encodes width x height pixels of 0x00RRGGBB (rows `pitch` bytes apart, top row first) as an
// 8-bit RGB PNG. False with a reason in `error` when the size is unusable or libpng fails.
bool EncodePng(const uint8_t* pixels, ptrdiff_t pitch, int32_t width, int32_t height, std::string& out,
               std::string& error);

// The same with an alpha plane (`alpha_pitch` bytes between its rows), written as RGBA.
bool EncodePngWithAlpha(const uint8_t* pixels, ptrdiff_t pitch, int32_t width, int32_t height, const uint8_t* alpha,
                        ptrdiff_t alpha_pitch, std::string& out, std::string& error);

}  // namespace mira::platform
