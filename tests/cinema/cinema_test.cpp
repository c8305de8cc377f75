// The cinema: its clock, its end, repeat and seeking, play in the scene it lies in or in its
// own scene with transitions, film motions of controls, and a save in the middle of a film.
#include "cinema/film_motion.h"
#include "components/box.h"
#include "components/button.h"
#include "film_fixture.h"

namespace mira::test {
namespace {

class CinemaTest : public FilmTest {
 public:
  TMiraCinema* MakeCinema(const std::string& film) {
    auto* c = Make<TMiraCinema>("cine");
    c->SetStrProp(PR_ONPLAYEND, "end.msb");
    c->SetStrProp(PR_SOURCE, film);
    return c;
  }
  int32_t EndEvents() {
    int32_t n = 0;
    for (int32_t i = 0; i < scene.EventQueue.Count(); ++i) n += scene.EventQueue[i].Code == PR_ONPLAYEND;
    return n;
  }
  void Frames(int32_t n, int32_t ms = 16) {
    for (int32_t i = 0; i < n; ++i) Frame(ms);
  }
};

TFilmFile LongFilm(int32_t frames, int32_t loop_start = 0) {
  TFilmFile f = FilmTest::Film();
  f.header.loop_start = loop_start;
  f.tracks.push_back(FilmTest::Box(0, frames, {0, 0}, {frames - 1, 0}));
  return f;
}

TEST_F(CinemaTest, PlaysToItsEndOnceAndStaysOnTheLastFrame) {
  WriteFilm("a.mmt", LongFilm(120));
  TMiraCinema* c = MakeCinema("a.mmt");
  EXPECT_FALSE(c->PlaysInSubScene()) << "a film without transitions or background plays in the scene itself";
  EXPECT_EQ(c->GetIntProp(PR_WIDTH), kW);
  Frames(2);
  EXPECT_EQ(c->GetIntProp(PR_INDEX), 0) << "the first two updates do not move the clock";
  Frames(60);
  EXPECT_EQ(c->GetIntProp(PR_INDEX), 58);  // 60 x 16 ms = 960 ms
  EXPECT_TRUE(c->GetFlagProp(PR_PLAYING));
  Frames(120);
  EXPECT_EQ(c->GetIntProp(PR_INDEX), 119);
  EXPECT_TRUE(c->Ended());
  EXPECT_FALSE(c->GetFlagProp(PR_PLAYING));
  EXPECT_EQ(EndEvents(), 1) << "the end is posted once, not at every update after it";
  TMiraObject* box = c->Film()->TrackComponent(0);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->GetIntProp(PR_LEFT), 119);
  EXPECT_EQ(box->AsControl()->GetParent(), c) << "the cinema holds the film's components";
  // A seek clears the end; the frame shows at the next update.
  c->SetIntProp(PR_INDEX, 60);
  EXPECT_EQ(c->Elapsed(), 1000);
  Frame();
  EXPECT_EQ(c->GetIntProp(PR_INDEX), 60);
  EXPECT_EQ(box->GetIntProp(PR_LEFT), 60);
}

TEST_F(CinemaTest, RepeatGoesBackToTheLoopStart) {
  WriteFilm("a.mmt", LongFilm(120, 30));
  TMiraCinema* c = MakeCinema("a.mmt");
  c->SetFlagProp(PR_REPEAT, true);
  c->SetIntProp(PR_INDEX, 118);
  Frames(2);
  Frame(50);  // 118 + 3 frames: past the end
  EXPECT_EQ(c->GetIntProp(PR_INDEX), 31);
  EXPECT_EQ(EndEvents(), 0);
}

TEST_F(CinemaTest, PausedNeitherAdvancesNorUpdates) {
  WriteFilm("a.mmt", LongFilm(120));
  TMiraCinema* c = MakeCinema("a.mmt");
  Frames(10);
  const int32_t at = c->GetIntProp(PR_INDEX);
  c->SetFlagProp(PR_PAUSED, true);
  Frames(10);
  EXPECT_EQ(c->GetIntProp(PR_INDEX), at);
  c->SetFlagProp(PR_PAUSED, false);
  Frames(3);
  EXPECT_GT(c->GetIntProp(PR_INDEX), at);
}

TEST_F(CinemaTest, AutoScrapGoesAtTheEnd) {
  WriteFilm("a.mmt", LongFilm(4));
  TMiraCinema* c = MakeCinema("a.mmt");
  c->SetFlagProp(PR_AUTOSCRAP, true);
  Frames(10);
  EXPECT_EQ(scene.IndexOfName("cine"), -1);
  EXPECT_EQ(scene.ObjectCount(), 0) << "its components went with it";
}

TEST_F(CinemaTest, UnknownOrDamagedFilmLeavesAnIdleCinema) {
  Write("bad.mmt", "MiraCinema108\x01");
  for (const char* name : {"none.mmt", "bad.mmt"}) {
    TMiraCinema* c = MakeCinema(name);
    Frames(3);
    EXPECT_EQ(c->GetIntProp(PR_COUNT), 0) << name;
    EXPECT_EQ(c->GetIntProp(PR_INDEX), 0) << name;
    scene.Free(c);
  }
}

// Two transitions: after the first the other screen is in front, and tracks that start later put
// their components there; the cinema copies its scene into its own screen.
TEST_F(CinemaTest, TransitionTracksFlipTheFilmsScreens) {
  TFilmFile f = Film();
  f.header.width = 32, f.header.height = 24;
  f.header.background = 0x000000;
  TFilmTrackRecord w;
  w.kind = FT_WIPE;
  w.wipe_kind = WP_FADE;
  w.start = 10, w.length = 10;
  f.tracks.push_back(w);
  w.start = 40;
  f.tracks.push_back(w);
  f.tracks.push_back(Box(0, 60, {0, 0}, {0, 0}));    // screen 0
  f.tracks.push_back(Box(25, 10, {8, 8}, {8, 8}));   // after the first flip: screen 1
  TFilmTrackRecord incoming = Box(12, 5, {1, 1}, {1, 1});
  incoming.incoming = 1;
  f.tracks.push_back(incoming);
  WriteFilm("w.mmt", f);
  TMiraCinema* c = MakeCinema("w.mmt");
  c->SetIntProp(PR_LEFT, 10);
  ASSERT_TRUE(c->PlaysInSubScene());
  EXPECT_EQ(c->GetIntProp(PR_WIDTH), 32);
  TMiraBaseList& sub = c->SubScene();
  auto seek = [&](int32_t frame) {
    c->SetIntProp(PR_INDEX, frame);
    Frame();
  };
  seek(5);
  EXPECT_EQ(sub.ActiveIndex(), 0);
  EXPECT_EQ(c->Film()->TrackComponent(2)->AsControl()->GetParent(), sub.Screen(0));
  seek(14);
  EXPECT_TRUE(sub.TransitionRunning());
  EXPECT_EQ(c->Film()->TrackComponent(4)->AsControl()->GetParent(), sub.Screen(1)) << "the incoming layer";
  seek(26);
  EXPECT_FALSE(sub.TransitionRunning());
  EXPECT_EQ(sub.ActiveIndex(), 1);
  EXPECT_EQ(c->Film()->TrackComponent(3)->AsControl()->GetParent(), sub.Screen(1));
  seek(55);
  EXPECT_EQ(sub.ActiveIndex(), 0);
  // What the main screen shows at the cinema's place is the film scene's active screen.
  const TPicture shown = Shown();
  TPicture own = Capture(*sub.PresentationSurface());
  for (int32_t y = 0; y < 24; ++y)
    for (int32_t x = 0; x < 32; ++x) ASSERT_EQ(shown.At(10 + x, y), own.At(x, y)) << x << "," << y;
}

// A motion film moves a box by its motion offset: a relative film from where the box stands, an
// absolute one to the film's own positions.
TEST_F(CinemaTest, MotionFilmsMoveControls) {
  for (bool relative : {true, false}) {
    TFilmFile f = Film(108, kMotionSignature);
    f.header.relative = relative;
    f.header.origin = {100, 100};
    f.tracks.push_back(Box(0, 4, {100, 100}, {130, 100}));
    const std::string name = relative ? "rel.mmt" : "abs.mmt";
    WriteFilm(name, f);
    auto* box = Make<TMiraBox>("b");
    box->SetBounds(10, 5, 4, 4);
    box->SetStrProp(PR_ONPLAYEND, "end.msb");
    box->SetStrProp(PR_SOURCE, name);
    ASSERT_TRUE(box->GetMotion());
    Frames(2);
    EXPECT_EQ(box->GetScreenX(), relative ? 10 : 100) << relative;
    Frames(3);  // 48 ms: frame 3
    EXPECT_EQ(box->GetScreenX(), relative ? 40 : 130) << relative;
    EXPECT_EQ(box->Left(), 10) << "the script's position stays";
    Frames(5);
    EXPECT_EQ(EndEvents(), 1);
    EXPECT_FALSE(box->GetMotion()->Playing());
    scene.Free(box);
    scene.EventQueue.Clear();
  }
}

// A button's hover and clicked pictures may be films: the state shown plays its own film (round
// and round but in the clicked state), and the clicked film's end takes the button back.
TEST_F(CinemaTest, ButtonStatesPlayTheirOwnFilms) {
  Write("n.rim", MakeRim({Solid(8, 8, 0xFF0000)}));
  TFilmFile f = Film(108, kMotionSignature);
  f.header.relative = 1;
  f.tracks.push_back(Box(0, 4, {0, 0}, {12, 0}));
  WriteFilm("h.mmt", f);
  f.tracks[0].pos_end = {0, 9};
  WriteFilm("c.mmt", f);
  auto* b = Make<TMiraButton>("btn");
  b->SetStrProp(PR_SOURCE, "n.rim");
  b->SetStrProp(PR_HOVERSOURCE, "h.mmt");
  b->SetStrProp(PR_CLICKEDSOURCE, "c.mmt");
  b->SetStrProp(PR_ONPLAYEND, "end.msb");
  b->SetBounds(5, 5, 8, 8);
  EXPECT_EQ(b->GetMotion(), nullptr) << "the normal state has no film";
  b->SetState(TMiraButton::kHover);
  ASSERT_TRUE(b->GetMotion());
  Frames(5);  // two still frames, then 16 ms a frame: film frame 3
  EXPECT_EQ(b->GetScreenX(), 17);
  Frame();
  EXPECT_EQ(b->GetScreenX(), 5) << "the hover film goes round";
  b->SetState(TMiraButton::kNormal);
  EXPECT_EQ(b->GetMotion(), nullptr);
  EXPECT_EQ(b->GetScreenX(), 5);
  b->SetState(TMiraButton::kClicked);
  Frames(5);
  EXPECT_EQ(b->GetScreenY(), 14);
  Frames(3);
  EXPECT_EQ(b->GetState(), TMiraButton::kNormal) << "the clicked film ended";
  EXPECT_EQ(EndEvents(), 1);
  EXPECT_EQ(b->GetScreenY(), 5);
  b->SetState(TMiraButton::kHover);
  Frames(2);
  EXPECT_EQ(b->GetScreenX(), 5) << "a state's film starts again from its first frame";
}

// Saved in the middle of the film, a loaded game shows the same frame and goes on from there.
TEST_F(CinemaTest, SavedMidFilmContinuesFromTheSameFrame) {
  WriteFilm("a.mmt", LongFilm(120));
  TMiraCinema* c = MakeCinema("a.mmt");
  Frames(40);
  const int32_t at = c->GetIntProp(PR_INDEX);
  ASSERT_GT(at, 20);
  const std::vector<uint8_t> saved = Saved(scene);
  TMiraBaseList loaded(kW, kH);
  Load(loaded, saved);
  auto* copy = dynamic_cast<TMiraCinema*>(loaded.FindObject("cine"));
  ASSERT_TRUE(copy);
  EXPECT_EQ(loaded.ObjectCount(), 1) << "the film's components are made again, not saved";
  loaded.Update(16);
  EXPECT_EQ(copy->GetIntProp(PR_INDEX), at);
  EXPECT_EQ(copy->Film()->TrackComponent(0)->GetIntProp(PR_LEFT), at);
  for (int i = 0; i < 3; ++i) loaded.Update(16);
  EXPECT_GT(copy->GetIntProp(PR_INDEX), at);
  // With RewindOnLoad the film starts again.
  c->SetFlagProp(PR_REWINDONLOAD, true);
  TMiraBaseList rewound(kW, kH);
  Load(rewound, Saved(scene));
  rewound.Update(16);
  EXPECT_EQ(dynamic_cast<TMiraCinema*>(rewound.FindObject("cine"))->GetIntProp(PR_INDEX), 0);
}

}  // namespace
}  // namespace mira::test
