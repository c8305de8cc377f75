// .bmp reading and writing, and damaged files.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/error.h"
#include "graphics/bmp_file.h"
#include "support/bmp_bytes.h"
#include "support/temp_dir.h"
#include "surface_test_support.h"

namespace mira::test {
namespace {

TEST(Bmp, SurfaceRoundTripsThroughA24BitFile) {
  std::mt19937 rng(7);
  auto s = MakeSurface(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) s->SetPixel(x, y, rng() & 0xFFFFFF);
  const std::vector<uint8_t> file = s->SaveToMemory();
  EXPECT_EQ(file.size(), 14u + 40 + 3 * 16);  // rows of 15 bytes padded to 16
  const TBmpPicture pic = DecodeBmp(file.data(), file.size());
  EXPECT_EQ(pic.BitCount, 24);
  auto back = MakeSurface(1, 1);
  back->LoadFromMemory(file.data(), file.size());
  EXPECT_EQ(back->Width(), 5);
  EXPECT_EQ(back->BitCount(), 32);
  EXPECT_EQ(Pixels(*back), Pixels(*s));
}

TEST(Bmp, ReadsEveryUncompressedLayout) {
  struct Case {
    const char* name;
    BmpShape shape;
    std::vector<uint32_t> want;  // top-down 0x00RRGGBB
  };
  const std::vector<Case> cases = {
      {"1-bit",
       {.width = 3, .height = 1, .bits = 1, .palette = {0x000000, 0xFFFFFF}, .rows = {0xA0, 0, 0, 0}},
       {0xFFFFFF, 0x000000, 0xFFFFFF}},
      {"4-bit short palette",
       {.width = 3, .height = 1, .bits = 4, .palette = {0x112233, 0x445566}, .rows = {0x10, 0x50, 0, 0}},
       {0x445566, 0x112233, 0x000000}},
      {"8-bit bottom-up",
       {.width = 1, .height = 2, .bits = 8, .palette = {0x0000FF, 0x00FF00}, .rows = {1, 0, 0, 0, 0, 0, 0, 0}},
       {0x0000FF, 0x00FF00}},
      {"16-bit 5-5-5", {.width = 1, .height = 1, .bits = 16, .rows = {0x00, 0x7C, 0, 0}}, {0xF80000}},
      {"16-bit 5-6-5 fields",
       {.width = 1,
        .height = 1,
        .bits = 16,
        .compression = 3,
        .masks = {0xF800, 0x07E0, 0x001F},
        .rows = {0xE0, 0x07, 0, 0}},
       {0x00FC00}},
      {"24-bit top-down",
       {.width = 1, .height = 2, .bits = 24, .top_down = true, .rows = {1, 2, 3, 0, 4, 5, 6, 0}},
       {0x030201, 0x060504}},
      {"32-bit", {.width = 1, .height = 1, .bits = 32, .rows = {1, 2, 3, 0xFF}}, {0x030201}},
  };
  for (const Case& c : cases) {
    const auto file = BuildBmp(c.shape);
    auto s = MakeSurface(1, 1);
    s->LoadFromMemory(file.data(), file.size());
    EXPECT_EQ(Pixels(*s), c.want) << c.name;
  }
}

TEST(Bmp, SurfaceKeepsItsOwnBitCount) {
  const auto file = BuildBmp({.width = 1, .height = 1, .bits = 24, .rows = {0xFF, 0x00, 0xFF, 0}});
  auto s = MakeSurface(4, 4, 16);
  s->LoadFromMemory(file.data(), file.size());
  EXPECT_EQ(s->BitCount(), 16);
  EXPECT_EQ(s->GetPixel(0, 0), 0xF81Fu);
  // Indexed pictures load into 8-bit surfaces as indices with their colour table.
  const auto indexed = BuildBmp({.width = 1, .height = 1, .bits = 8, .palette = {0, 0x123456}, .rows = {1, 0, 0, 0}});
  auto m = MakeSurface(1, 1, 8);
  m->LoadFromMemory(indexed.data(), indexed.size());
  EXPECT_EQ(m->GetPixel(0, 0), 1u);
  uint8_t pal[1024];
  m->GetPalette(pal);
  EXPECT_EQ(pal[4], 0x56);
  EXPECT_THROW(m->LoadFromMemory(file.data(), file.size()), EDataError);
}

TEST(Bmp, DamagedFilesRaiseErrorsAndLeaveTheSurfaceUnchanged) {
  const auto good =
      BuildBmp({.width = 3, .height = 2, .bits = 8, .palette = {1, 2, 3}, .rows = std::vector<uint8_t>(8, 1)});
  auto s = MakeSurface(2, 2);
  s->Fill(0x42);
  // Every truncation of a valid file.
  for (size_t n = 0; n < good.size(); ++n) {
    EXPECT_THROW(s->LoadFromMemory(good.data(), n), EDataError) << n;
  }
  auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
    auto f = good;
    std::copy(bytes.begin(), bytes.end(), f.begin() + long(at));
    return f;
  };
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> bad = {
      {"signature", patched(0, {'B', 'A'})},
      {"header size", patched(14, {0x20, 0, 0, 0})},
      {"huge header size", patched(14, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"huge width", patched(18, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"negative width", patched(18, {0xFE, 0xFF, 0xFF, 0xFF})},
      {"huge height", patched(22, {0x00, 0x00, 0x00, 0x80})},
      {"bit count", patched(28, {12, 0})},
      {"run-length compression of 24 bits", patched(28, {24, 0, 1, 0, 0, 0})},
      {"colour table too large", patched(46, {0, 2, 0, 0})},
      {"pixel offset beyond the file", patched(10, {0xFF, 0xFF, 0, 0})},
  };
  for (const auto& [name, file] : bad) EXPECT_THROW(s->LoadFromMemory(file.data(), file.size()), EDataError) << name;
  EXPECT_EQ(s->Width(), 2);
  for (uint32_t p : Pixels(*s)) EXPECT_EQ(p, 0x42u);
  EXPECT_THROW(s->LoadFromMemory(nullptr, 0), EDataError);
}

TEST(Bmp, ChannelMaskWithHolesStaysInItsChannel) {
  // Red spread over bits 0 and 16: its value must not spill into green and blue.
  const auto file = BuildBmp({.width = 1,
                              .height = 1,
                              .bits = 32,
                              .compression = 3,
                              .masks = {0x00010001, 0x0000FF00, 0x00000000},
                              .rows = {0x01, 0x00, 0x01, 0x00}});
  auto s = MakeSurface(1, 1);
  s->LoadFromMemory(file.data(), file.size());
  EXPECT_EQ(s->GetPixel(0, 0) & 0xFF00FFFF, 0u);
}

TEST(Bmp, FilesByExtension) {
  TempDir dir;
  auto s = MakeSurface(3, 2);
  for (int i = 0; i < 6; ++i) s->SetPixel(i % 3, i / 3, 0x102030u * uint32_t(i + 1));
  s->SaveToFile(dir / "Pic.BMP");
  s->SaveToFile(dir / "pic.png");  // not a .bmp name: nothing is written
  EXPECT_TRUE(std::filesystem::exists(dir / "Pic.BMP"));
  EXPECT_FALSE(std::filesystem::exists(dir / "pic.png"));

  auto back = MakeSurface(1, 1);
  back->LoadFromFile(dir / "pic.bmp");  // names match in any letter case
  EXPECT_EQ(Pixels(*back), Pixels(*s));

  // Missing files and other extensions leave the surface as it was.
  auto other = MakeSurface(2, 2);
  other->Fill(7);
  const std::vector<uint8_t> bytes = s->SaveToMemory();
  dir.Write("fake.txt", std::string(bytes.begin(), bytes.end()));
  other->LoadFromFile(dir / "fake.txt");
  other->LoadFromFile(dir / "missing.bmp");
  EXPECT_EQ(Pixels(*other), std::vector<uint32_t>(4, 7));
  // A damaged file is an error, and the surface is kept.
  dir.Write("bad.bmp", "BM not a picture");
  EXPECT_THROW(other->LoadFromFile(dir / "bad.bmp"), EDataError);
  EXPECT_EQ(other->Width(), 2);
  // A file that cannot be created is an error too.
  EXPECT_THROW(s->SaveToFile(dir / "no-such-folder/x.bmp"), EMiraError);
}

TEST(Bmp, ReadsRunLengthCodedPictures) {
  const std::vector<uint32_t> palette = {0x000000, 0x111111, 0x222222, 0x333333, 0x444444};
  struct Case {
    const char* name;
    int width, height, bits;
    std::vector<uint8_t> data;  // bottom row first
    std::vector<uint8_t> want;  // indices, top row first
  };
  const std::vector<Case> cases = {
      // Bottom row: a run of two 1s and a literal 2, 3, 4 (padded to an even length); top row: a
      // move right by 2, then one 4.
      {"8-bit runs, literals and a move",
       5,
       2,
       8,
       {2, 1, 0, 3, 2, 3, 4, 0, 0, 0, 0, 2, 2, 0, 1, 4, 0, 1},
       {0, 0, 4, 0, 0, 1, 1, 2, 3, 4}},
      // A run longer than the row is cut at its end; the picture ends early.
      {"8-bit overlong run", 3, 2, 8, {9, 2, 0, 0, 0, 1}, {0, 0, 0, 2, 2, 2}},
      // 4 bits: runs alternate the two nibbles; literals hold two indices a byte.
      {"4-bit", 4, 2, 4, {4, 0x12, 0, 0, 0, 3, 0x34, 0x10, 0, 1}, {3, 4, 1, 0, 1, 2, 1, 2}},
  };
  for (const Case& c : cases) {
    BmpShape shape{.width = c.width,
                   .height = c.height,
                   .bits = c.bits,
                   .compression = uint32_t(c.bits == 8 ? 1 : 2),
                   .palette = palette,
                   .rows = c.data};
    const auto file = BuildBmp(shape);
    const TBmpPicture pic = DecodeBmp(file.data(), file.size());
    EXPECT_EQ(pic.Indices, c.want) << c.name;
    auto s = MakeSurface(1, 1);
    s->LoadFromMemory(file.data(), file.size());
    ASSERT_EQ(s->Width(), c.width) << c.name;
    EXPECT_EQ(s->GetPixel(0, c.height - 1), palette[c.want[size_t((c.height - 1) * c.width)]]) << c.name;
  }
  // Damaged runs: cut short anywhere, or claiming a picture far larger than any screen.
  const auto good = BuildBmp({.width = 5,
                              .height = 2,
                              .bits = 8,
                              .compression = 1,
                              .palette = palette,
                              .rows = {2, 1, 0, 3, 2, 3, 4, 0, 0, 0, 0, 2, 2, 0, 1, 4, 0, 0}});
  for (size_t cut : {size_t(2), size_t(5), size_t(9), size_t(11), size_t(13)})
    EXPECT_THROW(DecodeBmp(good.data(), good.size() - cut), EDataError) << cut;
  const auto huge =
      BuildBmp({.width = 4097, .height = 4096, .bits = 8, .compression = 1, .palette = palette, .rows = {0, 1}});
  EXPECT_THROW(DecodeBmp(huge.data(), huge.size()), EDataError);
  const auto top_down = BuildBmp({.width = 1,
                                  .height = 1,
                                  .bits = 8,
                                  .top_down = true,
                                  .compression = 1,
                                  .palette = palette,
                                  .rows = {1, 1, 0, 1}});
  EXPECT_THROW(DecodeBmp(top_down.data(), top_down.size()), EDataError);
}

}  // namespace
}  // namespace mira::test
