// Sliders, scroll bars and gauges on a scene without the interpreter: where the thumb stands,
// what the script reads back, pictures cut into cells of no width, the gauge's animation, and
// records that load into the same picture and value (or are refused when cut).
#include "common/error.h"
#include "component_fixture.h"
#include "components/gauge.h"
#include "components/slider.h"

namespace mira::test {
namespace {

class ValueControlsTest : public ComponentTest {
 public:
  ValueControlsTest() {
    RegisterValueControls();
    Write("track.rim", MakeRim({Gradient(80, 4, 1)}));    // two 40 x 4 cells
    Write("thumb.rim", MakeRim({Gradient(18, 6, 2)}));    // three 6 x 6 cells
    Write("buttons.rim", MakeRim({Gradient(24, 4, 3)}));  // six 4 x 4 cells
    Write("thin.rim", MakeRim({Gradient(1, 4, 4)}));      // cells of no width
    Write("gauge.rim", MakeRim({Gradient(8, 5, 5)}));     // two 4 x 5 cells
  }
  template <typename T>
  T* MakeSlider(const std::string& name, int32_t orientation = 0) {
    T* s = Make<T>(name);
    s->SetVisible(true);
    s->SetIntProp(PR_ORIENTATION, orientation);
    s->SetStrProp(PR_SOURCE, "track.rim");
    s->SetStrProp(PR_THUMBSOURCE, "thumb.rim");
    s->SetStrProp(PR_BUTTONSOURCE, "buttons.rim");
    s->SetIntProp(PR_MAX, 100);
    s->SetIntProp(PR_ALPHA, 255);
    return s;
  }
};

TEST_F(ValueControlsTest, ThumbStandsWhereTheValueSays) {
  TMiraSlider* h = MakeSlider<TMiraSlider>("h");
  EXPECT_EQ(h->Width(), 40 + 6 + 2 * 4);
  EXPECT_EQ(h->Height(), 6);
  for (auto [value, offset] : {std::pair{50, 20}, {25, 10}, {100, 40}, {0, 0}}) {
    h->SetIntProp(PR_VALUE, value);
    EXPECT_EQ(h->ThumbOffset(), offset) << value;
  }
  // A vertical slider at Max has its thumb at the top: the offset counts up from the bottom.
  TMiraSlider* v = MakeSlider<TMiraSlider>("v", 1);
  v->SetIntProp(PR_VALUE, 100);
  EXPECT_EQ(v->Height(), 4 + 6 + 2 * 4);
  EXPECT_EQ(v->ThumbOffset(), 4);
  // A scroll bar's thumb at Max ends at the track's end.
  TMiraScrollbar* bar = MakeSlider<TMiraScrollbar>("bar");
  bar->SetIntProp(PR_VALUE, 100);
  EXPECT_EQ(bar->Width(), 40 + 2 * 4);
  EXPECT_EQ(bar->ThumbOffset(), 40 - 6);
}

TEST_F(ValueControlsTest, ValueIsStoredAsWrittenAndReadClamped) {
  TMiraSlider* s = MakeSlider<TMiraSlider>("s");
  s->SetStrProp(PR_ONNOTIFY, "n.msb");
  s->SetIntProp(PR_VALUE, 150);
  EXPECT_EQ(s->GetIntProp(PR_VALUE), 100);
  s->SetIntProp(PR_MAX, 200);
  EXPECT_EQ(s->GetIntProp(PR_VALUE), 150);
  // Min > Max: Min wins, and the thumb is hidden.
  s->SetIntProp(PR_MIN, 300);
  EXPECT_EQ(s->GetIntProp(PR_VALUE), 300);
  EXPECT_EQ(s->ThumbOffset(), 0);
  // Script writes post no OnNotify.
  EXPECT_EQ(scene.EventQueue.Count(), 0);
  // Extreme ranges are worked out without overflow.
  s->SetIntProp(PR_MIN, INT32_MIN);
  s->SetIntProp(PR_MAX, INT32_MAX);
  s->SetIntProp(PR_VALUE, 0);
  EXPECT_EQ(s->ThumbOffset(), 20);
}

TEST_F(ValueControlsTest, CellsOfNoWidthDrawNothing) {
  const TPicture empty = Shown();
  TMiraSlider* s = MakeSlider<TMiraSlider>("s");
  s->SetStrProp(PR_SOURCE, "thin.rim");
  EXPECT_EQ(s->Width(), 0);
  EXPECT_TRUE(Shown() == empty);
  // A thumb and buttons of no width beside a real track: only the track is drawn.
  s->SetStrProp(PR_SOURCE, "track.rim");
  s->SetStrProp(PR_THUMBSOURCE, "thin.rim");
  s->SetStrProp(PR_BUTTONSOURCE, "thin.rim");
  s->SetIntProp(PR_VALUE, 30);
  EXPECT_EQ(s->Width(), 40);
  EXPECT_FALSE(Shown() == empty);
  TMiraGauge* g = Make<TMiraGauge>("g");
  g->SetVisible(true);
  g->SetStrProp(PR_SOURCE, "thin.rim");
  g->SetIntProp(PR_MAX, 10);
  g->SetIntProp(PR_ALPHA, 255);
  g->SetIntProp(PR_BARSIZE, 20);  // a bar longer than its picture of no width
  g->SetIntProp(PR_VALUE, 5);
  Frame();
  s->SetVisible(false);
  EXPECT_TRUE(Shown() == empty);
}

TEST_F(ValueControlsTest, GaugeLagHoldsThenShrinks) {
  TMiraGauge* g = Make<TMiraGauge>("g");
  g->SetVisible(true);
  g->SetStrProp(PR_SOURCE, "gauge.rim");
  g->SetIntProp(PR_ALPHA, 255);
  g->SetIntProp(PR_MAX, 100);
  g->SetIntProp(PR_DELAY, 1000);
  g->SetIntProp(PR_DURATION, 500);
  g->SetIntProp(PR_BARSIZE, 50);
  EXPECT_EQ(g->Width(), 50);
  g->SetIntProp(PR_VALUE, 100);
  EXPECT_TRUE(g->GetFlagProp(PR_PLAYING));
  for (int i = 0; i < 100 && g->GetFlagProp(PR_PLAYING); ++i) g->Update(10);
  EXPECT_EQ(g->DisplayValue(), 100);
  g->SetIntProp(PR_VALUE, 60);
  EXPECT_EQ(g->DisplayValue(), 60);
  EXPECT_EQ(g->Lag(), 40);
  for (int i = 0; i < 50; ++i) g->Update(10);  // the hold
  EXPECT_EQ(g->Lag(), 40);
  for (int i = 0; i < 20; ++i) g->Update(10);  // 0.1 unit per ms
  EXPECT_NEAR(g->Lag(), 20, 1);
  for (int i = 0; i < 21 && g->GetFlagProp(PR_PLAYING); ++i) g->Update(10);
  EXPECT_FALSE(g->GetFlagProp(PR_PLAYING));
  EXPECT_EQ(g->Lag(), 0);
  // An empty range finishes at once and draws no bar.
  g->SetIntProp(PR_MAX, 0);
  g->SetIntProp(PR_VALUE, 5);
  g->Update(10);
  EXPECT_FALSE(g->GetFlagProp(PR_PLAYING));
}

// The bar fills cell 0 from the left; after a decrease the lag segment just beyond it shows cell
// 1, continuing the pattern's phase; a reversed gauge mirrors both from the right.
TEST_F(ValueControlsTest, GaugeDrawsBarAndLag) {
  TMiraGauge* g = Make<TMiraGauge>("g");
  g->SetVisible(true);
  g->SetStrProp(PR_SOURCE, "gauge.rim");
  g->SetIntProp(PR_ALPHA, 255);
  g->SetIntProp(PR_MAX, 100);
  g->SetIntProp(PR_BARSIZE, 50);
  g->SetIntProp(PR_LEFT, 3);
  g->SetIntProp(PR_TOP, 2);
  g->SetIntProp(PR_VALUE, 60);
  g->Update(16);  // no Delay: the bar is there at once
  g->SetIntProp(PR_DURATION, 1000);
  g->SetIntProp(PR_VALUE, 20);  // bar 10 pixels, lag 20 pixels
  const TPicture cells = Decoded(MakeRim({Gradient(8, 5, 5)}), 0);
  for (bool reverse : {false, true}) {
    SCOPED_TRACE(reverse);
    g->SetFlagProp(PR_REVERSE, reverse);
    TPicture expected = Background();
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < 30; ++x) {
        const int32_t cell = x < 10 ? 0 : 4;
        const int32_t at = reverse ? 3 + 50 - 1 - x : 3 + x;
        expected.At(at, 2 + y) = cells.At(cell + x % 4, y);
      }
    const TPicture shown = Shown();
    EXPECT_TRUE(shown == expected) << FirstDifference(shown, expected);
  }
}

TEST_F(ValueControlsTest, RecordsLoadIntoTheSamePictureAndValue) {
  TMiraSlider* s = MakeSlider<TMiraSlider>("s", 1);
  s->SetIntProp(PR_VALUE, 70);
  s->SetIntProp(PR_SMALLCHANGE, 5);
  s->SetIntProp(PR_TOP, 2);
  TMiraScrollbar* b = MakeSlider<TMiraScrollbar>("b");
  b->SetIntProp(PR_LEFT, 10);
  b->SetIntProp(PR_VALUE, 30);
  b->SetIntProp(PR_LARGECHANGE, 12);
  b->SetIntProp(PR_BARSIZE, 30);
  TMiraGauge* g = Make<TMiraGauge>("g");
  g->SetVisible(true);
  g->SetStrProp(PR_SOURCE, "gauge.rim");
  g->SetIntProp(PR_ALPHA, 200);
  g->SetIntProp(PR_TOP, 30);
  g->SetIntProp(PR_MAX, 10);
  g->SetIntProp(PR_VALUE, 7);
  g->SetFlagProp(PR_REVERSE, true);
  for (int i = 0; i < 3; ++i) Frame(1000);  // the gauge at rest
  const TPicture before = Shown();
  const std::vector<uint8_t> bytes = Saved(scene);
  TMiraBaseList loaded(kW, kH);
  loaded.ActiveScreen()->SetIntProp(PR_COLOR, kBackground);
  Load(loaded, bytes);
  EXPECT_EQ(Saved(loaded), bytes);
  const TPicture after = Shown(loaded);
  EXPECT_TRUE(after == before) << FirstDifference(after, before);
  EXPECT_EQ(loaded.FindControl("s")->GetIntProp(PR_VALUE), 70);
  EXPECT_EQ(loaded.FindControl("b")->GetIntProp(PR_LARGECHANGE), 12);
  EXPECT_EQ(loaded.FindControl("g")->GetIntProp(PR_VALUE), 7);
  ExpectCutsLoadOrAreRefused(bytes, 3);
}

}  // namespace
}  // namespace mira::test
