// The effects that draw directly, against their formulas per pixel: fade with slide, scrolls,
// white, black and flash, sudare, spotlight, mask white and black, and the twists.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "wipe_fixture.h"

namespace mira::test {
namespace {

constexpr int32_t kDuration = 1000;
// The times bracket half way, where white, black and the mask flashes switch from From to To, and
// stop one step before the duration.
const int32_t kTimes[] = {0, 1, 250, 499, 500, 501, 750, 999};

using PixelOf = std::function<uint32_t(const Pictures& p, int32_t x, int32_t y, int64_t e)>;

// A p0 or p1 of -1 passes null to Make, so the wipe keeps its own default.
struct Case {
  const char* name;
  int32_t code;
  bool reverse;
  int32_t p0, p1;  // -1: the default
  PixelOf pixel;
};

// To drawn over From with alpha e * 256 / D at the slide's offset; a pixel equal to the one
// under it is left as it is.
PixelOf Fade(int64_t p0, int64_t p1) {
  return [=](const Pictures& p, int32_t x, int32_t y, int64_t e) {
    // The offset shrinks from nearly p0 at time 0 to 0 at 999. With p0 100 at 500, f is 0.499 and
    // ox is 50. The 64-bit arithmetic keeps a 2000000000 offset from wrapping.
    const double f = double(kDuration - e - 1) / kDuration;
    const int64_t ox = std::llrint(double(p0) * f), oy = std::llrint(double(p1) * f);
    // Alpha is 0 at e 0 and 1, so those times must leave From untouched; at 250 it is 64.
    const uint32_t a = uint32_t(e * 256 / kDuration), under = p.F(x, y);
    const int64_t sx = x - ox, sy = y - oy;
    if (a == 0 || sx < 0 || sy < 0 || sx >= p.w || sy >= p.h) return under;
    const uint32_t over = p.T(int32_t(sx), int32_t(sy));
    return over == under ? under : BlendOf(over, under, a);
  };
}

PixelOf Scroll(bool vertical, bool reverse) {
  return [=](const Pictures& p, int32_t x, int32_t y, int64_t e) {
    // Content moves by a = size × e / D, and a position pushed past the edge reads To shifted back
    // by one size. For example, width 47 at 500 gives a 23, so x 30 shows To's column 6.
    const int64_t size = vertical ? p.h : p.w, pos = vertical ? y : x, a = size * e / kDuration;
    const int64_t from = reverse ? pos - a : pos + a;  // position in From
    const bool old = from >= 0 && from < size;
    const int64_t at = old ? from : reverse ? from + size : from - size;
    const int32_t sx = vertical ? x : int32_t(at), sy = vertical ? int32_t(at) : y;
    return old ? p.F(sx, sy) : p.T(sx, sy);
  };
}

PixelOf Flash(int code) {
  return [=](const Pictures& p, int32_t x, int32_t y, int64_t e) {
    if (code == WP_FLASH) return Lighten(p.T(x, y), 255 - e * 255 / kDuration);
    // a runs from 0 to 510. In the first half it brightens or darkens From up to 255; in the
    // second it does the same to To with the level falling. At 500, a is 255, a solid colour; at
    // 501, To starts at 255.
    const int64_t a = e * 511 / kDuration;
    const uint32_t src = a <= 255 ? p.F(x, y) : p.T(x, y);
    const int64_t v = a <= 255 ? a : 511 - a;
    return code == WP_WHITE ? Lighten(src, v) : Darken(src, v);
  };
}

PixelOf Sudare(bool vertical, bool reverse) {
  return [=](const Pictures& p, int32_t x, int32_t y, int64_t e) {
    const int64_t size = vertical ? p.h : p.w, pos = vertical ? y : x;
    // line sweeps from 0 to 2 size − 2. While it is below size, From's columns up to line copy
    // column line. After that the line runs back and To is stretched instead: width 47 at 750
    // gives 69, mirrored to 24.
    int64_t line = (2 * size - 1) * e / kDuration;
    const bool old = line < size;
    if (!old) line = 2 * size - line - 1;
    if (reverse) line = size - line - 1;
    const bool stretched = reverse ? pos >= line : pos <= line;
    const int64_t at = stretched ? line : pos;
    const int32_t sx = vertical ? x : int32_t(at), sy = vertical ? int32_t(at) : y;
    return old ? p.F(sx, sy) : p.T(sx, sy);
  };
}

PixelOf Spot(bool reverse) {
  return [=](const Pictures& p, int32_t x, int32_t y, int64_t e) {
    // corner is the rounded distance from the centre to a corner, 27 for 47 × 31. Reverse measures
    // each pixel from the corner instead of from the centre.
    const int64_t cx = p.w / 2, cy = p.h / 2, corner = std::llround(std::hypot(cy, cx));
    int64_t n = std::llround(std::hypot(std::abs(y - cy), std::abs(x - cx)));
    if (reverse) n = corner - n;
    // A bright band 512 wide sweeps outward: the pixel rises to 255 over From, then falls over To.
    // At 250 the centre pixel has b 134 and shows From lightened by 134.
    const int64_t b = e * (corner + 512) / kDuration;
    const bool old = b < n + 256;
    const uint32_t src = old ? p.F(x, y) : p.T(x, y);
    if (b < n || b >= n + 512) return src;
    return Lighten(src, old ? b - n : n - b + 511);
  };
}

// Mask white / black without a mask picture (every grey 255).
PixelOf MaskFlash(bool black) {
  return [=](const Pictures& p, int32_t x, int32_t y, int64_t e) {
    // The level reaches 511 at about two thirds of the duration, after which To shows plainly; at
    // 500 it is 383, which gives To lightened by 128.
    const int64_t v = std::clamp<int64_t>(e * 768 / kDuration - 1, 0, 511);
    const uint32_t src = v <= 255 ? p.F(x, y) : p.T(x, y);
    const int64_t level = v <= 255 ? v : 511 - v;
    return black ? Darken(src, level) : Lighten(src, level);
  };
}

PixelOf Twist(bool vertical, bool reverse) {
  return [=](const Pictures& p, int32_t x, int32_t y, int64_t e) -> uint32_t {
    const int64_t n = vertical ? p.w : p.h, size = vertical ? p.h : p.w;
    int64_t line = vertical ? x : y;
    const int64_t pos = vertical ? y : x;
    if (reverse) line = n - 1 - line;
    // Each line starts turning after a delay of up to π/2, in proportion to its index, and shows
    // To once theta reaches π.
    const double theta =
        1.5 * std::numbers::pi * double(e) / kDuration - double(line) / double(n) * std::numbers::pi / 2;
    if (theta < 0) return p.F(x, y);
    if (theta >= std::numbers::pi) return p.T(x, y);
    // A positive cosine shows From squashed into the centred span, and a negative one shows To;
    // pixels outside the span are black. Near π/2, len is 0, so the whole line returns black
    // before any division by len.
    const int64_t extent = std::llrint(std::cos(theta) * double(size)), len = std::abs(extent);
    const int64_t start = (size - len) / 2;
    if (pos < start || pos >= start + len) return 0;
    const int64_t at = (pos - start) * size / len;
    const int32_t sx = vertical ? x : int32_t(at), sy = vertical ? int32_t(at) : y;
    return extent > 0 ? p.F(sx, sy) : p.T(sx, sy);
  };
}

TEST(DirectWipes, EveryKindFollowsItsFormulaAtEveryTime) {
  const Case cases[] = {
      {"cross-fade", WP_FADE, false, -1, -1, Fade(0, 0)},
      {"fade sliding in from the right", WP_FADE, false, 100, 0, Fade(100, 0)},
      {"fade sliding in from above left", WP_FADE, false, -7, -5, Fade(-7, -5)},
      {"fade from far off", WP_FADE, false, 2000000000, -2000000000, Fade(2000000000, -2000000000)},
      {"scroll across", WP_SCROLLH, false, -1, -1, Scroll(false, false)},
      {"scroll across, reverse", WP_SCROLLH, true, -1, -1, Scroll(false, true)},
      {"scroll down", WP_SCROLLV, false, -1, -1, Scroll(true, false)},
      {"scroll down, reverse", WP_SCROLLV, true, -1, -1, Scroll(true, true)},
      {"white", WP_WHITE, false, -1, -1, Flash(WP_WHITE)},
      {"black", WP_BLACK, false, -1, -1, Flash(WP_BLACK)},
      {"flash", WP_FLASH, false, -1, -1, Flash(WP_FLASH)},
      {"sudare across", WP_SUDAREH, false, -1, -1, Sudare(false, false)},
      {"sudare across, reverse", WP_SUDAREH, true, -1, -1, Sudare(false, true)},
      {"sudare down", WP_SUDAREV, false, -1, -1, Sudare(true, false)},
      {"sudare down, reverse", WP_SUDAREV, true, -1, -1, Sudare(true, true)},
      {"spotlight", WP_SPOT, false, -1, -1, Spot(false)},
      {"spotlight, reverse", WP_SPOT, true, -1, -1, Spot(true)},
      {"mask white without a picture", WP_MASKWHITE, false, -1, -1, MaskFlash(false)},
      {"mask black without a picture", WP_MASKBLACK, false, -1, -1, MaskFlash(true)},
      {"twist across", WP_TWISTH, false, -1, -1, Twist(false, false)},
      {"twist across, reverse", WP_TWISTH, true, -1, -1, Twist(false, true)},
      {"twist down", WP_TWISTV, false, -1, -1, Twist(true, false)},
      {"twist down, reverse", WP_TWISTV, true, -1, -1, Twist(true, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pictures p(47, 31);
    // Some equal pixels, which the fade leaves alone.
    for (int32_t x = 0; x < 47; x += 3) p.to.SetPixel(x, 5, p.F(x, 5));
    // Every case names an absent mask picture, so the mask flashes use a grey of 255 everywhere,
    // as MaskFlash assumes.
    auto wipe = p.Make(c.code, kDuration, c.reverse, c.p0 == -1 ? nullptr : &c.p0, c.p1 == -1 ? nullptr : &c.p1,
                       "no-such-mask.png");
    ASSERT_NE(wipe, nullptr);
    for (int32_t e : kTimes) {
      SCOPED_TRACE(e);
      p.StepAt(*wipe, e);
      // Each pixel of the target must equal the formula at this same elapsed time.
      EXPECT_TRUE(p.Matches([&](int32_t x, int32_t y) { return c.pixel(p, x, y, e); }));
    }
  }
}

TEST(DirectWipes, WhiteAndBlackAreSolidAtHalfTime) {
  for (int32_t code : {WP_WHITE, WP_BLACK}) {
    Pictures p(20, 10);
    auto wipe = p.Make(code, 1000);
    // At 500 the flash level is 255, so the whole target is white or black, whatever From holds.
    p.StepAt(*wipe, 500);
    EXPECT_TRUE(p.Matches([&](int32_t, int32_t) { return code == WP_WHITE ? 0xFFFFFFu : 0u; })) << code;
  }
}

// Rows whose turn has not begun yet show From, never what Target held before.
TEST(DirectWipes, TwistRowsNotYetTurningShowFrom) {
  for (int32_t code : {WP_TWISTH, WP_TWISTV})
    for (bool reverse : {false, true}) {
      Pictures p(30, 30);
      auto wipe = p.Make(code, 1000, reverse);
      p.StepAt(*wipe, 10);
      // The first line is turning already; the far one still waits.
      const int32_t far = reverse ? 0 : 29;
      for (int32_t i = 0; i < 30; ++i) {
        const int32_t x = code == WP_TWISTH ? i : far, y = code == WP_TWISTH ? far : i;
        EXPECT_EQ(p.target.GetPixel(x, y), p.F(x, y)) << code << " " << reverse << " " << i;
      }
    }
}

}  // namespace
}  // namespace mira::test
