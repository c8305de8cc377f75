// The fire: its diffusion against a plain model of the formulas, its step rate, how power and
// size change it, and its pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/effects_fixture.h"

namespace mira::test {
namespace {

// The fire as the formulas state it, cell by cell with every index taken modulo, fed by the same
// generator: what the component's faster step must reproduce exactly.
struct ModelFire {
  // The width and height of the cell grid.
  int32_t w, h;
  // f holds the cells row by row, noise holds w * h values from 0 to 8, and heat maps a four-cell
  // sum (at most 4 * 254 = 1016) to a new cell value.
  std::vector<int> f, noise, heat;
  // The noise offsets, advanced by every Step.
  int32_t phase_row = 0, phase_col = 0;

  ModelFire(int32_t width, int32_t height, int32_t power, uint32_t& seed) : w(width), h(height) {
    // Higher power gives a smaller divisor and so hotter cells: power 0 gives 5.5, 128 gives
    // 4.2175 and 255 about 2.945, while power 1 is fixed at 4.5.
    const long double x = power == 1 ? 4.5L : (128 - power) / 128.0L * 1.2825L + 4.2175L;
    for (int s = 0; s < 1024; ++s) {
      // The divisor shrinks by up to 0.05 for small sums. At power 128, sum 1016 gives 1016 /
      // 4.2175, which is about 240.9 and rounds to 241; results of 255 or more become 254.
      const long double v = std::nearbyint(s / (x - 0.05L * std::pow((1023 - s) / 1023.0L, 3)));
      heat.push_back(v < 255 ? int(v) : 254);
    }
    for (int32_t i = 0; i < w * h; ++i) {
      // The caller's seed is advanced once for each cell, in the same order as the component is
      // expected to draw from its generator.
      seed = seed * 134775813u + 1u;
      // Scaling by 9 and keeping the high 32 bits maps the seed into 0..8.
      noise.push_back(int((uint64_t(9) * seed) >> 32));
    }
    // Every cell starts at the cold value 16.
    f.assign(size_t(w * h), 16);
  }
  int& F(int32_t x, int32_t y) { return f[size_t(y * w + x)]; }
  void Step() {
    phase_row = (phase_row + 1) % h;
    // The column offset moves only when the row offset reaches a multiple of 8 (wrap to 0
    // included).
    if (phase_row % 8 == 0) phase_col = (phase_col + 1) % w;
    // The bottom four rows are reset to full heat before each pass.
    for (int32_t y = h - 4; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) F(x, y) = 254;
    // Rows run top to bottom, so the rows y + 1 and y + 2 read below a cell still hold the
    // previous step's values. The edge columns are never recomputed.
    for (int32_t y = 0; y <= h - 3; ++y)
      for (int32_t x = 1; x <= w - 2; ++x) {
        const int s = F(x, y) + F(x - 1, y + 1) + F(x + 1, y + 1) + F(x, y + 2);
        // Both noise coordinates wrap, and the result never falls below the cold value 16.
        F(x, y) = std::max(16, heat[size_t(s)] - noise[size_t((phase_col + x) % w + ((phase_row + y + 1) % h) * w)]);
      }
  }
};

class FireTest : public EffectsTest {
 public:
  // A zoom of 256 is scale 1; the drawn size is the buffer size times zoom / 256.
  TMiraFire* Fire(int32_t w, int32_t h, int32_t power, int32_t zoom_x = 256, int32_t zoom_y = 256) {
    auto* f = Make<TMiraFire>("fire");
    f->SetIntProp(PR_ORIGWIDTH, w);
    f->SetIntProp(PR_ORIGHEIGHT, h);
    f->SetIntProp(PR_POWER, power);
    f->SetIntProp(PR_ZOOMX, zoom_x);
    f->SetIntProp(PR_ZOOMY, zoom_y);
    return f;
  }
  static std::vector<int> Cells(const TMiraFire& f) {
    std::vector<int> out;
    TDIBX& b = const_cast<TDIBX&>(f.Buffer());
    for (int32_t y = 0; y < b.Height(); ++y)
      for (int32_t x = 0; x < b.Width(); ++x) out.push_back(int(b.GetPixel(x, y)));
    return out;
  }
  // Rows (from the bottom) that hold any cell hotter than the cold value.
  static int32_t FlameHeight(const TMiraFire& f) {
    const std::vector<int> c = Cells(f);
    const int32_t w = f.Buffer().Width(), h = f.Buffer().Height();
    // Scans from the top, so the first hot row found gives the flame's height counted from the
    // bottom.
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        if (c[size_t(y * w + x)] > 16) return h - y;
    return 0;
  }
};

TEST_F(FireTest, StepsFollowTheDiffusionFormulasCellForCell) {
  // Cold and hot fires, sizes that are not multiples of the word the step skips by.
  struct Case {
    int32_t w, h, power;
  } cases[] = {{64, 40, 1}, {37, 23, 128}, {20, 9, 255}, {3, 4, 0}, {130, 70, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " power " << c.power);
    // Reseeding before each case keeps the component's noise in step with the model's seed.
    sys.RandSeed() = kSeed;
    TMiraFire* f = Fire(c.w, c.h, c.power);
    f->Update(16);  // builds the buffer and the noise
    uint32_t seed = kSeed;
    ModelFire model(c.w, c.h, c.power, seed);
    for (int32_t step = 1; step <= 60; ++step) {
      f->Step();
      model.Step();
      ASSERT_EQ(Cells(*f), model.f) << "step " << step;
    }
    scene.Free(f);
  }
}

// One step per 40 ms, but never two in one frame: 100 frames of 10 ms give 25, 125 of 16 ms give
// 50, and 10 of 100 ms give 10 rather than 25.
TEST_F(FireTest, StepsTwentyFiveTimesASecondAtMostOncePerFrame) {
  struct Case {
    int32_t frame_ms, frames, steps;
  } cases[] = {{10, 100, 25}, {16, 125, 50}, {100, 10, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame_ms);
    TMiraFire* f = Fire(16, 16, 128);
    Frame(c.frame_ms);  // initialises
    int32_t steps = 0;
    std::vector<int> before = Cells(*f);
    for (int32_t i = 0; i < c.frames; ++i) {
      Frame(c.frame_ms);
      std::vector<int> now = Cells(*f);
      // A frame counts as a step when any cell changed.
      steps += now != before;
      before = now;
    }
    EXPECT_EQ(steps, c.steps);
    scene.Free(f);
  }
}

TEST_F(FireTest, PowerMakesTheFlamesTallerAndIsHeldToItsRange) {
  int32_t heights[3] = {};
  const int32_t powers[3] = {0, 128, 255};
  for (int i = 0; i < 3; ++i) {
    sys.RandSeed() = kSeed;
    TMiraFire* f = Fire(48, 120, powers[i]);
    f->Update(16);
    for (int s = 0; s < 80; ++s) f->Step();
    heights[i] = FlameHeight(*f);
    scene.Free(f);
  }
  EXPECT_LT(heights[0], heights[1]);
  EXPECT_LT(heights[1], heights[2]);
  // Out-of-range power is clamped: 1000 reads back as 255 and -5 as 0.
  TMiraFire* f = Fire(48, 120, 1000);
  EXPECT_EQ(f->GetIntProp(PR_POWER), 255);
  f->SetIntProp(PR_POWER, -5);
  EXPECT_EQ(f->GetIntProp(PR_POWER), 0);
}

TEST_F(FireTest, SizeFollowsTheBufferAndTheZoom) {
  // Zoom 512 doubles the 64-wide buffer to 128; zoom 256 keeps the height of 20.
  TMiraFire* f = Fire(64, 20, 128, 512, 256);
  EXPECT_EQ(f->Width(), 128);
  EXPECT_EQ(f->Height(), 20);
  f->SetIntProp(PR_WIDTH, 5);
  EXPECT_EQ(f->Width(), 128) << "writes of the size are ignored";
  // A zoom below 1 is raised to 1, and 20 * 1 / 256 gives a height of 0.
  f->SetIntProp(PR_ZOOMY, -3);
  EXPECT_EQ(f->GetIntProp(PR_ZOOMY), 1);
  EXPECT_EQ(f->Height(), 0);
}

TEST_F(FireTest, TooSmallOrHugeFiresDrawNothingAndCostNothing) {
  // A 3 x 4 fire runs in the diffusion test; these narrower, shorter, negative or very large sizes
  // must leave it not ready and the screen untouched.
  for (auto [w, h] : {std::pair{2, 50}, {50, 3}, {0, 0}, {-4, 9}, {100000, 100000}, {3, 100000}, {40000, 4}}) {
    SCOPED_TRACE(::testing::Message() << w << "x" << h);
    TMiraFire* f = Fire(w, h, 255);
    Frame();
    for (int i = 0; i < 5; ++i) Frame(40);
    EXPECT_FALSE(f->Ready());
    EXPECT_EQ(Shown(), Background());
    scene.Free(f);
  }
}

TEST_F(FireTest, DrawsItsGoldenPicturesPlainAndStretched) {
  struct Case {
    const char* name;
    int32_t w, h, power, zoom_x, zoom_y;
    bool cold_top;
    uint64_t golden;
  } cases[] = {
      {"plain", 60, 40, 60, 256, 256, true, 0x6d4ecfa6fe9141d2ull},
      {"stretched", 32, 24, 255, 512, 384, false, 0xe3473e0dec5abf91ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sys.RandSeed() = kSeed;
    TMiraFire* f = Fire(c.w, c.h, c.power, c.zoom_x, c.zoom_y);
    f->SetIntProp(PR_LEFT, 2);
    f->SetIntProp(PR_TOP, 4);
    for (int i = 0; i < 30; ++i) Frame(40);
    const TPicture shown = Shown();
    EXPECT_EQ(Hash(shown), c.golden) << std::hex << Hash(shown);
    // Cold cells draw nothing: the rows above the flames keep the background.
    if (c.cold_top) {
      // Column 3 in row 4 is inside the fire's top row, which a 60-power fire leaves cold.
      EXPECT_EQ(shown.At(2 + 1, 4), Background().At(3, 4));
    }
    // Hot cells add the ramp's colour to the screen: the bottom row is the ramp at 254.
    const uint32_t bg = Background().At(0, 0);
    // The fire's bottom rows are held at 254, so its bottom screen row is the ramp colour at 254
    // added to the background.
    const int32_t bottom = 4 + f->Height() - 1;
    EXPECT_EQ(shown.At(2 + f->Width() / 2, bottom), Add(bg, FireRamp32()[254], 255));
    // Column 2 + Width is the first one past the fire.
    EXPECT_EQ(shown.At(2 + f->Width(), bottom), bg) << "nothing beyond the fire's width";
    scene.Free(f);
  }
}

}  // namespace
}  // namespace mira::test
