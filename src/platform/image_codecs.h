// Picture decoders for PNG and JPEG data held in memory. Both give top-down rows of 8-bit
// blue, green, red triples (the byte order of 24-bit bitmaps) and, for PNG, the alpha plane.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mira::platform {

struct DecodedImage {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> bgr;    // width * 3 bytes per row
  std::vector<uint8_t> alpha;  // width bytes per row; empty when the picture has no alpha
  // A PNG's single transparent colour (tRNS of a truecolour or grey picture), as 0x00RRGGBB;
  // -1 when there is none. Palette transparency comes as alpha instead.
  int32_t transparent_rgb = -1;
};

// Largest picture a decoder accepts: beyond it the data is damaged or hostile.
constexpr int64_t kMaxDecodedPixels = int64_t(1) << 26;

// False with a reason in `error` for data that is not a well-formed picture of that kind.
bool DecodePng(const uint8_t* data, size_t size, DecodedImage& out, std::string& error);
bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& out, std::string& error);
// Decodes a JPEG of exactly width x height straight into rows of blue, green, red bytes `pitch`
// bytes apart; false (with a reason) for damaged data or another size.
bool DecodeJpegInto(const uint8_t* data, size_t size, int32_t width, int32_t height, uint8_t* rows, int32_t pitch,
                    std::string& error);

// Encodes rows of blue, green, red bytes (`pitch` bytes apart) as a baseline JPEG of the given
// quality (1..100) with full-resolution colour.
bool EncodeJpeg(const uint8_t* rows, int32_t width, int32_t height, int32_t pitch, int quality, std::string& out,
                std::string& error);

}  // namespace mira::platform
