// Pictures from streams, recognised by their first bytes: bitmaps, PNG pictures and the first
// frame of layered images, converted into the surface's own pixel format.
#include <cstring>
#include <string>
#include <vector>

#include "common/error.h"
#include "data/stream.h"
#include "graphics/color_convert.h"
#include "graphics/dibx.h"
#include "graphics/rime_image.h"
#include "platform/image_codecs.h"

namespace mira {
namespace {

// Streams larger than this are not taken for pictures: a surface holds at most 1 GB.
constexpr int64_t kMaxStreamBytes = int64_t(1) << 30;

std::vector<uint8_t> ReadWhole(TStream& s) {
  const int64_t size = s.GetSize();
  if (size < 0 || size > kMaxStreamBytes) throw EDataError("picture stream: size out of range");
  std::vector<uint8_t> bytes(size_t(size), 0);
  s.SetPosition(0);
  s.ReadBuffer(bytes.data(), size);
  return bytes;
}

// Puts a w x h picture given as 0x00RRGGBB pixels into a surface of 15 bits or more.
template <class RgbAt>
void PutTrueColour(TCustomDIBX& s, int w, int h, RgbAt&& rgb_at) {
  const int bits = s.BitCount();
  if (bits <= 8)
    throw EDataError("picture stream: a true-colour picture cannot be loaded into a " + std::to_string(bits) +
                     "-bit surface");
  s.SetSize(w, h, bits);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.SetPixel(x, y, RgbToPixelFor(rgb_at(x, y), bits, s.RMask(), s.GMask(), s.BMask()));
  s.Changed();
}

void PutPicture(TCustomDIBX& s, const TDIBSurface& pic) {
  if (pic.Empty()) return;
  const int bits = s.BitCount();
  if (bits <= 8 && pic.BitCount() <= bits) {  // indices with their colour table
    s.SetSize(pic.Width(), pic.Height(), bits);
    uint8_t palette[256 * 4] = {};
    for (size_t i = 0; i < pic.Palette().size() && i < 256; ++i) {
      const uint32_t c = pic.Palette()[i];
      palette[4 * i] = uint8_t(c), palette[4 * i + 1] = uint8_t(c >> 8), palette[4 * i + 2] = uint8_t(c >> 16);
    }
    s.SetPalette(palette);
    for (int y = 0; y < pic.Height(); ++y)
      for (int x = 0; x < pic.Width(); ++x) s.SetPixel(x, y, pic.Pixel(x, y));
    s.Changed();
    return;
  }
  PutTrueColour(s, pic.Width(), pic.Height(), [&](int x, int y) { return pic.PixelToRGB(pic.Pixel(x, y)); });
}

}  // namespace

void TCustomDIBX::LoadFromStream(TStream* Stream, uint32_t Key) {
  if (Stream == nullptr || BitCount() == 0) return;
  uint8_t head[4] = {};
  Stream->SetPosition(0);
  const int64_t got = Stream->Read(head, 4);
  Stream->SetPosition(0);
  if (got >= 2 && head[0] == 'B' && head[1] == 'M') {
    const std::vector<uint8_t> bytes = ReadWhole(*Stream);
    LoadFromMemory(bytes.data(), bytes.size());
  } else if (got == 4 && std::memcmp(head + 1, "PNG", 3) == 0) {
    const std::vector<uint8_t> bytes = ReadWhole(*Stream);
    platform::DecodedImage image;
    std::string error;
    if (!platform::DecodePng(bytes.data(), bytes.size(), image, error)) throw EDataError("PNG picture: " + error);
    if (image.width <= 0 || image.height <= 0) return;
    PutTrueColour(*this, image.width, image.height, [&](int x, int y) {
      const uint8_t* p = image.bgr.data() + (size_t(y) * size_t(image.width) + size_t(x)) * 3;
      return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    });
  } else if (got == 4 && std::memcmp(head, "Rime", 4) == 0) {
    TRimeFrameList frames(Key);
    frames.LoadFromStream(*Stream, true);
    if (frames.Count() > 0) PutPicture(*this, frames.Frame(0).picture);
  }
}

}  // namespace mira
