// Saved effects: what their records keep, and that a loaded effect starts again exactly as the
// same effect made fresh (particles, the fire's cells and the wave's phase are not saved).
#include <gtest/gtest.h>

#include <functional>

#include "effects/effects_fixture.h"

namespace mira::test {
namespace {

// Each case builds an effect with one of its makers in a separate scene list. It saves the list,
// loads the record into another list, and compares the loaded copy with the original.
class EffectRecordTest : public EffectsTest {
 public:
  EffectRecordTest() {
    Write("dot.rim", MakeRim({Gradient(3, 2, 5)}));
    Write("pic.rim", MakeRim({Gradient(12, 10, 9)}));
  }
  // Takes the list as an argument so the running, loaded and fresh lists are all driven by the
  // same frames of 16 ms: input, update, draw, then clearing the dirty areas.
  static void Run(TMiraBaseList& s, int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) {
      s.InputStep(16);
      s.Update(16);
      s.Draw();
      s.ClearDirtyRects();
    }
  }
};

using Maker = std::function<TMiraControl*(TMiraBaseList&)>;

// The fixed name "fx" is what lets the test find the loaded copy with FindObject.
TMiraControl* Place(TMiraBaseList& s, TMiraControl* c, int32_t x, int32_t y, int32_t w, int32_t h) {
  c->SetName("fx");
  c->SetParent(s.ActiveScreen());
  c->SetIntProp(PR_LEFT, x);
  c->SetIntProp(PR_TOP, y);
  c->SetIntProp(PR_WIDTH, w);
  c->SetIntProp(PR_HEIGHT, h);
  return c;
}

// Each list names the properties of that kind that must read back equal after loading.
struct RecordCase {
  const char* name;
  Maker make;
  std::vector<int32_t> ints, flags, strings, reals;
};

const RecordCase kCases[] = {
    {"particles",
     [](TMiraBaseList& s) {
       auto* e = static_cast<TMiraParticle*>(Place(s, s.New<TMiraParticle>(), 4, 2, 50, 40));
       e->SetStrProp(PR_SOURCE, "dot.rim");
       e->SetIntProp(PR_PARTMOTION, PM_SNOW);
       e->SetRealProp(PR_PARAM1, 0.75L);
       e->SetRealProp(PR_PARAM2, 5.5L);
       e->SetRealProp(PR_PARAM3, 9.25L);
       e->SetIntProp(PR_ALPHA, 300);
       e->SetIntProp(PR_INDEX, 480);
       e->SetStrProp(PR_ONIDLE, "idle");
       return e;
     },
     {PR_LEFT, PR_TOP, PR_WIDTH, PR_HEIGHT, PR_PARTMOTION, PR_ALPHA, PR_INDEX, PR_DURATION},
     {PR_PAUSED},
     {PR_SOURCE, PR_ONIDLE},
     {PR_PARAM1, PR_PARAM2, PR_PARAM3}},
    {"fire",
     [](TMiraBaseList& s) {
       auto* f = s.New<TMiraFire>();
       // The fire's width and height are placed as 0; its drawn size comes from the original size
       // and zoom set below.
       Place(s, f, 3, 5, 0, 0);
       f->SetIntProp(PR_ORIGWIDTH, 40);
       f->SetIntProp(PR_ORIGHEIGHT, 30);
       f->SetIntProp(PR_ZOOMX, 320);
       f->SetIntProp(PR_ZOOMY, 300);
       f->SetIntProp(PR_POWER, 150);
       f->SetStrProp(PR_ONIDLE, "idle");
       return f;
     },
     {PR_LEFT, PR_TOP, PR_WIDTH, PR_HEIGHT, PR_POWER, PR_ORIGWIDTH, PR_ORIGHEIGHT, PR_ZOOMX, PR_ZOOMY},
     {PR_PAUSED, PR_PLAYING},
     {PR_ONIDLE},
     {}},
    {"wave",
     [](TMiraBaseList& s) {
       auto* w = s.New<TMiraWave>();
       Place(s, w, 6, 4, 48, 36);
       w->SetIntProp(PR_AMP, 6);
       w->SetIntProp(PR_WAVELEN, 17);
       w->SetIntProp(PR_DELAY, 900);
       // The wave carries a child picture, so the pictures compared after loading depend on the
       // child being restored too.
       auto* c = s.New<TMiraImages>();
       c->SetName("child");
       c->SetParent(w);
       c->SetStrProp(PR_SOURCE, "pic.rim");
       c->SetIntProp(PR_LEFT, 5);
       c->SetIntProp(PR_TOP, 7);
       return w;
     },
     {PR_LEFT, PR_TOP, PR_WIDTH, PR_HEIGHT, PR_AMP, PR_WAVELEN, PR_DELAY},
     {PR_PAUSED, PR_PLAYING},
     {PR_ONIDLE},
     {}},
};

TEST_F(EffectRecordTest, LoadedEffectsKeepTheirPropertiesAndStartAgainLikeNewOnes) {
  RegisterImageComponents();
  for (const RecordCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // Reseeding makes the running scene's random draws repeatable for each case.
    sys.RandSeed() = kSeed;
    TMiraBaseList running(kW, kH);
    TMiraControl* original = c.make(running);
    // Seventeen frames give the effect live state, such as particles, cells and phase, before it
    // is saved.
    Run(running, 17);
    const std::vector<uint8_t> saved = Saved(running);

    TMiraBaseList loaded(kW, kH);
    Load(loaded, saved);
    TMiraObject* copy = loaded.FindObject("fx");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetCompoType(), original->GetCompoType());
    for (int32_t p : c.ints) EXPECT_EQ(copy->GetIntProp(p), original->GetIntProp(p)) << PropInfo(p).constant;
    for (int32_t p : c.flags) EXPECT_EQ(copy->GetFlagProp(p), original->GetFlagProp(p)) << PropInfo(p).constant;
    for (int32_t p : c.strings) EXPECT_EQ(copy->GetStrProp(p), original->GetStrProp(p)) << PropInfo(p).constant;
    for (int32_t p : c.reals) EXPECT_EQ(copy->GetRealProp(p), original->GetRealProp(p)) << PropInfo(p).constant;
    // Saving the loaded list again must give the same bytes as the first record.
    EXPECT_EQ(Saved(loaded), saved) << "saved again, the record is the same";

    // From here on the loaded effect and one made fresh draw the same pictures.
    TMiraBaseList fresh(kW, kH);
    c.make(fresh);
    // The frame counts add up, so the pictures are compared after 1, 10 and 40 frames in all. Both
    // lists are reseeded alike before each run.
    for (int32_t frames : {1, 9, 30}) {
      sys.RandSeed() = kSeed + uint32_t(frames);
      Run(loaded, frames);
      sys.RandSeed() = kSeed + uint32_t(frames);
      Run(fresh, frames);
      const TPicture a = Shown(loaded), b = Shown(fresh);
      EXPECT_TRUE(a == b) << frames << " frames: " << FirstDifference(a, b);
      TMiraBaseList empty(kW, kH);
      // After a single frame the effect may not show yet; later it must differ from an empty
      // scene.
      if (frames > 1) {
        EXPECT_NE(a, Shown(empty)) << "the effect shows";
      }
    }
    ExpectCutsLoadOrAreRefused(saved, 7);
  }
}

}  // namespace
}  // namespace mira::test
