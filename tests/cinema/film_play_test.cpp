// What SetFrame shows: positions, sizes, alphas, angles and zooms along the easings, chained
// tracks, frames of animated images, the old versions' doubling, and films that go wrong.
#include <limits>

#include "cinema/film_ease.h"
#include "cinema/film_manager.h"
#include "cinema/film_path.h"
#include "components/box.h"
#include "components/effects_register.h"
#include "components/particle.h"
#include "components/particle_motion.h"
#include "film_fixture.h"

namespace mira::test {
namespace {

// Each row gives an easing mode, the start and end values, the track's frame count n and the frame
// t. Straight easing divides by n - 1, so 0 to 10 over 3 frames is 10 * 1 / 2 = 5 at t = 1. Mode 2
// mirrors mode 1: 100 minus mode 1's value at frame n - 1 - t, so 31 = 100 - 69. A track of 1 or 0
// frames stays at its start value.
TEST(FilmEase, ModesAtGivenFrames) {
  struct Case {
    uint8_t mode;
    int32_t from, to, n, t, want;
  } cases[] = {
      {0, 0, 10, 3, 0, 0},    {0, 0, 10, 3, 1, 5},    {0, 0, 10, 3, 2, 10},  // straight over 3
      {0, 0, 10, 4, 1, 3},    {0, 0, 10, 4, 2, 6},                            // one more when followed
      {0, 0, -10, 4, 1, -3},                                                   // truncated towards zero
      {1, 0, 100, 5, 1, 19},  {1, 0, 100, 5, 2, 41},  {1, 0, 100, 5, 3, 69},  // slowing down
      {2, 0, 100, 5, 1, 31},  {2, 0, 100, 5, 2, 59},  {2, 0, 100, 5, 3, 81},  // speeding up
      {7, 0, 100, 5, 4, 100}, {1, 5, 9, 1, 0, 5},     {0, 5, 9, 0, 0, 5},     // ends and empty tracks
  };
  for (const Case& c : cases)
    EXPECT_EQ(FilmEase(c.mode, c.from, c.to, c.n, c.t), c.want) << int(c.mode) << " n=" << c.n << " t=" << c.t;
}

// A ".." drops one folder from the film's folder, and any surplus stops at the root: three of them
// from "film\\" still give "a.rim". A name that starts with a backslash or a drive is kept as it
// stands.
TEST(FilmPath, RelativeNamesAndTheRoot) {
  struct Case {
    const char* folder;
    const char* name;
    const char* want;
  } cases[] = {
      {"film\\sub\\", "a.rim", "film\\sub\\a.rim"},     {"film\\sub\\", "..\\a.rim", "film\\a.rim"},
      {"film\\sub\\", "..\\..\\a.rim", "a.rim"},        {"film\\", "..\\..\\..\\a.rim", "a.rim"},
      {"film\\", "\\abs.rim", "\\abs.rim"},            {"film\\", "C:\\x.rim", "C:\\x.rim"},
      {"\x95\x5c\\", "a.rim", "\x95\x5c\\a.rim"},  // a trail byte 0x5C is no delimiter
      {"\x95\x5c\\", "..\\a.rim", "a.rim"},             {"film\\", "x", "x"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveFilmName(c.folder, c.name), c.want) << c.name;
  // The folder is everything up to and including the last backslash, and it is empty when there is
  // none.
  EXPECT_EQ(FilmFolder("a\\b\\c.mmt"), "a\\b\\");
  EXPECT_EQ(FilmFolder("c.mmt"), "");
  EXPECT_EQ(ResolveMaskName("f\\", "m.rim"), "f\\m.rim");
}

class FilmPlay : public FilmTest {
 public:
  // Each film gets a name of its own: the game's files are cached by name.
  TFilmManager& Play(const TFilmFile& f) {
    // The counter makes film1.mmt, film2.mmt and so on, so a test that plays several films never
    // reads one loaded before.
    const std::string name = "film" + std::to_string(++films) + ".mmt";
    WriteFilm(name, f);
    film.SetTargetScene(&scene);
    EXPECT_TRUE(film.LoadFromFile(name));
    film.Start();
    return film;
  }
  // One manager serves every Play call in a test, which is why the looping test clears it before
  // each film.
  TFilmManager film;
  int32_t films = 0;
};

// A box eased straight over 3 frames, followed by a track that starts where it ended.
TEST_F(FilmPlay, ChainedTracksFollowAndStartFromTheParentsEnd) {
  // The first track covers frames 10 to 12 and the chained one frames 13 to 16. Its own start
  // value of 99 is replaced by the parent's end of {10, 20}.
  TFilmFile f = Film();
  f.tracks.push_back(Box(10, 3, {0, 0}, {10, 20}));
  TFilmTrackRecord next = Box(0, 4, {99, 99}, {40, 20});
  next.parent = 0;
  f.tracks.push_back(next);
  Play(f);
  // 17 is the chained track's first frame, 13, plus its 4 frames.
  EXPECT_EQ(film.Length(), 17);
  // Being followed, the first track eases over one frame more, giving 10 * 1 / 3 = 3 and 6. The
  // chained track then runs from 10 to 40 in steps of 30 / 3 = 10. -999 marks a frame that no
  // track shows.
  const int32_t want_left[] = {-999, 0, 3, 6, 10, 20, 30, 40, -999};
  for (int32_t frame = 9; frame <= 17; ++frame) {
    film.SetFrame(frame);
    // From frame 13 on, the chained track is the one that draws.
    const int32_t i = frame >= 13 ? 1 : 0;
    EXPECT_EQ(Prop(film, i, PR_LEFT), want_left[frame - 9]) << frame;
  }
  film.SetFrame(13);
  EXPECT_EQ(Prop(film, 0, PR_LEFT), -999) << "the first track's component goes when its range is left";
  EXPECT_EQ(Prop(film, 1, PR_TOP), 20);
  EXPECT_TRUE(IsSystemName(film.TrackComponent(1)->Name()));
}

TEST_F(FilmPlay, OldVersionsAreDoubledToSixtyFramesASecond) {
  // The doubling turns start 30 and length 60 into frames 60 to 179, and loop start 7 into 14.
  // Left still eases from 0 to 119 over 120 frames, so frame 120, which is t = 60, gives 119 * 60
  // / 119 = 60.
  TFilmFile f = Film(106);
  f.header.loop_start = 7;
  f.tracks.push_back(Box(30, 60, {0, 0}, {119, 0}));
  Play(f);
  EXPECT_EQ(film.Length(), 180);
  EXPECT_EQ(film.LoopStart(), 14);
  for (auto [frame, left] : std::vector<std::pair<int32_t, int32_t>>{{59, -999}, {60, 0}, {120, 60}, {179, 119}, {180, -999}}) {
    film.SetFrame(frame);
    EXPECT_EQ(Prop(film, 0, PR_LEFT), left) << frame;
  }
}

TEST_F(FilmPlay, AlphasSizesAndColours) {
  struct Case {
    int32_t alpha_start, alpha_end;
    int32_t want_first, want_last;
  } cases[] = {{0, 0, 255, 255}, {0, 128, 255, 128}, {100, 0, 100, 255}, {-20, -20, 276, 276}, {900, 900, 511, 511}};
  for (const Case& c : cases) {
    TFilmFile f = Film();
    TFilmTrackRecord b = Box(0, 5, {0, 0}, {8, 4});
    b.alpha_start = c.alpha_start, b.alpha_end = c.alpha_end;
    // At frame 2 (t = 2 of 5, a divisor of 4) the width is 10 - 8 * 2 / 4 = 6, and each colour
    // channel is half of 0x80, 0x40 and 0x20.
    b.size_start = {10, 10}, b.size_end = {2, 30};
    b.fill_start = 0x000000, b.fill_end = 0x804020;
    f.tracks.push_back(b);
    // The manager still holds the previous case's film.
    film.Clear();
    Play(f);
    film.SetFrame(0);
    EXPECT_EQ(Prop(film, 0, PR_ALPHA), c.want_first) << c.alpha_start;
    EXPECT_EQ(Prop(film, 0, PR_WIDTH), 10);
    film.SetFrame(2);
    EXPECT_EQ(Prop(film, 0, PR_COLOR), 0x402010) << "each channel on its own";
    EXPECT_EQ(Prop(film, 0, PR_WIDTH), 6) << "the right edge stays at 9 while the left moves to 4";
    film.SetFrame(4);
    EXPECT_EQ(Prop(film, 0, PR_ALPHA), c.want_last) << c.alpha_end;
    EXPECT_EQ(Prop(film, 0, PR_HEIGHT), 30);
  }
}

TEST_F(FilmPlay, ParentCyclesAreCutAndOnlyTheSameKindGivesStartValues) {
  TFilmFile f = Film();
  TFilmTrackRecord a = Box(5, 3, {0, 0}, {10, 0}), b = Box(7, 3, {50, 0}, {60, 0});
  // Track 2 names itself as parent and track 3 names an index past the end; both end with no
  // parent.
  a.parent = 1, b.parent = 0;  // a cycle
  TFilmTrackRecord self = Box(20, 2, {1, 1}, {1, 1});
  self.parent = 2;
  TFilmTrackRecord label;
  label.kind = FT_LABEL;
  label.pos_start = {70, 0}, label.pos_end = {80, 0};
  label.length = 2;
  label.parent = 4;  // a box parent: no start values from it
  TFilmTrackRecord far_parent = Box(0, 2, {0, 0}, {33, 0});
  far_parent.parent = 1000;
  f.tracks = {a, b, self, far_parent, label};
  f.tracks[3].parent = 1000;
  // The label follows the two-frame box at index 3, so it starts at frame 2. It keeps its own left
  // of 70 because only a parent of the same kind passes on its end values.
  f.tracks[4].parent = 3;
  Play(f);
  // One link of the cycle is cut: the rest is a chain.
  EXPECT_TRUE(film.Track(0).parent == nullptr || film.Track(1).parent == nullptr);
  EXPECT_EQ(film.Track(2).parent, nullptr);
  EXPECT_EQ(film.Track(3).parent, nullptr);
  EXPECT_EQ(film.Track(4).eff_start, 2);
  film.SetFrame(2);
  EXPECT_EQ(Prop(film, 4, PR_LEFT), 70) << "a label does not start where a box ended";
}

TEST_F(FilmPlay, ImageFramesAnglesZoomsAndHotspot) {
  // Durations of 50, 16 and 50 ms make 3 + 1 + 3 film frames, so frames 7 and 8 wrap back to
  // picture 0.
  TestFrame f0 = Solid(6, 4, 0xFF0000, 50), f1 = Solid(6, 4, 0x00FF00, 16), f2 = Solid(6, 4, 0x0000FF, 50);
  Write("pic.rim", MakeRim({f0, f1, f2}));
  TFilmFile f = Film();
  TFilmTrackRecord t;
  t.kind = FT_IMAGE;
  t.file = "pic.rim";
  t.length = 20;
  t.centre = {3, 2};
  t.pos_start = t.pos_end = {30, 20};
  t.angle_start = t.angle_end = -1;
  t.zoom_x_start = 1.5, t.zoom_x_end = 0.5;
  t.zoom_y_start = t.zoom_y_end = 1;
  f.tracks.push_back(t);
  TFilmTrackRecord missing = t;
  missing.file = "none.rim";
  f.tracks.push_back(missing);
  Play(f);
  // 50 ms is 3 film frames, 16 ms one: a cycle of 7.
  EXPECT_EQ(film.Track(0).rec.cycle, 7);
  const int32_t want[] = {0, 0, 0, 1, 2, 2, 2, 0, 0};
  for (int32_t frame = 0; frame < 9; ++frame) {
    film.SetFrame(frame);
    EXPECT_EQ(Prop(film, 0, PR_INDEX), want[frame]) << frame;
  }
  film.SetFrame(0);
  EXPECT_EQ(Prop(film, 0, PR_ANGLE), 254);
  // A zoom of 1.5 is stored as 1.5 * 256 = 384, and the end zoom of 0.5 becomes 128 at the last
  // frame, 19.
  EXPECT_EQ(Prop(film, 0, PR_ZOOMX), 384);
  EXPECT_EQ(Prop(film, 0, PR_OFFSETX), 3);
  film.SetFrame(19);
  EXPECT_EQ(Prop(film, 0, PR_ZOOMX), 128);
  EXPECT_EQ(film.Track(1).rec.cycle, 0) << "an image with no frames has no cycle";
  EXPECT_EQ(Prop(film, 1, PR_INDEX), -1);
}

// Sound tracks: one sound for a chain, made at Start in the film's folder terms, played only
// inside its tracks and while sound is on; old films' volumes in hundredths of a decibel.
TEST_F(FilmPlay, SoundTracksPlayTheirChainsSound) {
  TFilmFile f = Film(107);
  TFilmTrackRecord s;
  s.kind = FT_SOUND;
  s.file = "..\\a.ogg";
  s.start = 5, s.length = 10;
  // Version 107 volumes are read as 1000 plus a tenth of the value, so -500 becomes 950. The
  // factor of 500 then halves it to 475.
  s.volume_start = -500, s.volume_end = 0;  // 950 and 1000
  s.pan_start = -20000;
  f.tracks.push_back(s);
  TFilmTrackRecord next = s;
  next.parent = 0;
  next.volume_end = -1000;
  f.tracks.push_back(next);
  f.tracks.push_back(Box(0, 40, {0, 0}, {0, 0}));  // the film goes on after the sounds
  // The file is written under "films/" and loaded as "films\\f.mmt", so the film's folder is
  // "films\\" and "..\\a.ogg" resolves to "a.ogg".
  Write("films/f.mmt", WriteFilmFile(f));
  film.SetTargetScene(&scene);
  film.SetVolumeFactor(500);
  ASSERT_TRUE(film.LoadFromFile("films\\f.mmt"));
  film.Start();
  TMiraObject* sound = film.TrackComponent(0);
  ASSERT_TRUE(sound);
  EXPECT_EQ(film.TrackComponent(1), sound) << "a chained sound track plays its first track's sound";
  EXPECT_EQ(sound->GetStrProp(PR_SOURCE), "a.ogg") << "..\\ climbs out of the film's folder";
  EXPECT_EQ(sound->GetIntProp(PR_VOLUME), 475);
  EXPECT_EQ(sound->GetIntProp(PR_BALANCE), -10000);
  struct Step {
    int32_t frame;
    bool enabled, paused;
    int32_t volume;
  } steps[] = {{4, true, true, 475},  {5, true, false, 475},  {14, true, false, 497}, {15, true, false, 500},
               {24, true, false, 450}, {20, false, true, 472}, {25, true, true, 472}};
  for (const Step& st : steps) {
    film.SetSoundEnabled(st.enabled);
    film.SetFrame(st.frame);
    EXPECT_EQ(sound->GetFlagProp(PR_PAUSED), st.paused) << st.frame;
    EXPECT_EQ(sound->GetIntProp(PR_VOLUME), st.volume) << st.frame;
  }
}

TEST_F(FilmPlay, DamagedFilmIsEmptyAndSaidOnce) {
  // A file that fails to load and a file that does not exist both leave an empty film, and Start
  // and SetFrame on it create no object.
  Write("bad.mmt", "MiraCinema1x8");
  film.SetTargetScene(&scene);
  EXPECT_FALSE(film.LoadFromFile("bad.mmt"));
  EXPECT_FALSE(film.LoadFromFile("gone.mmt"));
  EXPECT_EQ(film.Length(), 0);
  film.Start();
  film.SetFrame(3);
  EXPECT_EQ(scene.ObjectCount(), 0);
}

TEST_F(FilmPlay, NonFiniteZoomsAreHeld) {
  TFilmFile f = Film();
  TFilmTrackRecord t;
  t.kind = FT_LABEL;
  t.length = 2;
  t.text = "x";
  // A NaN start zoom comes out as 256, and an end of 1e300 is held at 64 * 256.
  t.zoom_x_start = std::numeric_limits<double>::quiet_NaN();
  t.zoom_x_end = 1e300;
  t.zoom_y_start = -std::numeric_limits<double>::infinity();
  f.tracks.push_back(t);
  Play(f);
  film.SetFrame(0);
  EXPECT_EQ(Prop(film, 0, PR_ZOOMX), 256);
  EXPECT_LE(Prop(film, 0, PR_ZOOMY), 1) << "minus infinity is held to no zoom at all";
  film.SetFrame(1);
  EXPECT_EQ(Prop(film, 0, PR_ZOOMX), 64 * 256);
}

// A particle track hands the emitter the film's random ranges (replacing its expressions), and a
// motion film read for particles moves whichever particle it is shown on.
TEST_F(FilmPlay, ParticleTracksFillTheEmittersRangesAndMotionFilmsMoveParticles) {
  RegisterEffectComponents();
  TFilmFile f = Film();
  TFilmTrackRecord t = Box(0, 3, {0, 0}, {0, 0});
  t.kind = FT_PARTICLE;
  t.file = "flake.rim";  // a particle record without a picture ends before its parameters
  //            A-start A-end B-start B-end C-start D-start C-end D-end E-start F-start E-end F-end
  t.part_ints = {10,    30,   4,      8,    100,    50,     200,  50,   20,     0,      40,   10};
  f.tracks.push_back(t);
  Play(f);
  struct Want {
    int32_t frame, base_x, base_y, range_x, range_y, interval_base, interval_range;
  } wants[] = {{0, 100, 50, 20, 0, 8, 4}, {1, 150, 50, 30, 5, 17, 6}, {2, 200, 50, 40, 10, 26, 8}};
  for (const Want& w : wants) {
    film.SetFrame(w.frame);
    auto* emitter = dynamic_cast<TMiraParticle*>(film.TrackComponent(0));
    ASSERT_NE(emitter, nullptr);
    ASSERT_TRUE(emitter->HasFilmParams());
    const TMiraParticleParam& p = emitter->FilmParams();
    EXPECT_EQ(p.BaseX, w.base_x) << w.frame;
    EXPECT_EQ(p.BaseY, w.base_y) << w.frame;
    EXPECT_EQ(p.RangeX, w.range_x) << w.frame;
    EXPECT_EQ(p.RangeY, w.range_y) << w.frame;
    EXPECT_EQ(p.IntervalBase, w.interval_base) << w.frame;
    EXPECT_EQ(p.IntervalRange, w.interval_range) << w.frame;
  }

  // The same motion film is applied to two boxes at different frames, and each box gets its own
  // offset: frame 1 of 0 to 30 over 3 frames gives 15.
  TFilmFile motion = Film(108, kMotionSignature);
  motion.tracks.push_back(Box(0, 3, {0, 0}, {30, 6}));
  WriteFilm("drift.mmt", motion);
  EXPECT_EQ(LoadParticleFilm("missing.mmt"), nullptr);
  std::unique_ptr<TParticleFilm> drift = LoadParticleFilm("drift.mmt");
  ASSERT_NE(drift, nullptr);
  EXPECT_EQ(drift->Length(), 3);
  auto* a = scene.New<TMiraBox>();
  auto* b = scene.New<TMiraBox>();
  drift->SetFrame(*a, 0, 0, 0, 2);
  drift->SetFrame(*b, 0, 0, 0, 1);
  EXPECT_EQ(a->MotionOffsetX(), 30);
  EXPECT_EQ(a->MotionOffsetY(), 6);
  EXPECT_EQ(b->MotionOffsetX(), 15);
}

}  // namespace
}  // namespace mira::test
