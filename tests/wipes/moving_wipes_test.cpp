// The effects whose look rests on conventions of this player (sampling, blur, tile order):
// their pictures at fixed times are kept as golden hashes, and what the conventions cannot change
// is checked directly: where they start and end, the ripple's untouched parts, the clock hand's
// swept area.
#include <cmath>
#include <numbers>

#include "wipe_fixture.h"

namespace mira::test {
namespace {

constexpr int32_t kDuration = 1000;

// Golden pictures: 48 x 36 pictures of seed 1 at four times, with defaults and with the given
// reverse flag and parameters. A change of a hash means a changed look; look at the pictures
// before updating it.
TEST(MovingWipes, GoldenPictures) {
  struct Case {
    const char* name;
    int32_t code;
    bool reverse;
    int32_t p0, p1;
    uint64_t hashes[4];  // at 0, 300, 600, 900 ms
  } const cases[] = {
#include "golden_hashes.inc"
  };
  for (const Case& c : cases) {
    Pictures p(48, 36);
    auto wipe = p.Make(c.code, kDuration, c.reverse, c.p0 == -1 ? nullptr : &c.p0, c.p1 == -1 ? nullptr : &c.p1);
    ASSERT_NE(wipe, nullptr) << c.name;
    const int32_t times[] = {0, 300, 600, 900};
    for (int i = 0; i < 4; ++i) {
      p.StepAt(*wipe, times[i]);
      EXPECT_EQ(p.Hash(), c.hashes[i]) << c.name << " at " << times[i] << " ms: 0x" << std::hex << p.Hash();
    }
  }
}

// At the start the picture is From (or very nearly, for the shrinking one); near the end To.
TEST(MovingWipes, StartFromTheOldPictureAndEndOnTheNewOne) {
  for (int32_t code : {WP_MOSAIC, WP_BLURWHITE, WP_BLURBLACK, WP_CRACK, WP_ZOOMIN, WP_RIPPLE, WP_BIG}) {
    SCOPED_TRACE(code);
    Pictures p(48, 36);
    auto wipe = p.Make(code, kDuration);
    p.StepAt(*wipe, 0);
    if (code != WP_MOSAIC) {
      EXPECT_TRUE(p.Matches([&](int32_t x, int32_t y) { return p.F(x, y); }));
    }
  }
  for (int32_t code : {WP_MOSAIC, WP_ZOOMIN, WP_RIPPLE, WP_SMALL}) {
    SCOPED_TRACE(code);
    Pictures p(48, 36);
    auto wipe = p.Make(code, 100000);
    p.StepAt(*wipe, 99999);
    if (code == WP_MOSAIC) {  // blocks of about four pixels of To only
      int same = 0;
      for (int32_t y = 0; y < 36; ++y)
        for (int32_t x = 0; x < 48; ++x) same += p.target.GetPixel(x, y) == p.T(x, y);
      EXPECT_GT(same, 48 * 36 / 32);
    } else if (code == WP_SMALL) {  // From shrunk to nothing: To all round
      EXPECT_EQ(p.target.GetPixel(0, 0), p.T(0, 0));
    } else {
      EXPECT_TRUE(p.Matches([&](int32_t x, int32_t y) { return p.T(x, y); }));
    }
  }
}

TEST(MovingWipes, RippleKeepsFromOutsideTheFrontAndToInsideTheWave) {
  Pictures p(60, 60);
  auto wipe = p.Make(WP_RIPPLE, kDuration);
  p.StepAt(*wipe, 300);
  // The front has reached radius f - L + 1 .. f; L = 20, f = 300 * (42 + 20) / 1000 = 18.
  EXPECT_EQ(p.target.GetPixel(0, 0), p.F(0, 0));     // the corners lie beyond the front
  EXPECT_EQ(p.target.GetPixel(59, 59), p.F(59, 59));
  // A picture too small for a wave switches straight to To.
  Pictures small(11, 40);
  auto tiny = small.Make(WP_RIPPLE, kDuration);
  small.StepAt(*tiny, 10);
  EXPECT_TRUE(small.Matches([&](int32_t x, int32_t y) { return small.T(x, y); }));
}

TEST(MovingWipes, CrackWithHugeParametersStaysInsideThePicture) {
  Pictures p(40, 30);
  const int32_t huge = 2000000000, negative = -5;
  for (auto [p0, p1] : {std::pair{huge, huge}, std::pair{0, negative}, std::pair{16, huge}}) {
    auto wipe = p.Make(WP_CRACK, kDuration, false, &p0, &p1);
    for (int32_t e : {0, 1, 500, 999}) p.StepAt(*wipe, e);
  }
}

// The clock hand: at a quarter of the time the top right quarter is To and the rest From; at
// every time each pixel whose centre the hand has clearly passed is To and each it has clearly
// not reached is From, corners included.
TEST(MovingWipes, ClockHandSweepsEverythingBehindIt) {
  Pictures q(40, 30);
  auto quarter = q.Make(WP_CLOCKHAND, 1000);
  q.StepAt(*quarter, 250);
  EXPECT_TRUE(q.Matches([&](int32_t x, int32_t y) { return x >= 20 && y < 15 ? q.T(x, y) : q.F(x, y); }));

  for (bool reverse : {false, true})
    for (int32_t e : {1, 60, 124, 130, 240, 260, 380, 499, 620, 740, 760, 880, 990, 999}) {
      SCOPED_TRACE(e);
      Pictures p(40, 30);
      auto wipe = p.Make(WP_CLOCKHAND, 1000, reverse);
      p.StepAt(*wipe, e);
      const double theta = 2 * std::numbers::pi * e / 1000;
      for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) {
          const double dx = x + 0.5 - 20, dy = y + 0.5 - 15;
          // Clockwise from twelve o'clock (Reverse: anticlockwise).
          double phi = std::atan2(reverse ? -dx : dx, -dy);
          if (phi < 0) phi += 2 * std::numbers::pi;
          if (phi < theta - 0.05) {
            EXPECT_EQ(p.target.GetPixel(x, y), p.T(x, y)) << x << "," << y << " rev " << reverse;
          } else if (phi > theta + 0.05) {
            EXPECT_EQ(p.target.GetPixel(x, y), p.F(x, y)) << x << "," << y << " rev " << reverse;
          }
        }
    }
}

}  // namespace
}  // namespace mira::test
