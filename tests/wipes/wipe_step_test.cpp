// What every effect shares: the factory and its defaults, the step's update rectangle and clip
// rectangle, the end of the effect, and mask pictures read from the game's files.
#include <filesystem>

#include "data/file_manager.h"
#include "support/png_bytes.h"
#include "support/temp_dir.h"
#include "wipe_fixture.h"

namespace mira::test {
namespace {

TEST(WipeStep, EveryCodeHasItsEffectWithItsDefaults) {
  const std::pair<int32_t, int32_t> defaults[WP_LAST + 1] = {
      {0, 0},   {0, 0},  {20, 1}, {20, 1}, {30, 1}, {30, 1}, {0, 0}, {0, 0}, {80, 30}, {80, 30}, {80, 30},
      {2, 1},   {0, 0},  {0, 0},  {0, 0},  {0, 0},  {0, 0},  {0, 0}, {0, 0}, {2, 1},   {0, 0},   {0, 0},
      {0, 0},   {0, 0},  {5, 0},  {0, 0},  {0, 0},  {0, 0},  {0, 0}, {64, 3}, {0, 0},  {2, 1}};
  Pictures p(32, 24);
  for (int32_t code = 1; code <= WP_LAST; ++code) {
    SCOPED_TRACE(code);
    auto wipe = CreateWipe(code, &p.target, &p.from, &p.to);
    ASSERT_NE(wipe, nullptr);
    // Mask effects keep p0 >= 2 and p1 >= 1, so the dither, mask fade and clock hand show 2, 1.
    EXPECT_EQ(wipe->GetParam(0), defaults[code].first);
    EXPECT_EQ(wipe->GetParam(1), defaults[code].second);
    EXPECT_EQ(wipe->GetParam(2), 0);
    wipe->Duration = 100;
    wipe->Prepare();
    for (int32_t e : {0, 50, 99}) p.StepAt(*wipe, e);
  }
  for (int32_t code : {0, -1, 32, 1000}) EXPECT_EQ(CreateWipe(code, &p.target, &p.from, &p.to), nullptr) << code;
}

TEST(WipeStep, SurfacesThatDoNotFitGiveNoEffect) {
  Pictures p(32, 24);
  TDIBX other, grey;
  other.SetSize(31, 24, 32);
  grey.SetSize(32, 24, 16);
  EXPECT_EQ(CreateWipe(WP_FADE, &p.target, &other, &p.to), nullptr);
  EXPECT_EQ(CreateWipe(WP_FADE, &p.target, &p.from, &grey), nullptr);
  EXPECT_EQ(CreateWipe(WP_FADE, &p.target, nullptr, &p.to), nullptr);
  // Resized under a running effect (a display change): the effect ends instead of reading
  // beyond the pictures.
  auto wipe = p.Make(WP_RIPPLE, 1000);
  p.from.SetSize(8, 8, 32);
  wipe->Elapsed = 10;
  EXPECT_TRUE(wipe->Step());
}

// A step changes only the Target's clip rectangle, reports it as its update rectangle and adds it
// to the clip; without a clip it covers the whole Target; once finished it draws nothing.
TEST(WipeStep, StepsKeepToTheClipRectangle) {
  for (int32_t code = 1; code <= WP_LAST; ++code) {
    SCOPED_TRACE(code);
    Pictures p(40, 30);
    auto wipe = p.Make(code, 1000);
    const TRect clip = Rect(5, 4, 25, 20);
    p.target.SetClipRect(clip);
    wipe->Elapsed = 600;
    EXPECT_FALSE(wipe->Step());
    EXPECT_EQ(wipe->UpdateRect, clip);
    EXPECT_EQ(p.target.ClipRect, clip);
    for (int32_t y = 0; y < 30; ++y)
      for (int32_t x = 0; x < 40; ++x)
        if (!Contains(clip, x, y)) {
          ASSERT_EQ(p.target.GetPixel(x, y), 0x123456u) << x << "," << y;
        }

    p.target.ResetClipRect();
    wipe->Elapsed = 700;
    EXPECT_FALSE(wipe->Step());
    EXPECT_EQ(wipe->UpdateRect, Rect(0, 0, 40, 30));

    p.target.Fill(0x654321);
    for (int32_t e : {1000, 5000}) {
      wipe->Elapsed = e;
      EXPECT_TRUE(wipe->Step());
    }
    EXPECT_EQ(p.target.GetPixel(20, 15), 0x654321u);
  }
}

// Mask pictures come through the game's files: bright parts change first, the picture is tiled
// from the top left, Reverse inverts it, and a damaged or missing file gives the plain change.
class MaskPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    files.SetFolder(dir.Path());
    WipeImageSource().files = &files;
    // A 4 x 2 picture of greys 0, 85, 170, 255 in its first row and 255 .. 0 in its second.
    std::vector<uint8_t> rgba;
    for (int32_t v : {0, 85, 170, 255, 255, 170, 85, 0}) rgba.insert(rgba.end(), {uint8_t(v), uint8_t(v), uint8_t(v), 255});
    dir.Write("mask.png", PngFromRgba(4, 2, rgba));
    dir.Write("broken.png", "\x89PNG\r\n\x1a\nbroken");
  }
  void TearDown() override { WipeImageSource().files = nullptr; }

  static int64_t Grey(int32_t x, int32_t y, bool reverse) {
    const int32_t v[2][4] = {{0, 85, 170, 255}, {255, 170, 85, 0}};
    const int32_t g = v[y % 2][x % 4];
    return reverse ? 255 - g : g;
  }

  TempDir dir;
  TVrFileManager files;
};

TEST_F(MaskPictures, MaskFadeTilesTheGreyPicture) {
  for (bool reverse : {false, true})
    for (int32_t e : {0, 200, 500, 700, 999}) {
      SCOPED_TRACE(e);
      Pictures p(10, 5);
      auto wipe = p.Make(WP_MASKFADE, 1000, reverse, nullptr, nullptr, "MASK.PNG");
      p.StepAt(*wipe, e);
      const int64_t k = int64_t(e) * 512 / 1000;
      EXPECT_TRUE(p.Matches([&](int32_t x, int32_t y) {
        return Composed(uint32_t(std::clamp<int64_t>(k + Grey(x, y, reverse) - 256, 0, 255)), p.F(x, y), p.T(x, y));
      }));
    }
}

TEST_F(MaskPictures, MaskWhiteAndBlackUseTheGreyPicture) {
  for (int32_t code : {WP_MASKWHITE, WP_MASKBLACK})
    for (int32_t e : {100, 400, 800}) {
      Pictures p(9, 4);
      auto wipe = p.Make(code, 1000, true, nullptr, nullptr, "mask.png");
      p.StepAt(*wipe, e);
      const int64_t k = int64_t(e) * 768 / 1000;
      EXPECT_TRUE(p.Matches([&](int32_t x, int32_t y) {
        const int64_t v = std::clamp<int64_t>(k + Grey(x, y, true) - 256, 0, 511);
        const uint32_t src = v <= 255 ? p.F(x, y) : p.T(x, y);
        const int64_t level = v <= 255 ? v : 511 - v;
        return code == WP_MASKWHITE ? Lighten(src, level) : Darken(src, level);
      })) << code << " at " << e;
    }
}

// Without a usable picture every grey is 255: the mask fade is a plain cross-fade, complete at
// half the time.
TEST_F(MaskPictures, AMissingOrDamagedPictureIsAPlainFadeDoneAtHalfTime) {
  for (const char* name : {"", "absent.png", "broken.png", "mask.txt"}) {
    SCOPED_TRACE(name);
    Pictures p(10, 5);
    auto wipe = p.Make(WP_MASKFADE, 1000, false, nullptr, nullptr, name);
    p.StepAt(*wipe, 250);
    EXPECT_TRUE(p.Matches([&](int32_t x, int32_t y) { return Composed(127, p.F(x, y), p.T(x, y)); }));
    p.StepAt(*wipe, 500);
    EXPECT_TRUE(p.Matches([&](int32_t x, int32_t y) { return p.T(x, y); }));
  }
}

}  // namespace
}  // namespace mira::test
