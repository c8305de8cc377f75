// Reading and writing .bmp pictures into surfaces. The surface keeps its own pixel format: the
// picture is converted into it as the display's bit-block transfer would.
#include <bit>
#include <string>

#include "common/cp932.h"
#include "common/error.h"
#include "graphics/bmp_file.h"
#include "graphics/color_convert.h"
#include "graphics/dibx.h"
#include "platform/host_file.h"
#include "platform/host_files.h"

namespace mira {
namespace {

// Host files larger than this are not taken for pictures: a surface holds at most 1 GB.
constexpr int64_t kMaxFileBytes = int64_t(1) << 30;

// A native pixel back to 0x00RRGGBB; short channels keep their bits at the top.
uint32_t PixelToRgb(uint32_t p, const TCustomDIBX& s, const uint8_t* palette) {
  if (s.BitCount() <= 8) {
    const uint8_t* e = palette + 4 * (p & 0xFF);
    return uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
  }
  if (s.BitCount() >= 24) return p & 0xFFFFFF;
  auto channel = [&](uint32_t mask) {
    if (mask == 0) return 0u;
    const int shift = std::countr_zero(mask), bits = std::popcount(mask);
    return ((p & mask) >> shift) << (8 - bits) & 0xFF;
  };
  return channel(s.RMask()) << 16 | channel(s.GMask()) << 8 | channel(s.BMask());
}

// ".bmp" in any letter case. The dot cannot be the second byte of a double-byte character, so
// the three letters after it are single-byte characters too.
bool IsBmpName(std::string_view name) {
  return name.size() >= 4 && LowerCase(name.substr(name.size() - 4)) == ".bmp";
}

std::string Named(std::string_view name, const char* what) {
  return Format("%.*s:%s", int(name.size()), name.data(), what);
}

}  // namespace

void TCustomDIBX::LoadFromMemory(const uint8_t* Data, size_t Size) {
  const TBmpPicture pic = DecodeBmp(Data, Size);
  if (pic.Empty()) return;
  const int bits = BitCount();
  if (bits == 0) return;  // a surface without pixels of its own
  if (bits <= 8 && !(pic.Indexed() && pic.BitCount <= bits))
    throw EDataError("bitmap file: a " + std::to_string(pic.BitCount) + "-bit picture cannot be loaded into a " +
                     std::to_string(bits) + "-bit surface");
  SetSize(pic.Width, pic.Height, bits);
  if (bits <= 8) {
    uint8_t palette[256 * 4] = {};
    for (size_t i = 0; i < pic.Palette.size(); ++i) {
      palette[4 * i] = uint8_t(pic.Palette[i]);
      palette[4 * i + 1] = uint8_t(pic.Palette[i] >> 8);
      palette[4 * i + 2] = uint8_t(pic.Palette[i] >> 16);
    }
    SetPalette(palette);
  }
  for (int y = 0; y < pic.Height; ++y) {
    for (int x = 0; x < pic.Width; ++x) {
      const size_t at = size_t(y) * size_t(pic.Width) + size_t(x);
      SetPixel(x, y, bits <= 8 ? pic.Indices[at] : RgbToPixelFor(pic.Pixels[at], bits, RMask(), GMask(), BMask()));
    }
  }
  Changed();
}

std::vector<uint8_t> TCustomDIBX::SaveToMemory() const {
  uint8_t palette[256 * 4] = {};
  GetPalette(palette);
  const int w = Width(), h = Height();
  std::vector<uint32_t> rgb(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) rgb[size_t(y) * size_t(w) + size_t(x)] = PixelToRgb(GetPixel(x, y), *this, palette);
  return EncodeBmp24(w, h, rgb);
}

void TCustomDIBX::LoadFromFile(std::string_view FileName) {
  if (!IsBmpName(FileName) || !platform::FileExists(FileName)) return;
  platform::HostFile f;
  if (!f.Open(FileName, platform::OpenAccess::Read)) throw EMiraError(Named(FileName, "ファイルが開けません"));
  const int64_t size = f.Size();
  if (size < 0 || size > kMaxFileBytes) throw EDataError(Named(FileName, "ファイルが大きすぎます"));
  std::vector<uint8_t> bytes(size_t(size), 0);
  if (f.Read(bytes.data(), size) != size) throw EDataError(Named(FileName, "読み込みエラー"));
  LoadFromMemory(bytes.data(), bytes.size());
}

void TCustomDIBX::SaveToFile(std::string_view FileName) {
  if (!IsBmpName(FileName)) return;
  const std::vector<uint8_t> bytes = SaveToMemory();
  platform::HostFile f;
  if (!f.Create(FileName) || f.Write(bytes.data(), int64_t(bytes.size())) != int64_t(bytes.size()))
    throw EMiraError(Named(FileName, "ファイルが作れません"));
}

}  // namespace mira
