// The particle emitter: when particles are born, how each law moves them and when they end, the
// limits that keep an emitter bounded, and the film interface particles play through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "components/box.h"
#include "effects/effects_fixture.h"

namespace mira::test {
namespace {

constexpr int32_t kNever = 100000000;  // an interval that makes one particle only

class ParticleTest : public EffectsTest {
 public:
  ParticleTest() { Write("dot.rim", MakeRim({Gradient(3, 3, 7)})); }
  void Run(int32_t frames, int32_t ms = 16) {
    for (int32_t i = 0; i < frames; ++i) Frame(ms);
  }
  static double Distance(const TMiraControl* p, int32_t x, int32_t y) {
    return std::hypot(double(p->Left() - x), double(p->Top() - y));
  }
};

struct LawCase {
  const char* name;
  uint8_t law;
  long double p1, p2, p3;
  int32_t interval, x, y, range_x, range_y;
  uint64_t golden;  // the screen after 40 frames of 16 ms
};

// Every law with parameters that keep particles on screen for a while; the pictures are the
// same on every run because the generator starts from the same seed.
const LawCase kLaws[] = {
    {"snow", PM_SNOW, 0.5, 6, 10, 40, 0, 0, 64, 4, 0x5ddfada90d53d2eaull},
    {"star", PM_STAR, 2, 1.04, 0.05, 30, 30, 22, 4, 4, 0x162158411de56009ull},
    {"fluff", PM_FLUFF, 0.02, -0.5, 0.5, 50, 20, 44, 24, 2, 0x922021ef6ae76549ull},
    {"twister", PM_TWISTER, 0.4, 40, 0.2, 25, 32, 46, 0, 0, 0x30e98e552e66fcc6ull},
};

TEST_F(ParticleTest, LawsDrawTheirGoldenPictures) {
  for (const LawCase& c : kLaws) {
    SCOPED_TRACE(c.name);
    sys.RandSeed() = kSeed;
    TMiraParticle* e = Emitter(c.law, c.p1, c.p2, c.p3, c.interval, c.x, c.y, c.range_x, c.range_y);
    e->SetStrProp(PR_SOURCE, "dot.rim");
    Run(40);
    EXPECT_GT(e->Particles().size(), 3u);
    const TPicture shown = Shown();
    EXPECT_NE(shown, Background());
    EXPECT_EQ(Hash(shown), c.golden) << std::hex << Hash(shown);
    scene.Free(e);
    EXPECT_EQ(Shown(), Background()) << "particles left behind";
  }
}

TEST_F(ParticleTest, SnowWithoutSpeedFallsATenthOfAPixelPerTick) {
  TMiraParticle* e = Emitter(PM_SNOW, 0, 0, 0, kNever);
  Run(1);
  ASSERT_EQ(e->Particles().size(), 1u);
  const TMiraParticleImages* p = e->Particles()[0];
  EXPECT_EQ(p->GetRealProp(PR_PARAM1), 0.1L);
  Run(5);
  EXPECT_EQ(p->Top(), 24);
  Run(20);  // 25 ticks: two and a half pixels
  EXPECT_EQ(p->Top(), 26);
  EXPECT_EQ(p->Left(), 32) << "no sway without amplitude";
}

TEST_F(ParticleTest, StarGrowsItsRadiusByParam2AndDiesPastTheFarthestCorner) {
  TMiraParticle* e = Emitter(PM_STAR, 10, 1.05, 0, kNever);
  Run(1);
  ASSERT_EQ(e->Particles().size(), 1u);
  const TMiraParticleImages* p = e->Particles()[0];
  EXPECT_NEAR(Distance(p, 32, 24), 10.1, 1);
  // From the screen's centre the farthest corner is 40 pixels away: 10.1 * 1.05^29 passes it.
  for (int32_t u = 2; u <= 29; ++u) {
    Run(1);
    ASSERT_EQ(e->Particles().size(), 1u) << "update " << u;
    EXPECT_NEAR(Distance(p, 32, 24), 10.1 * std::pow(1.05, u - 2), 1) << "update " << u;
  }
  Run(1);
  EXPECT_TRUE(e->Particles().empty());
}

TEST_F(ParticleTest, ALongFrameMakesTwoParticlesTheEarlierOneAdvanced) {
  TMiraParticle* e = Emitter(PM_SNOW, 1, 0, 0, 100);
  Run(1);
  ASSERT_EQ(e->Particles().size(), 1u);
  // 250 ms are 15 ticks: 240 ms of budget against a debt of 100 gives births at 140 and 40 ms
  // before the end of the frame.
  Run(1, 250);
  ASSERT_EQ(e->Particles().size(), 3u);
  EXPECT_EQ(e->Particles()[1]->Age(), 8 * 16);
  EXPECT_EQ(e->Particles()[2]->Age(), 2 * 16);
  EXPECT_EQ(e->Particles()[1]->Top(), 24 + 8);
  EXPECT_EQ(e->Particles()[2]->Top(), 24 + 2);
}

TEST_F(ParticleTest, PreRollStartsWithParticlesSpreadAlongTheirPaths) {
  TMiraParticle* e = Emitter(PM_SNOW, 0.1, 0, 0, 100);
  e->SetIntProp(PR_INDEX, 1000);
  Run(1);
  ASSERT_EQ(e->Particles().size(), 10u);
  for (size_t i = 1; i < e->Particles().size(); ++i)
    EXPECT_GT(e->Particles()[i - 1]->Age(), e->Particles()[i]->Age()) << i;
  EXPECT_EQ(e->Particles()[0]->Age(), (1000 / 16 - 7) * 16) << "the first born 100 ms into the pre-roll";
}

TEST_F(ParticleTest, ALawThatNeverEndsItsParticlesStopsAtTheLimitAndKeepsEmitting) {
  // A star that never grows never reaches its corner; a pre-roll of the whole integer range
  // must neither hang nor pile particles up.
  TMiraParticle* e = Emitter(PM_STAR, 1, 1.0, 0, 2);
  e->SetIntProp(PR_INDEX, INT32_MAX);
  Run(1);
  EXPECT_EQ(e->Particles().size(), TMiraParticle::kMaxLiveParticles);
  const int32_t newest = e->Particles().back()->Counter();
  Run(3);
  EXPECT_EQ(e->Particles().size(), TMiraParticle::kMaxLiveParticles);
  EXPECT_NE(e->Particles().back()->Counter(), newest) << "new particles replace the oldest";
  EXPECT_EQ(scene.ObjectCount(), int32_t(TMiraParticle::kMaxLiveParticles) + 1);
}

TEST_F(ParticleTest, DurationEndsEmissionAndTheEmitterGoesWithItsLastParticle) {
  TMiraParticle* e = Emitter(PM_SNOW, 8, 0, 0, 20);
  e->SetIntProp(PR_DURATION, 100);
  Run(8);
  EXPECT_EQ(e->State(), 2);
  const size_t left = e->Particles().size();
  ASSERT_GT(left, 0u);
  Run(1);
  EXPECT_LE(e->Particles().size(), left) << "no births while draining";
  Run(10);  // 8 pixels a tick leave a 48-pixel emitter within 6 ticks
  EXPECT_EQ(scene.IndexOfName("e"), -1);
  EXPECT_EQ(scene.ObjectCount(), 0);
}

TEST_F(ParticleTest, EachParticleIsFreedOnceWhoeverFreesIt) {
  TMiraParticle* e = Emitter(PM_SNOW, 0.5, 0, 0, 16);
  e->SetStrProp(PR_SOURCE, "dot.rim");
  Run(5);
  ASSERT_EQ(e->Particles().size(), 5u);
  // A script deletes one particle by its name.
  TMiraParticleImages* victim = e->Particles()[2];
  scene.MarkForDeletion(victim);
  Run(1);
  EXPECT_EQ(std::count(e->Particles().begin(), e->Particles().end(), victim), 0);
  EXPECT_EQ(e->Particles().size(), 5u);
  // A new source frees the particles at once.
  e->SetStrProp(PR_SOURCE, "");
  EXPECT_TRUE(e->Particles().empty());
  EXPECT_EQ(scene.ObjectCount(), 1);
  EXPECT_EQ(e->ChildCount(), 0);
  // Freeing the emitter frees the particles it has.
  Run(3);
  ASSERT_FALSE(e->Particles().empty());
  scene.Free(e);
  EXPECT_EQ(scene.ObjectCount(), 0);
}

TEST_F(ParticleTest, ParticlesAreSystemChildrenInDrawingOrder) {
  TMiraParticle* e = Emitter(PM_TWISTER, 0.3, 30, 0.3, 16);
  auto* own = Make<TMiraBox>("own", e);
  e->SetStrProp(PR_SOURCE, "dot.rim");
  Run(20);
  const auto& kids = e->Children();
  ASSERT_GT(kids.size(), 10u);
  EXPECT_TRUE(std::is_sorted(kids.begin(), kids.end(), TMiraControl::DrawsBefore));
  EXPECT_EQ(kids.back(), own) << "a script's child lies over the particles";
  for (const TMiraParticleImages* p : e->Particles()) {
    EXPECT_TRUE(IsSystemName(p->Name()));
    EXPECT_EQ(p->GetCompoType(), LT_NONE);
    EXPECT_EQ(p->IgnoreMouse(), IM_ALL);
    EXPECT_TRUE(p->GetFlagProp(PR_REPEAT));
    EXPECT_GE(p->Priority(), -1000);
    EXPECT_LE(p->Priority(), 1000);
    EXPECT_GE(p->ZoomX(), 128);
    EXPECT_LE(p->ZoomX(), 256);
  }
}

TEST_F(ParticleTest, ParametersBeyondAnyRangeLeaveParticlesBounded) {
  const long double kInf = std::numeric_limits<long double>::infinity();
  const long double kNaN = std::numeric_limits<long double>::quiet_NaN();
  for (uint8_t law : {PM_SNOW, PM_STAR, PM_FLUFF, PM_TWISTER})
    for (long double v : {kInf, -kInf, kNaN, 1e30L, -1e30L}) {
      SCOPED_TRACE(::testing::Message() << int(law) << " " << double(v));
      TMiraParticle* e = Emitter(law, v, v, v, 16);
      e->SetStrProp(PR_SOURCE, "dot.rim");
      Run(12);
      Shown();
      EXPECT_LE(e->Particles().size(), 12u);
      scene.Free(e);
    }
}

// A film that remembers what it was asked to show.
class RecordingFilm : public TParticleFilm {
 public:
  struct Call {
    TMiraControl* target;
    int32_t x, y, priority, frame;
  };
  explicit RecordingFilm(std::vector<Call>* calls) : calls_(calls) {}
  int32_t Length() const override { return 10; }
  bool Relative() const override { return true; }
  void SetFrame(TMiraControl& target, int32_t x, int32_t y, int32_t priority, int32_t frame) override {
    calls_->push_back({&target, x, y, priority, frame});
  }

 private:
  std::vector<Call>* calls_;
};

TEST_F(ParticleTest, MotionFilmsPlayByEachParticlesAgeFromItsOwnStart) {
  std::vector<RecordingFilm::Call> calls;
  SetParticleFilmLoader([&](const std::string& file) -> std::unique_ptr<TParticleFilm> {
    if (file != "spin.mmt") return nullptr;
    return std::make_unique<RecordingFilm>(&calls);
  });
  TMiraParticle* e = Emitter(PM_SNOW, 1, 0, 0, 64);
  e->SetStrProp(PR_SOURCE, "spin.mmt");
  ASSERT_NE(e->Motion(), nullptr);
  Run(12);
  SetParticleFilmLoader(nullptr);
  ASSERT_FALSE(calls.empty());
  std::map<TMiraControl*, std::pair<int32_t, int32_t>> starts;
  for (const auto& c : calls) {
    auto [it, fresh] = starts.try_emplace(c.target, c.x, c.y);
    EXPECT_EQ(it->second, std::make_pair(c.x, c.y)) << "a particle keeps the origin of its first step";
    EXPECT_LT(c.frame, 10);
    if (fresh) {
      EXPECT_EQ(c.y, 24) << "the origin is where the particle was born";
    }
  }
  EXPECT_GE(starts.size(), 3u);
  // 10 film frames last 167 ms: the first particle (born in the first update) ended by now.
  EXPECT_LE(e->Particles().size(), 3u);
}

}  // namespace
}  // namespace mira::test
