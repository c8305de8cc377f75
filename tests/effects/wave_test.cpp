// The wave: its children drawn with every row shifted by the travelling sine, the phase clock,
// the repainted area, and the surface it draws onto.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "components/box.h"
#include "components/image.h"
#include "effects/effects_fixture.h"

namespace mira::test {
namespace {

// Places a wave of fixed size on screen with image children. It computes the expected picture
// directly from the wave's phase, amplitude and wavelength.
class WaveTest : public EffectsTest {
 public:
  // The wave's rectangle on the screen.
  static constexpr int32_t kWaveX = 8, kWaveY = 6, kWaveW = 40, kWaveH = 30;
  WaveTest() {
    Write("pic.rim", MakeRim({Gradient(20, 16, 3)}));
    // The same picture as the child, decoded so Expected can place its pixels.
    pic = Decoded(MakeRim({Gradient(20, 16, 3)}), 0);
  }
  TMiraWave* Wave(int32_t amp, int32_t wave_len, int32_t delay = 2000) {
    auto* w = Make<TMiraWave>("w");
    w->SetBounds(kWaveX, kWaveY, kWaveW, kWaveH);
    w->SetIntProp(PR_WIDTH, kWaveW);  // through the setter, which sizes the row table
    w->SetIntProp(PR_HEIGHT, kWaveH);
    w->SetIntProp(PR_AMP, amp);
    w->SetIntProp(PR_WAVELEN, wave_len);
    w->SetIntProp(PR_DELAY, delay);
    return w;
  }
  TMiraImage* Child(TMiraWave* w, int32_t x, int32_t y) {
    auto* c = Make<TMiraImage>("c", w);
    c->SetStrProp(PR_SOURCE, "pic.rim");
    c->SetIntProp(PR_LEFT, x);
    c->SetIntProp(PR_TOP, y);
    return c;
  }
  // The child cut to the wave's rectangle, each screen row shifted by the wave's offset there.
  TPicture Expected(const TMiraWave& w, int32_t cx, int32_t cy) {
    TPicture canvas = Background();
    for (int32_t v = 0; v < pic.h; ++v) {
      // Rows outside the wave's rectangle or below the screen are not drawn.
      const int32_t y = kWaveY + cy + v;
      if (y < kWaveY || y >= kWaveY + kWaveH || y >= kH) continue;
      const int32_t row = y - kWaveY;
      // The phase runs over 256 units a cycle, and the row adds one cycle per wavelength: phase 0,
      // row 50 and wavelength 200 give a quarter turn, so amplitude 10 shifts that row by 10.
      const double a = 2 * std::numbers::pi * w.Phase() / 256.0 +
                       2 * std::numbers::pi * row / w.GetIntProp(PR_WAVELEN);
      const int32_t shift = int32_t(std::nearbyint(std::sin(a) * w.GetIntProp(PR_AMP)));
      for (int32_t u = 0; u < pic.w; ++u) {
        const int32_t x = kWaveX + cx + u;
        // Columns are cut to the wave's rectangle before shifting. A shifted pixel may land
        // outside the rectangle, but only on screen.
        if (x < kWaveX || x >= kWaveX + kWaveW || x + shift < 0 || x + shift >= kW) continue;
        canvas.At(x + shift, y) = pic.At(u, v);
      }
    }
    return canvas;
  }
  TPicture pic;
};

TEST_F(WaveTest, ChildrenRowsAreShiftedByTheTravellingSine) {
  struct Case {
    int32_t amp, wave_len, frames, cx, cy;
  } cases[] = {{10, 200, 0, 4, 3}, {5, 12, 7, 10, 2}, {-6, 9, 30, 25, 20}, {3, 1, 3, -5, -4}, {12, 30, 11, 30, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "amp " << c.amp << " len " << c.wave_len);
    TMiraWave* w = Wave(c.amp, c.wave_len);
    Child(w, c.cx, c.cy);
    for (int32_t i = 0; i < c.frames; ++i) Frame(33);
    const TPicture shown = Shown();
    const TPicture expected = Expected(*w, c.cx, c.cy);
    EXPECT_TRUE(shown == expected) << FirstDifference(shown, expected);
    scene.Free(w);
  }
}

TEST_F(WaveTest, WithoutAmplitudeChildrenDrawStraightOntoTheScreen) {
  TMiraWave* w = Wave(0, 50);
  TMiraImage* c = Child(w, 2, 2);
  for (int i = 0; i < 5; ++i) Frame();
  // With no amplitude the child draws straight to the screen's drawing surface.
  EXPECT_EQ(c->GetSurface(), Screen().GetDrawSurface());
  TPicture expected = Background();
  Paint(expected, pic, kWaveX + 2, kWaveY + 2, 255);
  EXPECT_EQ(Shown(), expected);
}

TEST_F(WaveTest, PhaseTravelsOneCycleInDelayMilliseconds) {
  TMiraWave* w = Wave(4, 20, 2000);
  // Each 125 ms frame moves the phase down 16 units, since 256 * 125 / 2000 = 16.
  const int32_t expected[] = {239, 223, 207, 191, 175, 159, 143, 127};
  for (int32_t p : expected) {
    Frame(125);  // 125 ms are 16 phase units at 2000 ms a cycle
    EXPECT_EQ(w->Phase(), p);
  }
  w->SetFlagProp(PR_ANIPAUSED, true);
  Frame(125);
  EXPECT_EQ(w->Phase(), 127) << "a paused animation keeps its phase";
  // A delay of 0 and a negative wavelength are both raised to 1.
  w->SetIntProp(PR_DELAY, 0);
  EXPECT_EQ(w->GetIntProp(PR_DELAY), 1);
  w->SetIntProp(PR_WAVELEN, -3);
  EXPECT_EQ(w->GetIntProp(PR_WAVELEN), 1);
}

TEST_F(WaveTest, RepaintingOnlyTheChangedAreasGivesTheWholePicture) {
  TMiraWave* w = Wave(7, 16, 700);
  TMiraImage* c = Child(w, 0, 0);
  // A half-transparent picture inside a picture in the wave: its shifted rows must be repainted
  // too, and never blended twice.
  auto* holder = Make<TMiraBox>("holder", w);
  holder->SetBounds(2, 2, 36, 26);
  auto* g = Make<TMiraImage>("g", holder);
  g->SetStrProp(PR_SOURCE, "pic.rim");
  // Alpha 160 makes any repainting that blends a row twice show up as a different colour.
  g->SetIntProp(PR_ALPHA, 160);
  Frame();
  for (int32_t i = 0; i < 24; ++i) {
    // The moves put the children partly outside the wave, so old and new shifted rows both become
    // dirty.
    c->SetIntProp(PR_LEFT, (i * 5) % 30 - 4);
    c->SetIntProp(PR_TOP, (i * 3) % 20 - 2);
    g->SetIntProp(PR_LEFT, (i * 7) % 25 - 3);
    g->SetIntProp(PR_TOP, (i * 2) % 12);
    Frame(40);
    // The screen after the repainted areas only must match a full drawing of the scene.
    const TPicture incremental = Capture(Screen().Surface);
    EXPECT_TRUE(incremental == Shown()) << "frame " << i << ": " << FirstDifference(incremental, Shown());
  }
}

TEST_F(WaveTest, DrawsOntoWhicheverSurfaceTheScreenHasNow) {
  TMiraWave* w = Wave(5, 20);
  Child(w, 3, 3);
  auto first = std::make_unique<TDIBX>();
  first->SetSize(kW, kH, 32);
  scene.SetPresentationSurface(first.get());
  Frame();
  const TPicture on_first = Capture(*first);
  auto second = std::make_unique<TDIBX>();
  second->SetSize(kW, kH, 32);
  scene.SetPresentationSurface(second.get());
  first.reset();  // a wave holding on to it would now draw into freed memory
  // Marking the whole screen dirty forces the wave to draw everything onto the second surface.
  Screen().AddFullDirtyRect();
  scene.Draw();
  EXPECT_TRUE(Capture(*second) == on_first);
  // Clearing the surface keeps the scene from holding the second surface after it is freed at the
  // end of the test.
  scene.SetPresentationSurface(nullptr);
}

}  // namespace
}  // namespace mira::test
