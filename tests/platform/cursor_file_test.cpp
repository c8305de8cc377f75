#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/cursor_file.h"

namespace mira::platform {
namespace {

void Put16(std::string& o, uint32_t v) { o += char(v & 255), o += char(v >> 8 & 255); }
void Put32(std::string& o, uint32_t v) { Put16(o, v & 0xFFFF), Put16(o, v >> 16); }

// A cursor file with one 2 x 2 picture of `bits` bits: top row red, green; bottom row blue,
// white; the mask makes the bottom-right pixel transparent. Hot spot (1, 0).
std::string Cursor(uint32_t bits, uint16_t type = 2) {
  std::string bmp;
  Put32(bmp, 40);
  Put32(bmp, 2);
  Put32(bmp, 4);  // colour rows and mask rows
  Put16(bmp, 1);
  Put16(bmp, bits);
  Put32(bmp, 0);
  Put32(bmp, 0);
  Put32(bmp, 0);
  Put32(bmp, 0);
  Put32(bmp, bits == 8 ? 4 : 0);
  Put32(bmp, 0);
  const uint32_t colours[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};  // as B, G, R bytes below
  auto bgr = [](uint32_t rgb) { return std::string{char(rgb & 255), char(rgb >> 8 & 255), char(rgb >> 16 & 255)}; };
  if (bits == 8)
    for (uint32_t c : {0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFFFFu}) bmp += bgr(c) + '\0';
  // Rows bottom up: blue, white; then red, green.
  if (bits == 24) {
    bmp += bgr(0x0000FF) + bgr(0xFFFFFF) + std::string(2, '\0');
    bmp += bgr(0xFF0000) + bgr(0x00FF00) + std::string(2, '\0');
  } else {
    bmp += std::string{2, 3, 0, 0};
    bmp += std::string{0, 1, 0, 0};
  }
  (void)colours;
  bmp += std::string{0x40, 0, 0, 0};  // bottom mask row: the second pixel transparent
  bmp += std::string{0, 0, 0, 0};
  std::string f;
  Put16(f, 0);
  Put16(f, type);
  Put16(f, 1);
  f += char(2), f += char(2), f += char(0), f += char(0);
  Put16(f, 1);  // hot spot x
  Put16(f, 0);  // hot spot y
  Put32(f, uint32_t(bmp.size()));
  Put32(f, 22);
  return f + bmp;
}

uint32_t Pixel(const CursorImage& c, int x, int y) {
  uint32_t v;
  std::memcpy(&v, &c.bgra[size_t(y * c.width + x) * 4], 4);
  return v;
}

TEST(CursorFile, PicturesMasksAndHotSpots) {
  for (uint32_t bits : {24u, 8u}) {
    SCOPED_TRACE(bits);
    const std::string f = Cursor(bits);
    CursorImage c;
    std::string error;
    ASSERT_TRUE(DecodeCursorFile(reinterpret_cast<const uint8_t*>(f.data()), f.size(), c, error)) << error;
    EXPECT_EQ(c.width, 2);
    EXPECT_EQ(c.height, 2);
    EXPECT_EQ(c.hot_x, 1);
    EXPECT_EQ(c.hot_y, 0);
    EXPECT_EQ(Pixel(c, 0, 0), 0xFFFF0000u);  // red, opaque (A R G B as a little-endian word)
    EXPECT_EQ(Pixel(c, 1, 0), 0xFF00FF00u);
    EXPECT_EQ(Pixel(c, 0, 1), 0xFF0000FFu);
    EXPECT_EQ(Pixel(c, 1, 1) >> 24, 0u);  // masked out
  }
  // An icon file has no hot spot; an animated cursor shows its first picture.
  const std::string icon = Cursor(24, 1);
  CursorImage c;
  std::string error;
  ASSERT_TRUE(DecodeCursorFile(reinterpret_cast<const uint8_t*>(icon.data()), icon.size(), c, error));
  EXPECT_EQ(c.hot_x, 0);
  std::string frames = "fram";
  const std::string cur = Cursor(24);
  frames += "icon";
  Put32(frames, uint32_t(cur.size()));
  frames += cur;
  std::string ani = "RIFF";
  Put32(ani, uint32_t(4 + 8 + frames.size()));
  ani += "ACON";
  ani += "LIST";
  Put32(ani, uint32_t(frames.size()));
  ani += frames;
  ASSERT_TRUE(DecodeCursorFile(reinterpret_cast<const uint8_t*>(ani.data()), ani.size(), c, error)) << error;
  EXPECT_EQ(c.hot_x, 1);
  EXPECT_EQ(Pixel(c, 1, 0), 0xFF00FF00u);
}

TEST(CursorFile, DamagedFilesAreRefused) {
  const std::string whole = Cursor(24);
  for (size_t n = 0; n < whole.size() - 8; ++n) {  // the mask rows may be missing: that is allowed
    CursorImage c;
    std::string error;
    EXPECT_FALSE(DecodeCursorFile(reinterpret_cast<const uint8_t*>(whole.data()), n, c, error)) << n;
  }
  std::string huge = whole;
  huge[22 + 4] = char(0xFF), huge[22 + 5] = char(0x7F);  // a width of 32767
  CursorImage c;
  std::string error;
  EXPECT_FALSE(DecodeCursorFile(reinterpret_cast<const uint8_t*>(huge.data()), huge.size(), c, error));
}

}  // namespace
}  // namespace mira::platform
