// Pictures read from streams: recognised by their first bytes and converted into the surface's
// own format.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "common/error.h"
#include "data/stream.h"
#include "images/rime_encoder.h"
#include "surface_test_support.h"

namespace mira::test {
namespace {

void PutBE(std::string& o, uint32_t v) {
  for (int i = 3; i >= 0; --i) o += char(v >> (8 * i));
}

void Chunk(std::string& png, const char* type, const std::string& body) {
  PutBE(png, uint32_t(body.size()));
  const std::string typed = std::string(type) + body;
  png += typed;
  PutBE(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

// An 8-bit RGB PNG of w x h pixels given as 0x00RRGGBB, top-down.
std::string Png(int w, int h, const std::vector<uint32_t>& px) {
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  PutBE(ihdr, uint32_t(w)), PutBE(ihdr, uint32_t(h));
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);
  Chunk(png, "IHDR", ihdr);
  std::string raw;
  for (int y = 0; y < h; ++y) {
    raw += '\0';  // no filter
    for (int x = 0; x < w; ++x) {
      const uint32_t p = px[size_t(y * w + x)];
      raw += char(p >> 16), raw += char(p >> 8), raw += char(p);
    }
  }
  Chunk(png, "IDAT", Zlib(raw));
  Chunk(png, "IEND", "");
  return png;
}

std::string Bmp24(int w, int h, const std::vector<uint32_t>& px) {
  auto s = MakeSurface(w, h);
  SetPixels(*s, px);
  const std::vector<uint8_t> file = s->SaveToMemory();
  return std::string(file.begin(), file.end());
}

std::unique_ptr<TMemoryStream> Stream(const std::string& bytes, int64_t position) {
  auto s = std::make_unique<TMemoryStream>();
  s->Write(bytes.data(), int64_t(bytes.size()));
  s->SetPosition(position);  // reading starts at 0 wherever the stream stands
  return s;
}

TEST(PictureStream, EachKindIsRecognisedByItsFirstBytes) {
  const std::vector<uint32_t> px = {0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0x123456, 0x654321,
                                    0x010203, 0xA0B0C0, 0x0F0F0F, 0x777777, 0xC0FFEE, 0xFEDCBA};
  // A layered image whose rows are stored in the order of the image key.
  const uint32_t key = 0x2468ACE;
  RimeFileSpec rime;
  rime.version = 101;
  RimeFrameSpec frame;
  frame.width = 3, frame.height = 4;
  RimeLayerSpec layer;
  layer.data = ShuffleRows(Rows24(px, 3, 4), 4, key);
  frame.layers.push_back(layer);
  rime.frames.push_back(frame);
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"bitmap", Bmp24(3, 4, px)},
      {"PNG", Png(3, 4, px)},
      {"layered image", EncodeRime(rime)},
  };
  for (const Case& c : cases) {
    auto s = MakeSurface(1, 1);
    s->LoadFromStream(Stream(c.bytes, 5).get(), key);
    EXPECT_EQ(Pixels(*s), px) << c.name;
    // A 16-bit surface stays 16-bit and gets each channel's top bits.
    auto low = MakeSurface(1, 1, 16);
    low->LoadFromStream(Stream(c.bytes, 0).get(), key);
    EXPECT_EQ(low->BitCount(), 16) << c.name;
    EXPECT_EQ(low->GetPixel(0, 0), 0xF800u) << c.name;
    EXPECT_EQ(low->GetPixel(2, 3), uint32_t(0xFE >> 3 << 11 | 0xDC >> 2 << 5 | 0xBA >> 3)) << c.name;
  }
}

TEST(PictureStream, NothingToReadLeavesTheSurfaceAndDamageIsAnError) {
  auto s = MakeSurface(2, 1);
  s->Fill(9);
  s->LoadFromStream(nullptr, 0);
  s->LoadFromStream(Stream("GIF89a", 0).get(), 0);
  s->LoadFromStream(Stream("", 0).get(), 0);
  EXPECT_EQ(Pixels(*s), std::vector<uint32_t>(2, 9));
  std::string png = Png(2, 2, std::vector<uint32_t>(4, 1));
  png.resize(png.size() - 20);  // cut into the picture data
  EXPECT_THROW(s->LoadFromStream(Stream(png, 0).get(), 0), EDataError);
  EXPECT_THROW(s->LoadFromStream(Stream("BM\x01", 0).get(), 0), EDataError);
  EXPECT_THROW(s->LoadFromStream(Stream("Rime106 and no more", 0).get(), 0), EDataError);
  EXPECT_EQ(Pixels(*s), std::vector<uint32_t>(2, 9));
}

}  // namespace
}  // namespace mira::test
