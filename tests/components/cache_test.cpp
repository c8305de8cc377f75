// The frame cache: sharing, keys and suffixes, the stand-in for missing files, the memory budget
// of unused items, damaged files, brightness views, the settings record, and cell drawing.
#include "common/error.h"
#include "component_fixture.h"
#include "components/custom_images.h"
#include "components/image.h"
#include "components/image_list.h"

namespace mira::test {
namespace {

using CacheTest = ComponentTest;

TEST_F(CacheTest, ControlsShareFramesAndUnusedItemsStayCached) {
  Write("a.rim", MakeRim({Gradient(4, 4)}));
  TMiraImages* one = Make<TMiraImages>("one");
  TMiraImages* two = Make<TMiraImages>("two");
  one->SetStrProp(PR_SOURCE, "A.RIM");  // names match in any letter case
  two->SetStrProp(PR_SOURCE, "a.rim");
  TRimeCollection& cache = RimeCollection();
  ASSERT_EQ(cache.Count(), 1);
  EXPECT_EQ(one->GetDrawSurface(), two->GetDrawSurface());
  EXPECT_EQ(cache.Item(0)->Users.size(), 2u);
  scene.Free(one);
  EXPECT_TRUE(cache.Unused().empty());
  two->SetStrProp(PR_SOURCE, "");
  ASSERT_EQ(cache.Unused().size(), 1u);
  EXPECT_EQ(cache.Count(), 1);
  two->SetStrProp(PR_SOURCE, "a.rim");  // taken back from the unused list
  EXPECT_TRUE(cache.Unused().empty());
}

TEST_F(CacheTest, SuffixesMakeTheirOwnItems) {
  TestFrame f = Solid(6, 4, 0x00FF00);
  f.key = 0x00FF00;
  f.px[size_t(1 * 6 + 2)] = 0x123456;
  f.px[size_t(2 * 6 + 4)] = 0x654321;
  Write("k.rim", MakeRim({f, Gradient(6, 4)}));
  TRimeCollection& cache = RimeCollection();
  int user = 0;
  TRimeItem* plain = cache.Acquire(&user, "k.rim", false, false);
  TRimeItem* masked = cache.Acquire(&user, "k.rim", false, true);
  TRimeItem* trimmed = cache.Acquire(&user, "k.rim", true, false);
  EXPECT_EQ(cache.Count(), 3);
  EXPECT_EQ(masked->Name(), "k.rim?m");
  EXPECT_EQ(trimmed->Name(), "k.rim?t");
  // A keyed frame draws by its key; with "?m" every frame has a mask.
  EXPECT_EQ(plain->Frame(0).KeyColor, 0x00FF00);
  EXPECT_EQ(plain->Frame(0).Surface.ColorKey, int32_t(plain->Frame(0).Surface.ColorToPixel(0x00FF00)));
  EXPECT_EQ(plain->Frame(0).Mask, nullptr);
  ASSERT_NE(masked->Frame(0).Mask, nullptr);
  ASSERT_NE(masked->Frame(1).Mask, nullptr);
  EXPECT_EQ(masked->Frame(0).Mask->GetPixel(0, 0), 0u);
  EXPECT_EQ(masked->Frame(0).Mask->GetPixel(2, 1), 255u);
  EXPECT_EQ(masked->Frame(1).Mask->GetPixel(0, 0), 255u);
  // Trimmed to what is visible, with where it lay; the item keeps the picture's size.
  EXPECT_EQ(trimmed->Frame(0).Surface.Width(), 3);
  EXPECT_EQ(trimmed->Frame(0).Surface.Height(), 2);
  EXPECT_EQ(trimmed->Frame(0).OffsetX, 2);
  EXPECT_EQ(trimmed->Frame(0).OffsetY, 1);
  EXPECT_EQ(trimmed->Width, 6);
  EXPECT_EQ(plain->TotalDelay, 2);  // delays of 0 count 1
  for (TRimeItem* i : {plain, masked, trimmed}) cache.Release(i, &user);
}

TEST_F(CacheTest, AMissingFileShowsABlankEightByEight) {
  TMiraImages* img = Make<TMiraImages>("img");
  img->SetStrProp(PR_SOURCE, "missing.rim");
  EXPECT_EQ(img->Width(), TRimeCollection::kPlaceholderSize);
  EXPECT_EQ(img->Height(), TRimeCollection::kPlaceholderSize);
  EXPECT_EQ(img->GetIntProp(PR_COUNT), 1);
  img->SetIntProp(PR_LEFT, 3);
  img->SetIntProp(PR_TOP, 2);
  TPicture expected = Background();
  for (int32_t y = 2; y < 10; ++y)
    for (int32_t x = 3; x < 11; ++x) expected.At(x, y) = 0;
  const TPicture shown = Shown();
  EXPECT_TRUE(shown == expected) << FirstDifference(shown, expected);
  int user = 0;
  TRimeItem* masked = RimeCollection().Acquire(&user, "missing.rim", false, true);
  ASSERT_NE(masked->Frame(0).Mask, nullptr);
  EXPECT_EQ(masked->Frame(0).Mask->GetPixel(7, 7), 0u);  // nothing of it shows
  RimeCollection().Release(masked, &user);
  // Image sets load only layered images: another name stores the name and shows nothing.
  img->SetStrProp(PR_SOURCE, "walk.mmt");
  EXPECT_EQ(img->GetIntProp(PR_COUNT), 0);
  EXPECT_EQ(img->Width(), 0);
}

TEST_F(CacheTest, UnusedItemsBeyondTheBudgetAreFreedOldestFirst) {
  // 900 x 700 at 4 bytes: 2,520,000 bytes an item; three exceed the budget, two do not.
  for (const char* n : {"p1.rim", "p2.rim", "p3.rim"}) Write(n, MakeRim({Solid(900, 700, 0x102030)}));
  TRimeCollection& cache = RimeCollection();
  int user = 0;
  std::vector<TRimeItem*> items;
  for (const char* n : {"p1.rim", "p2.rim", "p3.rim"}) items.push_back(cache.Acquire(&user, n, false, false));
  EXPECT_EQ(items[0]->MemorySize(), 900 * 700 * 4);
  cache.Release(items[1], &user);
  cache.Release(items[0], &user);
  EXPECT_EQ(cache.Count(), 3);
  cache.Release(items[2], &user);
  ASSERT_EQ(cache.Count(), 2);
  EXPECT_EQ(cache.IndexOf("p2.rim"), -1);  // released first
  EXPECT_EQ(cache.Unused().size(), 2u);
  // One unused item stays whatever its size.
  Write("huge.rim", MakeRim({Solid(2000, 1000, 0x102030)}));
  TRimeItem* huge = cache.Acquire(&user, "huge.rim", false, false);
  cache.Clear();
  (void)huge;
}

TEST_F(CacheTest, ADamagedFileNamesItselfAndLeavesNoPicture) {
  std::string rim = MakeRim({Gradient(8, 8)});
  rim.resize(rim.size() - 20);
  Write("bad.rim", rim);
  Write("good.rim", MakeRim({Gradient(3, 3)}));
  TMiraImages* img = Make<TMiraImages>("img");
  img->SetStrProp(PR_SOURCE, "good.rim");
  try {
    img->SetStrProp(PR_SOURCE, "bad.rim");
    ADD_FAILURE() << "no error";
  } catch (const EDataError& e) {
    EXPECT_NE(std::string(e.what()).find("bad.rim"), std::string::npos) << e.what();
  }
  EXPECT_EQ(img->GetIntProp(PR_COUNT), 0);
  EXPECT_EQ(img->Width(), 0);
  EXPECT_EQ(RimeCollection().IndexOf("bad.rim"), -1);
  const TPicture shown = Shown();
  EXPECT_TRUE(shown == Background()) << FirstDifference(shown, Background());
}

TEST_F(CacheTest, BrightnessBrightensOrDarkensAndKeepsKeyedPixelsOut) {
  TestFrame f = Gradient(4, 3);
  f.px[0] = 0x00FF00;
  f.key = 0x00FF00;
  const std::string rim = MakeRim({f});
  Write("k.rim", rim);
  TPicture src = Decoded(rim, 0);
  for (int32_t b : {40, -60}) {
    SCOPED_TRACE(b);
    TMiraImages* img = Make<TMiraImages>("img");
    img->SetStrProp(PR_SOURCE, "k.rim");
    img->SetIntProp(PR_BRIGHTNESS, b);
    TPicture expected = Background();
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 4; ++x) {
        if (x == 0 && y == 0) continue;  // the key colour stays transparent
        uint32_t out = 0;
        for (int sh = 0; sh < 24; sh += 8)
          out |= uint32_t(std::clamp(int32_t(src.At(x, y) >> sh & 255) + b, 0, 255)) << sh;
        expected.At(x, y) = out;
      }
    const TPicture shown = Shown();
    EXPECT_TRUE(shown == expected) << FirstDifference(shown, expected);
    EXPECT_EQ(RimeCollection().Item(0)->Frame(0).Surface.GetPixel(1, 0) & 0xFFFFFF, src.At(1, 0));  // cache untouched
    scene.Free(img);
  }
}

TEST_F(CacheTest, SettingsRecordIsTheDitherByte) {
  TRimeCollection& cache = RimeCollection();
  Write("a.rim", MakeRim({Gradient(4, 4)}));
  TMiraImages* img = Make<TMiraImages>("img");
  img->SetStrProp(PR_SOURCE, "a.rim");
  const TPicture before = Shown();
  cache.SetDither(true);  // reloads into the same surfaces
  EXPECT_TRUE(Shown() == before);
  TMemoryStream m;
  cache.SaveSettings(m);
  EXPECT_EQ(m.Bytes(), (std::vector<uint8_t>{1}));
  cache.SetDither(false);
  m.SetPosition(0);
  cache.LoadSettings(m, 100);  // too old to hold it
  EXPECT_FALSE(cache.Dither());
  EXPECT_EQ(m.GetPosition(), 0);
  cache.LoadSettings(m, 103);
  EXPECT_TRUE(cache.Dither());
  cache.SetDither(false);
}

TEST_F(CacheTest, SingleImagesCopyTheFirstFrameAndLetTheFileGo) {
  const std::string rim = MakeRim({Gradient(5, 4), Gradient(5, 4, 1)});
  Write("a.rim", rim);
  TMiraImage* img = Make<TMiraImage>("img");
  img->SetIntProp(PR_ZOOMX, 128);
  img->SetStrProp(PR_SOURCE, "a.rim");
  EXPECT_EQ(img->Width(), 2);  // 128 x 5 div 256
  EXPECT_EQ(img->Height(), 4);
  EXPECT_EQ(RimeCollection().Unused().size(), 1u);
  img->SetIntProp(PR_ZOOMX, 256);
  Frame();
  img->SetIntProp(PR_BRIGHTNESS, 200);
  TPicture expected = Background();
  const TPicture src = Decoded(rim, 0);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 5; ++x) {
      uint32_t out = 0;
      for (int sh = 0; sh < 24; sh += 8) out |= uint32_t(std::max(int32_t(src.At(x, y) >> sh & 255) - 55, 0)) << sh;
      expected.At(x, y) = out;
    }
  const TPicture shown = Shown();
  EXPECT_TRUE(shown == expected) << FirstDifference(shown, expected);
  img->SetIntProp(PR_BRIGHTNESS, 999);
  EXPECT_EQ(img->GetIntProp(PR_BRIGHTNESS), 255);
}

TEST_F(CacheTest, TileCellCoversTheRectangleFromItsPhase) {
  const std::string rim = MakeRim({Gradient(6, 5)});
  Write("c.rim", rim);
  int user = 0;
  TRimeItem* item = RimeCollection().Acquire(&user, "c.rim", false, false);
  const TPicture src = Decoded(rim, 0);
  const TRect cell = Rect(1, 1, 5, 4);  // 4 x 3
  for (bool flip : {false, true}) {
    TDIBX target;
    target.SetSize(20, 12, 32);
    target.Fill(0);
    const TRect dest = Rect(2, 1, 13, 9);
    TileCell(item->Frame(0), target, dest, 255, flip, flip, 5, -1, cell);
    for (int32_t y = dest.Top; y < dest.Bottom; ++y)
      for (int32_t x = dest.Left; x < dest.Right; ++x) {
        // Unflipped: cell column (x - Left + PhaseX) mod 4, row (y - Top + PhaseY) mod 3. Flipped,
        // the whole arrangement is mirrored inside the rectangle and each piece drawn mirrored.
        const int32_t mx = flip ? dest.Right - 1 - (x - dest.Left) : x;
        const int32_t my = flip ? dest.Bottom - 1 - (y - dest.Top) : y;
        const int32_t u = Mod(mx - dest.Left - 1, 4), v = Mod(my - dest.Top + 5, 3);
        ASSERT_EQ(target.GetPixel(x, y) & 0xFFFFFF, src.At(1 + u, 1 + v)) << x << "," << y << " flip " << flip;
      }
    EXPECT_EQ(target.GetPixel(1, 1), 0u);
    // Repainting only part of it (a clip) draws the same pixels there.
    TDIBX part;
    part.SetSize(20, 12, 32);
    part.Fill(0);
    part.SetClipRect(Rect(5, 3, 9, 7));
    TileCell(item->Frame(0), part, dest, 255, flip, flip, 5, -1, cell);
    part.ResetClipRect();
    for (int32_t y = 0; y < 12; ++y)
      for (int32_t x = 0; x < 20; ++x) {
        const bool in = x >= 5 && x < 9 && y >= 3 && y < 7;
        ASSERT_EQ(part.GetPixel(x, y), in ? target.GetPixel(x, y) : 0u) << x << "," << y << " flip " << flip;
      }
  }
  // A rectangle far larger than any target costs only what the target shows.
  TDIBX small;
  small.SetSize(8, 8, 32);
  TileCell(item->Frame(0), small, Rect(-2000000000, -2000000000, 2000000000, 2000000000), 255, true, false, 0, 0,
           Rect(0, 0, 1, 1));
  EXPECT_EQ(small.GetPixel(3, 3) & 0xFFFFFF, src.At(0, 0));
  RimeCollection().Release(item, &user);
}

}  // namespace
}  // namespace mira::test

namespace mira::test {
namespace {

TEST_F(CacheTest, RecreatedSurfacesShowTheSamePictures) {
  TestFrame f = Gradient(6, 5);
  f.mask.assign(30, 180);
  Write("m.rim", MakeRim({f, Gradient(6, 5, 3)}));
  TMiraImages* img = Make<TMiraImages>("img");
  img->SetStrProp(PR_SOURCE, "m.rim");
  img->SetIntProp(PR_BRIGHTNESS, 30);
  img->SetIntProp(PR_INDEX, 1);
  const TPicture before = Shown();
  RimeCollection().ReleaseSurfaces();
  EXPECT_TRUE(RimeCollection().Item(0)->Frame(1).Surface.IsEmpty());
  RimeCollection().RecreateSurfaces();
  scene.RecreateSurfaces();
  const TPicture after = Shown();
  EXPECT_TRUE(after == before) << FirstDifference(after, before);
}

// The player connects the scene to the cache this way: the scene's switch and surface rebuild
// are the only ones scripts and the display reach.
TEST_F(CacheTest, TheScenesDitherSwitchAndSurfaceRebuildReachTheCache) {
  TestFrame f = Gradient(6, 5);
  f.mask.assign(30, 180);
  Write("m.rim", MakeRim({f}));
  int32_t changes = 0;
  scene.OnDitherChanged = [&](bool on) {
    ++changes;
    RimeCollection().SetDither(on);
  };
  scene.OnRecreateSurfaces = [] { RimeCollection().RecreateSurfaces(); };
  TMiraImages* img = Make<TMiraImages>("img");
  img->SetStrProp(PR_SOURCE, "m.rim");
  img->SetIntProp(PR_BRIGHTNESS, 30);  // a brightened copy is made from the cached frame
  const TPicture before = Shown();

  scene.SetDither(true);
  scene.SetDither(true);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(RimeCollection().Dither());
  EXPECT_TRUE(Shown() == before);

  // Surfaces lost: the scene's rebuild alone brings the pictures back, since the cache refills
  // its frames before the image copies its brightened frame again.
  RimeCollection().ReleaseSurfaces();
  scene.ReleaseSurfaces();
  scene.RecreateSurfaces();
  const TPicture after = Shown();
  EXPECT_TRUE(after == before) << FirstDifference(after, before);

  scene.SetDither(false);
  EXPECT_EQ(changes, 2);
  EXPECT_FALSE(RimeCollection().Dither());
}

}  // namespace
}  // namespace mira::test
