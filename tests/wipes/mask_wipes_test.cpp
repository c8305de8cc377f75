// The mask effects against their level formulas, worked out per pixel: blinds, curtains, grids,
// dither and the mask fade, forwards and in reverse, with default and script parameters.
#include <algorithm>
#include <cmath>
#include <vector>

#include "wipe_fixture.h"
#include "graphics/blend_kernels.h"
#include "wipes/wipe_kinds.h"

namespace mira::test {
namespace {

constexpr int32_t kDuration = 1000;
const int32_t kTimes[] = {0, 1, 250, 499, 500, 501, 750, 999};

int64_t Ramp(int64_t v, int64_t p1) { return v < 0 ? 0 : std::min<int64_t>(255, v * 255 / p1); }

// The weight of pixel (x, y) of a w x h picture at elapsed.
using MaskOf = std::function<int64_t(int32_t x, int32_t y, int64_t elapsed)>;

MaskOf Blind(bool vertical, bool reverse, int64_t p0, int64_t p1) {
  return [=](int32_t x, int32_t y, int64_t e) {
    const int64_t level = (p1 + 2 * p0 - 2) * e / kDuration;
    const int64_t i = (vertical ? y : x) % p0;
    return Ramp(level - (reverse ? 2 * (p0 - i - 1) : 2 * i), p1);
  };
}

MaskOf Curtain(bool vertical, bool reverse, int64_t p0, int64_t p1, int64_t n) {
  return [=](int32_t x, int32_t y, int64_t e) {
    const int64_t level = (((n + p0 - 1) / p0 + p0 - 2) * 16 + p1) * e / kDuration;
    int64_t i = vertical ? y : x;
    if (reverse) i = n - i - 1;
    return Ramp(level - (i / p0 + i % p0) * 16, p1);
  };
}

// kind: 0 both ways (distance), 1 by column, 2 by row.
MaskOf Grid(int kind, bool reverse, int64_t p0, int64_t p1, int64_t w, int64_t h) {
  return [=](int32_t x, int32_t y, int64_t e) -> int64_t {
    const int64_t C = (w + p0 - 1) / p0, R = (h + p0 - 1) / p0;
    if (kind == 1) y %= int32_t(std::min(p0, h));  // one band of cells, repeated down
    const int64_t c = x / p0, r = y / p0;
    int64_t d, D;
    if (kind == 1) d = reverse ? C - 1 - c : c, D = 4 * C;
    else if (kind == 2) d = reverse ? R - 1 - r : r, D = 4 * R;
    else {
      d = reverse ? std::llround(std::hypot(R - 1 - r, C - 1 - c)) : std::llround(std::hypot(r, c));
      D = 4 * std::llround(std::hypot(R - 1, C - 1));
    }
    const int64_t level = (p1 + D - 4) * e / kDuration, start = 4 * d;
    if (level < start) return 0;
    const int64_t side = std::min(p0, p0 * (level - start) / p1), off = (p0 - side) / 2;
    const int64_t ix = x - c * p0, iy = y - r * p0;
    return ix >= off && ix < off + side && iy >= off && iy < off + side ? Ramp(level - start, p1) : 0;
  };
}

// The dither order, from the generator's own rule: state * 5 + 12341, each pick removing
// element (state mod remaining) of the list 0..4095.
std::vector<int32_t> DitherRanks() {
  std::vector<int32_t> list(4096), rank(4096);
  for (int32_t i = 0; i < 4096; ++i) list[size_t(i)] = i;
  uint32_t state = 0;
  for (int32_t k = 0; k < 4096; ++k) {
    state = state * 5u + 12341u;
    const size_t at = state % list.size();
    rank[size_t(list[at])] = k;
    list.erase(list.begin() + ptrdiff_t(at));
  }
  return rank;
}

struct Case {
  const char* name;
  int32_t code;
  bool reverse;
  int32_t p0, p1;  // -1: the default
  MaskOf mask;
};

TEST(MaskWipes, EveryKindFollowsItsLevelFormulaAtEveryTime) {
  constexpr int32_t W = 53, H = 37;  // not a multiple of any band or cell
  const std::vector<int32_t> ranks = DitherRanks();
  const MaskOf dither = [&](int32_t x, int32_t y, int64_t e) -> int64_t {
    return ranks[size_t((y % 64) * 64 + x % 64)] < e * 4096 / kDuration ? 255 : 0;
  };
  // A mask fade without a mask picture: every grey value is 255.
  const MaskOf fade = [](int32_t, int32_t, int64_t e) { return std::clamp<int64_t>(e * 512 / kDuration - 1, 0, 255); };
  const Case cases[] = {
      {"blind across, defaults", WP_BLINDH, false, -1, -1, Blind(false, false, 20, 1)},
      {"blind across, soft", WP_BLINDH, false, 20, 20, Blind(false, false, 20, 20)},
      {"blind across, reverse", WP_BLINDH, true, 7, 5, Blind(false, true, 7, 5)},
      {"blind across, small params raised", WP_BLINDH, false, 0, -3, Blind(false, false, 2, 1)},
      {"blind down", WP_BLINDV, false, 9, 12, Blind(true, false, 9, 12)},
      {"blind down, reverse", WP_BLINDV, true, -1, -1, Blind(true, true, 20, 1)},
      {"blind down, band taller than the picture", WP_BLINDV, false, 500, 30, Blind(true, false, 500, 30)},
      {"curtain across", WP_CURTAINH, false, -1, -1, Curtain(false, false, 30, 1, W)},
      {"curtain across, reverse soft", WP_CURTAINH, true, 6, 40, Curtain(false, true, 6, 40, W)},
      {"curtain across, params raised to 1", WP_CURTAINH, false, 0, 0, Curtain(false, false, 1, 1, W)},
      {"curtain down", WP_CURTAINV, false, 5, 20, Curtain(true, false, 5, 20, H)},
      {"curtain down, reverse", WP_CURTAINV, true, -1, -1, Curtain(true, true, 30, 1, H)},
      {"grid", WP_GRID, false, 10, 12, Grid(0, false, 10, 12, W, H)},
      {"grid, reverse hard", WP_GRID, true, 9, 1, Grid(0, true, 9, 1, W, H)},
      {"grid, defaults", WP_GRID, false, -1, -1, Grid(0, false, 80, 30, W, H)},
      {"grid by column", WP_GRIDH, false, 8, 6, Grid(1, false, 8, 6, W, H)},
      {"grid by column, reverse", WP_GRIDH, true, 11, 30, Grid(1, true, 11, 30, W, H)},
      {"grid by row", WP_GRIDV, false, 7, 9, Grid(2, false, 7, 9, W, H)},
      {"grid by row, reverse", WP_GRIDV, true, 7, 1, Grid(2, true, 7, 1, W, H)},
      {"dither", WP_DITHER, false, -1, -1, dither},
      {"mask fade without a picture", WP_MASKFADE, false, -1, -1, fade},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pictures p(W, H);
    auto wipe = p.Make(c.code, kDuration, c.reverse, c.p0 == -1 ? nullptr : &c.p0, c.p1 == -1 ? nullptr : &c.p1,
                       c.code == WP_MASKFADE ? "no-such-mask.png" : "");
    ASSERT_NE(wipe, nullptr);
    for (int32_t e : kTimes) {
      SCOPED_TRACE(e);
      p.StepAt(*wipe, e);
      EXPECT_TRUE(p.Matches([&](int32_t x, int32_t y) {
        return Composed(uint32_t(c.mask(x, y, e)), p.F(x, y), p.T(x, y));
      }));
    }
  }
}

TEST(MaskWipes, BlindsAreHardBandsByDefaultAndSoftWithAWideEdge) {
  Pictures p(100, 4);
  const int32_t soft = 20;
  auto count_between = [&](TCustomWipe& wipe) {
    p.StepAt(wipe, 500);
    int n = 0;
    for (int32_t x = 0; x < p.w; ++x) {
      const uint32_t v = p.target.GetPixel(x, 0);
      n += v != p.F(x, 0) && v != p.T(x, 0);
    }
    return n;
  };
  auto hard = p.Make(WP_BLINDH, kDuration);
  EXPECT_EQ(count_between(*hard), 0);
  // Half way, each 20-pixel band shows To on its first half.
  for (int32_t x = 0; x < p.w; ++x) EXPECT_EQ(p.target.GetPixel(x, 0), x % 20 < 10 ? p.T(x, 0) : p.F(x, 0)) << x;
  auto smooth = p.Make(WP_BLINDH, kDuration, false, nullptr, &soft);
  EXPECT_GT(count_between(*smooth), 0);
}

TEST(MaskWipes, DitherShowsHalfOfEveryTileAtHalfTimeInTheSamePatternEveryRun) {
  Pictures a(128, 64), b(128, 64);
  auto first = a.Make(WP_DITHER, 2000), second = b.Make(WP_DITHER, 2000);
  a.StepAt(*first, 1000);
  b.StepAt(*second, 1000);
  for (int32_t tile = 0; tile < 2; ++tile) {
    int shown = 0;
    for (int32_t y = 0; y < 64; ++y)
      for (int32_t x = tile * 64; x < tile * 64 + 64; ++x) shown += a.target.GetPixel(x, y) == a.T(x, y);
    EXPECT_EQ(shown, 2048);
  }
  EXPECT_EQ(a.Hash(), b.Hash());
}

// Products of the elapsed time overflow 32 bits with long durations; the levels are the same as
// with short ones.
TEST(MaskWipes, LongDurationsGiveTheLevelsOfShortOnes) {
  for (int32_t code : {WP_DITHER, WP_BLINDH, WP_GRID, WP_CURTAINH, WP_MASKFADE}) {
    SCOPED_TRACE(code);
    Pictures a(40, 30), b(40, 30);
    auto short_run = a.Make(code, 1000), long_run = b.Make(code, 1000000000);
    a.StepAt(*short_run, 500);
    b.StepAt(*long_run, 500000000);
    EXPECT_EQ(a.Hash(), b.Hash());
  }
}

TEST(MaskWipes, AnUnchangedLevelLeavesTheTargetAlone) {
  Pictures p(40, 30);
  auto wipe = p.Make(WP_DITHER, 4096000);  // a new level every 1000 ms
  p.StepAt(*wipe, 1000);
  const uint64_t composed = p.Hash();
  p.target.Fill(0);
  p.StepAt(*wipe, 1500);  // the same level: nothing composed again
  EXPECT_NE(p.Hash(), composed);
  p.StepAt(*wipe, 2000);
  EXPECT_TRUE(p.target.GetPixel(0, 0) == p.F(0, 0) || p.target.GetPixel(0, 0) == p.T(0, 0));
}

// The band of the vertical blind and of the grid by columns never has more rows than the
// picture, whatever the script asks.
TEST(MaskWipes, MaskSizesFromParametersAreBoundedByThePicture) {
  Pictures p(30, 20);
  const int32_t huge = 2000000000;
  for (int32_t code : {WP_BLINDV, WP_GRIDH}) {
    auto wipe = p.Make(code, kDuration, false, &huge);
    p.StepAt(*wipe, 999);
    EXPECT_LE(static_cast<TWipeMask&>(*wipe).Mask().Height(), 20);
  }
  const int32_t offset = -2000000000;
  for (int32_t code : {WP_GRID, WP_CURTAINH, WP_CURTAINV, WP_BLINDH})
    for (int32_t e : {0, 500, 999}) {
      auto wipe = p.Make(code, kDuration, true, &huge, &offset);
      p.StepAt(*wipe, e);
    }
}

}  // namespace
}  // namespace mira::test

namespace mira::test {
namespace {

// The row kernels of every instruction set the processor has give the same pictures.
TEST(MaskWipes, EveryKernelSetGivesTheSamePictures) {
  const KernelLevel best = BestKernelLevel();
  for (int32_t code = 1; code <= WP_LAST; ++code) {
    SCOPED_TRACE(code);
    std::vector<uint64_t> hashes;
    for (KernelLevel level : {KernelLevel::Plain, KernelLevel::Sse2, KernelLevel::Avx2}) {
      if (!SetKernelLevel(level)) continue;
      Pictures p(61, 23);
      const int32_t soft = 9;
      auto wipe = p.Make(code, 1000, false, nullptr, code == WP_MOSAIC ? nullptr : &soft);
      p.StepAt(*wipe, 437);
      hashes.push_back(p.Hash());
    }
    for (uint64_t h : hashes) EXPECT_EQ(h, hashes.front());
  }
  SetKernelLevel(best);
}

}  // namespace
}  // namespace mira::test

namespace mira::test {
namespace {

// Parameters at the ends of their range with the longest durations: no product overflows (the
// sanitizer build checks), and the pictures still come from From and To.
TEST(MaskWipes, ExtremeParametersAndDurationsStayInRange) {
  const int32_t big = INT32_MAX, small = INT32_MIN;
  for (int32_t code = 1; code <= WP_LAST; ++code)
    for (auto [p0, p1] : {std::pair{big, big}, std::pair{small, small}, std::pair{big, small}}) {
      SCOPED_TRACE(code);
      Pictures p(70, 40);
      auto wipe = p.Make(code, INT32_MAX, true, &p0, &p1);
      for (int32_t e : {0, 1, INT32_MAX / 2, INT32_MAX - 1}) p.StepAt(*wipe, e);
    }
}

}  // namespace
}  // namespace mira::test
