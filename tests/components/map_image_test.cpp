// Selection images: map files and their regions, the hover picture inside the current region,
// mouse and key selection, closing, and damaged map files.
#include "components/map_image.h"

#include "common/error.h"
#include "component_fixture.h"
#include "components/component_context.h"
#include "components/map_file.h"
#include "expr/param_collection.h"
#include "expr/sys_func_man.h"

namespace mira::test {
namespace {

// Builds map file bytes: each region is its name as a length then the characters, one shape byte,
// then four coordinates for shapes 0 and 1 or a point count and point pairs for shape 2; count
// tracks how many regions were added for the header.
struct MapWriter {
  std::string o;
  int32_t count = 0;
  void Int(int32_t v) { Put32(o, v); }
  void Name(const std::string& n) {
    Int(int32_t(n.size()));
    o += n;
  }
  // Shape 0 is read as a rectangle and shape 1 as an ellipse filling the box; the right and bottom
  // given here are inclusive, so Box(…, 2, 1, 4, 3) covers x 2..4 and y 1..3.
  MapWriter& Box(const std::string& n, uint8_t shape, int32_t l, int32_t t, int32_t r, int32_t b) {
    ++count;
    Name(n);
    o += char(shape);
    Int(l), Int(t), Int(r), Int(b);
    return *this;
  }
  MapWriter& Poly(const std::string& n, const std::vector<TPoint>& pts) {
    ++count;
    Name(n);
    o += char(2);
    Int(int32_t(pts.size()));
    for (const TPoint& p : pts) Int(p.X), Int(p.Y);
    return *this;
  }
  // The header count goes in front only here, so it always matches the regions written.
  std::string Bytes() const {
    std::string head;
    Put32(head, count);
    return head + o;
  }
};

// Rewinding after the write is needed, or ReadMapFile would start at the stream's end.
TMapFile Read(const std::string& bytes) {
  TMemoryStream m;
  m.Write(bytes.data(), int64_t(bytes.size()));
  m.SetPosition(0);
  return ReadMapFile(m);
}

TEST(MapFile, RegionShapesCoverTheirPixels) {
  const TMapFile map = Read(MapWriter()
                                .Box("r", 0, 2, 1, 4, 3)
                                .Box("e", 1, 0, 0, 6, 4)
                                .Poly("tri", {{0, 0}, {8, 0}, {0, 8}})
                                .Poly("bow", {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {4, 0}, {4, 4}, {0, 4}})
                                .Bytes());
  ASSERT_EQ(map.Regions.size(), 4u);
  EXPECT_EQ(map.Names[2], "tri");
  const TMapRegion& r = map.Regions[0];
  EXPECT_EQ(r.Bounds(), Rect(2, 1, 5, 4));  // inclusive bounds
  EXPECT_TRUE(r.Contains(4, 3));
  EXPECT_FALSE(r.Contains(5, 3));
  // The box runs from 0 to 6 and 0 to 4 inclusive; the table marks which pixel centres the ellipse
  // covers.
  const TMapRegion& e = map.Regions[1];  // a 7 x 5 ellipse
  const char* ellipse[] = {".#####.", "#######", "#######", "#######", ".#####."};
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 7; ++x) EXPECT_EQ(e.Contains(x, y), ellipse[y][x] == '#') << x << "," << y;
  const TMapRegion& t = map.Regions[2];
  EXPECT_TRUE(t.Contains(0, 0));
  // Centre (6.5, 0.5) sums to 7, under the edge x + y = 8, so it is inside.
  EXPECT_TRUE(t.Contains(6, 0));
  EXPECT_FALSE(t.Contains(7, 1));  // centre (7.5, 1.5) lies beyond the slanted edge
  EXPECT_TRUE(t.Contains(3, 3));
  // Centre (4.5, 4.5) sums to 9, past the edge; (3, 3) above sums to 7 and is inside.
  EXPECT_FALSE(t.Contains(4, 4));
  // Going round twice winds twice: still inside.
  EXPECT_TRUE(map.Regions[3].Contains(2, 2));
  TDIBX mask;
  mask.SetSize(8, 8, 8);
  mask.Fill(0);
  // Paint must mark exactly the pixels Contains accepts, which the loop checks one by one.
  t.Paint(mask, 200);
  int painted = 0;
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) {
      EXPECT_EQ(mask.GetPixel(x, y) == 200, t.Contains(x, y));
      painted += mask.GetPixel(x, y) == 200;
    }
  // Row y keeps pixels with x + y + 1 < 8, that is 7 - y of them, 28 in all; pixels whose centre
  // lies on the edge, such as (7, 0), count as outside.
  EXPECT_EQ(painted, 8 + 7 + 6 + 5 + 4 + 3 + 2 + 1 - 8);  // pixels whose centre is inside
}

TEST(MapFile, DamagedFilesRaise) {
  const std::string good = MapWriter().Box("a", 0, 0, 0, 1, 1).Poly("p", {{0, 0}, {3, 0}, {0, 3}}).Bytes();
  EXPECT_EQ(Read(good).Regions.size(), 2u);
  // Every strict prefix, down to the empty file, must raise rather than yield a partial map.
  for (size_t n = 0; n < good.size(); ++n) EXPECT_THROW(Read(good.substr(0, n)), EDataError) << n;
  std::string many;
  // A header count with no region bytes behind it.
  Put32(many, 0x7FFFFFFF);
  EXPECT_THROW(Read(many), EDataError);
  std::string points = MapWriter().Poly("p", {}).Bytes();
  // The last four bytes of an empty polygon are its point count; replacing them asks for points
  // the file does not hold.
  points.replace(points.size() - 4, 4, std::string("\xFF\xFF\xFF\x7F", 4));
  EXPECT_THROW(Read(points), EDataError);
}

class MapImageTest : public ComponentTest {
 public:
  MapImageTest() {
    // The destructor clears this again, so no later test reaches this fixture's sys after it is
    // gone.
    SetComponentSysFuncs(&sys);
    base_rim = MakeRim({Gradient(16, 10)});
    hover_rim = MakeRim({Gradient(16, 10, 77)});
    Write("base.rim", base_rim);
    Write("hover.rim", hover_rim);
    // Two overlapping rectangles: the first in file order wins where they overlap.
    Write("sel.map", MapWriter().Box("left", 0, 1, 1, 8, 8).Box("right", 0, 6, 2, 14, 8).Bytes());
  }
  ~MapImageTest() override { SetComponentSysFuncs(nullptr); }

  // The picture sits at (10, 5), so a region's picture point (x, y) is screen point (10 + x, 5 +
  // y).
  TMiraMapImage* MakeMap() {
    TMiraMapImage* m = Make<TMiraMapImage>("map");
    m->SetStrProp(PR_SOURCE, "base.rim");
    m->SetStrProp(PR_HOVERSOURCE, "hover.rim");
    m->SetStrProp(PR_MAPSOURCE, "sel.map");
    m->SetIntProp(PR_LEFT, 10);
    m->SetIntProp(PR_TOP, 5);
    for (int32_t p : {PR_ONMAPIN, PR_ONMAPOUT, PR_ONSELECT}) m->SetStrProp(p, "h" + std::to_string(p));
    return m;
  }
  // The frame after the move lets the map notice the mouse and repaint.
  void Move(int32_t x, int32_t y) {
    scene.MouseMove(x, y);
    Frame();
  }
  std::vector<std::string> Events() { return EventTexts(); }

  // vars is declared before sys because sys is built from it.
  TParamCollection vars;
  TSysFuncMan sys{vars};
  std::string base_rim, hover_rim;
};

TEST_F(MapImageTest, HoverPictureShowsOnlyInsideTheCurrentRegion) {
  TMiraMapImage* m = MakeMap();
  EXPECT_EQ(m->Width(), 16);
  EXPECT_EQ(m->Height(), 10);
  EXPECT_EQ(m->RegionCount(), 2);
  const TPicture base = Decoded(base_rim, 0), hover = Decoded(hover_rim, 0);
  // Region -1 means none: every pixel then comes from the base picture.
  auto expected = [&](int32_t region) {
    TPicture p = Background();
    for (int32_t y = 0; y < 10; ++y)
      for (int32_t x = 0; x < 16; ++x) {
        const bool in = region == 0   ? (x >= 1 && x <= 8 && y >= 1 && y <= 8)
                        : region == 1 ? (x >= 6 && x <= 14 && y >= 2 && y <= 8)
                                      : false;
        p.At(10 + x, 5 + y) = in ? hover.At(x, y) : base.At(x, y);
      }
    return p;
  };
  TPicture shown = Shown();
  EXPECT_TRUE(shown == expected(-1)) << FirstDifference(shown, expected(-1));
  // Picture point (7, 4) lies in both rectangles, which overlap for x 6..8 and y 2..8.
  Move(10 + 7, 5 + 4);  // in both: the first region counts
  EXPECT_EQ(m->Current(), 0);
  shown = Shown();
  EXPECT_TRUE(shown == expected(0)) << FirstDifference(shown, expected(0));
  // Picture point (12, 4) is only in "right".
  Move(10 + 12, 5 + 4);
  EXPECT_EQ(m->Current(), 1);
  // Only the dirty rectangles were repainted, and they were enough.
  shown = Capture(Screen().Surface);
  EXPECT_TRUE(shown == expected(1)) << FirstDifference(shown, expected(1));
  // Picture point (15, 9) is the image's last pixel.
  Move(10 + 15, 5 + 9);  // on the image, in no region
  EXPECT_EQ(m->Current(), -1);
  // Each region gives two events in turn, code, name and index, in the order the mouse entered and
  // left them.
  EXPECT_EQ(Events(), (std::vector<std::string>{"104:left:0", "105:left:0", "104:right:1", "105:right:1"}));
}

// Picture point (3, 3) lies only in "left"; clearing the queue keeps just the click's events.
TEST_F(MapImageTest, ClickSelectsAndAutoScrapClosesAfterOneMoreFrame) {
  TMiraMapImage* m = MakeMap();
  m->SetFlagProp(PR_AUTOSCRAP, true);
  Move(10 + 3, 5 + 3);
  scene.EventQueue.Clear();
  scene.MouseDown(true);
  scene.MouseUp(true);
  Frame();
  EXPECT_EQ(Events(), (std::vector<std::string>{"72:left:0"}));
  EXPECT_EQ(vars.sel_str, "left");
  EXPECT_EQ(vars.sel_index, 0);
  EXPECT_TRUE(m->IsEventSuppressed());
  EXPECT_EQ(scene.FindObject("map"), m);  // one more frame is drawn
  Frame();
  EXPECT_EQ(scene.FindObject("map"), nullptr);
}

TEST_F(MapImageTest, KeysWalkTheRegionsAndRightClickCancels) {
  TMiraMapImage* m = MakeMap();
  m->SetFlagProp(PR_RCLICKSCRAP, true);
  m->SetFlagProp(PR_HANDLEKEY, true);
  scene.SetFocus(m);
  // Each key goes down and up with a frame after each, as a real press would.
  auto press = [&](int32_t vk) {
    scene.KeyDown(vk);
    Frame();
    scene.KeyUp(vk);
    Frame();
  };
  press(40);  // down: from none to the first
  EXPECT_EQ(m->Current(), 0);
  press(40);
  EXPECT_EQ(m->Current(), 1);
  press(39);  // right: past the last back to the first
  EXPECT_EQ(m->Current(), 0);
  press(38);  // up: before the first to the last
  EXPECT_EQ(m->Current(), 1);
  scene.EventQueue.Clear();
  press(13);
  EXPECT_EQ(Events(), (std::vector<std::string>{"72:right:1"}));
  EXPECT_EQ(vars.sel_index, 1);
  // Screen (12, 7) is picture (2, 2), inside "left"; the right click clears the selection
  // variables.
  scene.MouseMove(12, 7);
  scene.MouseDown(false);
  scene.MouseUp(false);
  Frame();
  EXPECT_EQ(vars.sel_str, "");
  EXPECT_EQ(vars.sel_index, -1);
  EXPECT_EQ(m->CloseState(), 101);
  Frame();
  EXPECT_EQ(scene.FindObject("map"), nullptr);
}

// Clip coordinates are in picture pixels: the second case covers picture (3, 2) to (7, 5), which
// is screen (13, 7) to (17, 10); a zero width and height means no clip.
TEST_F(MapImageTest, EnteringARegionRepaintsItWithinTheClip) {
  // The "left" region covers (1, 1)-(8, 8) of the picture, which lies at (10, 5).
  const struct {
    int32_t clip_left, clip_top, clip_width, clip_height;
    std::vector<TRect> dirty;
  } cases[] = {
      {0, 0, 0, 0, {Rect(11, 6, 19, 14)}},   // no clip
      {3, 2, 4, 3, {Rect(13, 7, 17, 10)}},   // the clip inside the region
      {-5, 4, 9, 20, {Rect(11, 9, 14, 14)}},  // the clip over the region's corner
      {12, 0, 2, 10, {}},                     // the clip beside the region
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "clip " << c.clip_left << "," << c.clip_top);
    TMiraMapImage* m = MakeMap();
    m->SetIntProp(PR_CLIPLEFT, c.clip_left);
    m->SetIntProp(PR_CLIPTOP, c.clip_top);
    m->SetIntProp(PR_CLIPWIDTH, c.clip_width);
    m->SetIntProp(PR_CLIPHEIGHT, c.clip_height);
    // Starting off the image makes the next step an entry into "left".
    Move(0, 0);
    scene.MouseMove(10 + 3, 5 + 3);
    // Only the rectangles the entry adds remain to compare.
    scene.ClearDirtyRects();
    scene.InputStep(16);
    EXPECT_EQ(m->Current(), 0);
    EXPECT_EQ(Screen().DirtyRects.Rects(), c.dirty);
    // Each case builds its own map; freeing it and drawing clears the screen for the next.
    scene.Free(m);
    Frame();
  }
}

TEST_F(MapImageTest, MissingFilesLeaveNoFramesAndNoRegions) {
  TMiraMapImage* m = Make<TMiraMapImage>("map");
  m->SetStrProp(PR_SOURCE, "none.rim");
  m->SetStrProp(PR_MAPSOURCE, "none.map");
  EXPECT_EQ(m->Width(), 0);
  EXPECT_EQ(m->Height(), 0);
  EXPECT_EQ(m->RegionCount(), 0);
  const TPicture shown = Shown();
  EXPECT_TRUE(shown == Background());
  // Four header bytes with no region data after them.
  Write("bad.map", std::string("\x05\x00\x00\x00", 4));
  // The error reaches the caller, and the region count stays 0 after it.
  EXPECT_THROW(m->SetStrProp(PR_MAPSOURCE, "bad.map"), EDataError);
  EXPECT_EQ(m->RegionCount(), 0);
}

}  // namespace
}  // namespace mira::test
