// Layered images written by the builder from PNG and JPEG pictures, read back by the player's
// reader with the project's key.
#include <gtest/gtest.h>

#include <cmath>

#include "build_error.h"
#include "game_builder.h"
#include "graphics/rime_image.h"
#include "images/rime_encoder.h"
#include "picture_decoder.h"
#include "picture_source.h"
#include "rime_writer.h"
#include "platform/image_codecs.h"
#include "support/png_bytes.h"
#include "support/temp_dir.h"

namespace mira::build {
namespace {

// A w x h RGBA picture: a pattern with repeated 4 x 4 tiles so that blocks repeat.
std::vector<uint8_t> Pattern(int32_t w, int32_t h, uint8_t seed, bool alpha) {
  // Each pixel takes four bytes (R, G, B, A) in row order, so pixel (x, y) starts at byte (y * w +
  // x) * 4.
  std::vector<uint8_t> rgba;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // The first channel depends only on which half of an 8 x 8 tile the pixel lies in, so it
      // repeats every 4 x 4 block. With seed 0, (5, 1) gives (1 + 0) * 60 = 60. The sum wraps
      // modulo 256 when cast.
      uint8_t t = uint8_t(((x % 8) / 4 + (y % 8) / 4) * 60 + seed);
      // Green and blue vary with x and y. Alpha is 255 when alpha is false; otherwise it is x * 31
      // mod 256, so column 0 is fully clear and column 1 is 31.
      rgba.insert(rgba.end(), {t, uint8_t(x * 9 % 256), uint8_t(y * 13 % 256), uint8_t(alpha ? (x * 31) % 256 : 255)});
    }
  return rgba;
}

// Copies the bytes into a memory stream and loads the frame list with the given key. The key must
// match the one the builder used.
TRimeFrameList Read(const std::string& bytes, uint32_t key) {
  TRimeFrameList list(key);
  TMemoryStream s;
  s.Write(bytes.data(), int64_t(bytes.size()));
  // Rewinds to the first byte so the load starts at the header rather than where the write left
  // off.
  s.SetPosition(0);
  list.LoadFromStream(s, false, "pic.rim");
  return list;
}

// Holds a temporary folder with two 13 x 9 pictures: a.png is opaque and b.png carries alpha.
// Build saves the text as p.rimt and passes both the text and that path to BuildPicture.
struct Pictures {
  test::TempDir dir;
  Pictures() {
    dir.Write("a.png", test::PngFromRgba(13, 9, Pattern(13, 9, 0, false)));
    dir.Write("b.png", test::PngFromRgba(13, 9, Pattern(13, 9, 100, true)));
  }
  std::string Build(const std::string& text, uint32_t key = 0) {
    dir.Write("p.rimt", text);
    return BuildPicture(text, dir / "p.rimt", key);
  }
};

// Covers 3 compressions, 4 block layouts and 2 keys, which is 24 builds of the same picture a.
TEST(Pictures, EveryStorageFormReadsBackExactly) {
  Pictures p;
  const std::vector<uint8_t> a = Pattern(13, 9, 0, false);
  for (const char* compression : {"raw", "zlib", "jpeg"})
    for (const char* layout : {"", "blocks 4, 4\n", "blocks 5, 3\nshuffle\n", "shuffle\n"})
      for (uint32_t key : {0u, 0x2345u}) {
        // For example: "compression zlib\nblocks 5, 3\nshuffle\nframe delay=70\nlayer
        // \"a.png\"\n".
        std::string text = std::string("compression ") + compression + "\n" + layout + "frame delay=70\nlayer \"a.png\"\n";
        TRimeFrameList list = Read(p.Build(text, key), key);
        ASSERT_EQ(list.Count(), 1) << text;
        EXPECT_EQ(list.Frame(0).delay, 70);
        const TDIBSurface& pic = list.Frame(0).picture;
        int worst = 0;
        for (int32_t y = 0; y < 9; ++y)
          for (int32_t x = 0; x < 13; ++x) {
            // PixelToRGB gives 0xRRGGBB here: red at bit 16 is compared with byte 0 of the source.
            uint32_t c = pic.PixelToRGB(pic.Pixel(x, y));
            const uint8_t* s = &a[size_t(y * 13 + x) * 4];
            worst = std::max({worst, std::abs(int(c >> 16 & 255) - s[0]), std::abs(int(c >> 8 & 255) - s[1]),
                              std::abs(int(c & 255) - s[2])});
          }
        // worst is the largest difference in any colour channel; alpha is not compared. Only jpeg
        // may differ, by up to 24.
        EXPECT_LE(worst, std::string(compression) == "jpeg" ? 24 : 0) << text << " key " << key;
      }
}

// Blocks as the format lays them out, checked against the tests' own encoder: rows of the last,
// narrower column of blocks are stored at that width.
TEST(Pictures, BlocksAreWrittenAtTheirOwnWidth) {
  // With 5 x 4 blocks, 13 x 9 splits into columns 5, 5, 3 and rows 4, 4, 1, so the last column and
  // the last row are partial.
  const int32_t w = 13, h = 9;
  std::vector<uint32_t> px, alpha;
  std::vector<TRimeFrameSource> frames(1);
  TDIBSurface& pic = frames[0].layers.emplace_back().picture;
  pic.Create(w, h, 24);
  TDIBSurface& mask = pic.CreateMask();
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {  // no two blocks alike, so every block is stored
      // Each pixel index gets its own colour; index 1 gives 0x102030 + 0x010203 = 0x112233.
      px.push_back(uint32_t(y * w + x) * 0x010203u + 0x102030u);
      // Mask values are index * 7 mod 256; the last pixel (index 116) gets 812 mod 256 = 44.
      alpha.push_back(uint32_t(y * w + x) * 7 % 256);
      pic.SetPixel(x, y, px.back());
      mask.Row(y)[x] = uint8_t(alpha.back());
    }
  for (bool shuffled : {false, true}) {
    TRimeWriteOptions o;
    // Compression, block size, shuffle and key are set the same in the writer options and in the
    // encoder spec, so the two byte strings can be compared whole.
    o.compression = 1;
    o.block_width = 5;
    o.block_height = 4;
    o.shuffled = shuffled;
    o.key = 0x3141;
    const std::string written = WriteRime(frames, o);

    test::RimeFileSpec f;
    f.compression = 1;
    f.shuffled = shuffled;
    f.block_width = 5;
    f.block_height = 4;
    test::RimeLayerSpec l;
    l.alpha = 1;
    // Colour data is encoded at 24 bits and the mask at 8 bits, with the same key and shuffle flag
    // as the writer.
    l.data = test::EncodeBlocks(px, w, h, 24, 5, 4, {}, o.key, shuffled);
    l.mask = test::EncodeBlocks(alpha, w, h, 8, 5, 4, {}, o.key, shuffled);
    test::RimeFrameSpec fr;
    fr.width = w;
    fr.height = h;
    fr.layers = {l};
    f.frames = {fr};
    std::string expected = test::EncodeRime(f);
    // The encoder names its frame "abc"; the builder leaves frames unnamed.
    const size_t name_at = 7 + 4 + 40;
    // Keeps the bytes before name_at, puts four zero bytes where the encoder's seven start, and
    // keeps the rest, so the expected string ends up three bytes shorter.
    expected = expected.substr(0, name_at) + std::string(4, '\0') + expected.substr(name_at + 7);
    EXPECT_EQ(written, expected) << shuffled;
    TRimeFrameList list = Read(written, o.key);
    const TDIBSurface& back = list.Frame(0).picture;
    // Pixel (12, 8) lies in both the 3-wide last column and the 1-row last row, so reading it back
    // checks both partial edges.
    EXPECT_EQ(back.Pixel(12, 8), px.back());
    EXPECT_EQ(back.Mask()->Row(8)[12], alpha.back());
  }
}

TEST(Pictures, BlocksRepeatWithinAndAcrossFramesAndLayersCompose) {
  Pictures p;
  const std::string two = p.Build(
      "compression raw\nblocks 4, 4\nbackground $FFFFFF\n"
      "frame delay=10\nlayer \"a.png\"\nlayer \"b.png\", opacity=128\n"
      "frame delay=20\nlayer \"a.png\"\nlayer \"b.png\", opacity=128\n");
  // Same layers as one frame of two, so the difference in size is what the second frame adds.
  const std::string one = p.Build("compression raw\nblocks 4, 4\nframe\nlayer \"a.png\"\nlayer \"b.png\", opacity=128\n");
  // The second frame copies every block from the first: it costs its block tables, not pixels.
  EXPECT_LT(two.size() - one.size(), one.size() / 2);
  TRimeFrameList list = Read(two, 0);
  ASSERT_EQ(list.Count(), 2);
  for (int32_t f = 0; f < 2; ++f) {
    const TDIBSurface& pic = list.Frame(f).picture;
    // b has alpha and its layer is composed through that mask; where the mask is 0 a shows.
    EXPECT_EQ(pic.PixelToRGB(pic.Pixel(0, 0)), 0x000000u) << f;  // a's (0,0): t=0, 0, 0; b's alpha 0
    // Recomputes pixel (1, 0) from the sources: the layer of b mixes over a by b's alpha with a
    // shift of 8.
    const std::vector<uint8_t> a = Pattern(13, 9, 0, false), b = Pattern(13, 9, 100, true);
    // Byte 7 is the alpha of pixel 1, which is 31 * 1 = 31.
    const int m = b[size_t(1) * 4 + 3];  // alpha of b at (1, 0)
    uint32_t expect = 0;
    for (int ch = 0; ch < 3; ++ch)
      expect = expect << 8 | uint32_t(((255 - m) * a[4 + size_t(ch)] + m * b[4 + size_t(ch)]) >> 8);
    EXPECT_EQ(pic.PixelToRGB(pic.Pixel(1, 0)), expect) << f;
  }
}

TEST(Pictures, DecodeWritesEveryFrameWithItsMaskAsAlpha) {
  Pictures p;
  // Two shuffled frames written with key 99; decoding below uses the same key.
  std::string rim = p.Build("blocks 4, 4\nshuffle\nframe\nlayer \"b.png\"\nframe\nlayer \"a.png\"\n", 99);
  p.dir.Write("pic.rim", rim);
  std::vector<std::string> files = DecodePicture(p.dir / "pic.rim", p.dir / "out", 99);
  ASSERT_EQ(files.size(), 2u);
  // Output files are named after the picture with the frame index, in the out folder.
  EXPECT_EQ(files[0], p.dir / "out/pic_0.png");
  for (int f = 0; f < 2; ++f) {
    std::string png = ReadHostFile(files[size_t(f)]);
    platform::DecodedImage img;
    std::string error;
    ASSERT_TRUE(platform::DecodePng(reinterpret_cast<const uint8_t*>(png.data()), png.size(), img, error)) << error;
    const std::vector<uint8_t> src = f == 0 ? Pattern(13, 9, 100, true) : Pattern(13, 9, 0, false);
    ASSERT_EQ(img.width, 13);
    for (size_t i = 0; i < 13 * 9; ++i) {
      // The decoded colour is stored blue, green, red, so byte 2 is red and is compared with
      // source byte 0.
      EXPECT_EQ(img.bgr[i * 3 + 2], src[i * 4]) << f << " " << i;
      ASSERT_EQ(img.alpha.size(), size_t(13 * 9));  // both sources carry alpha (a.png's is all 255)
      EXPECT_EQ(img.alpha[i], src[i * 4 + 3]) << f << " " << i;
    }
  }
  // p.rimt is builder text, not a built picture, so decoding it must throw.
  EXPECT_THROW(DecodePicture(p.dir / "p.rimt", p.dir / "out", 0), EBuildError);
}

TEST(Pictures, MistakesNameTheLine) {
  Pictures p;
  p.dir.Write("small.png", test::PngFromRgba(4, 4, Pattern(4, 4, 0, false)));
  struct Case {
    const char* text;
    const char* line;
  };
  for (const Case& c : {Case{"layer \"a.png\"\n", ":1: "}, Case{"frame\nlayer \"missing.png\"\n", ":2: "},
                        Case{"compression gif\n", ":1: "}, Case{"frame\nlayer \"a.png\"\nlayer \"small.png\"\n", ":3: "},
                        Case{"blocks 0, 4\n", ":1: "}, Case{"# nothing\n", ":2: "},
                        Case{"frame speed=3\n", ":1: "}, Case{"frame\r\n\r\ncompression gif\r\n", ":3: "}}) {
    try {
      p.Build(c.text);
      // Reaching this line means the bad text was built without an error.
      ADD_FAILURE() << c.text;
    } catch (const EBuildError& e) {
      EXPECT_NE(std::string(e.what()).find(c.line), std::string::npos) << c.text << " -> " << e.what();
    }
  }
}

}  // namespace
}  // namespace mira::build
