// Saved records of the image components: a loaded scene shows the same picture and saves the
// same bytes; damaged records are refused.
#include <memory>

#include "common/error.h"
#include "component_fixture.h"
#include "components/box.h"
#include "components/custom_images.h"
#include "components/image.h"
#include "components/map_image.h"
#include "components/tile.h"
#include "expr/mira_parser.h"

namespace mira::test {
namespace {

class SaveLoadTest : public ComponentTest {
 public:
  SaveLoadTest() {
    // Three 6 x 5 frames, so the animation has a frame 1 to be part way into.
    Write("anim.rim", MakeRim({Solid(6, 5, 0xFF0000, 30), Gradient(6, 5, 4), Solid(6, 5, 0x0000FF, 30)}));
    TestFrame masked = Gradient(7, 6, 11);
    // One mask byte per pixel of the 7 x 6 frame, 42 in all; the largest, 41 * 6 = 246, fits a
    // byte.
    for (int32_t i = 0; i < 42; ++i) masked.mask.push_back(uint8_t(i * 6));
    Write("masked.rim", MakeRim({masked}));
    Write("tex.rim", MakeRim({Gradient(3, 4, 2)}));
    Write("base.rim", MakeRim({Gradient(12, 8)}));
    Write("hover.rim", MakeRim({Gradient(12, 8, 5)}));
    // A one-region map laid out as in the map file test: count 1, name "a" with its length, shape
    // 1 (ellipse), box 1, 1 to 9, 6 inside the 12 x 8 picture.
    std::string map;
    Put32(map, 1);
    Put32(map, 1);
    map += "a";
    map += char(1);
    for (int32_t v : {1, 1, 9, 6}) Put32(map, v);
    Write("sel.map", map);
  }

  // A scene with one of each component, some nested, in states worth keeping.
  void Build() {
    TMiraBox* box = Make<TMiraBox>("box");
    box->SetBounds(2, 2, 40, 30);
    box->SetIntProp(PR_COLOR, 0x406080);
    box->SetIntProp(PR_BORDERWIDTH, 2);
    box->SetIntProp(PR_BORDERCOLOR, 0xFFFFFF);
    box->SetIntProp(PR_ALPHA, 200);
    box->SetStrProp(PR_ONIDLE, "idle");
    TMiraImages* anim = Make<TMiraImages>("anim", box);
    anim->SetStrProp(PR_SOURCE, "anim.rim");
    anim->SetIntProp(PR_LEFT, 4);
    anim->SetIntProp(PR_TOP, 3);
    anim->SetFlagProp(PR_REPEAT, true);
    anim->SetIntProp(PR_BRIGHTNESS, -30);
    anim->SetStrProp(PR_ONPLAYEND, "end");
    // A one-operation expression, assigning 5 to "____arg", prepared before the image set takes
    // ownership of it; the tests check that it survives the record.
    auto wait = std::make_unique<TMiraParser>();
    auto value = std::make_unique<TParamInt>();
    value->SetInt(5);
    wait->Add(OP_ASSIGN, "____arg").operands.push_back(std::move(value));
    wait->Prepare();
    anim->SetLastFrameWait(std::move(wait));
    for (int i = 0; i < 3; ++i) scene.Update(16);  // part way into frame 1
    TMiraImages* masked = Make<TMiraImages>("masked");
    masked->SetStrProp(PR_SOURCE, "masked.rim");
    masked->SetBounds(30, 20, 0, 0);
    masked->SetIntProp(PR_ZOOMX, 384);
    masked->SetIntProp(PR_ALPHA, 180);
    masked->SetFlagProp(PR_FLIPV, true);
    masked->SetFlagProp(PR_CAPTUREMASK, true);
    masked->SetIntProp(PR_ANGLE, 20);
    TMiraTile* tile = Make<TMiraTile>("tile");
    tile->SetStrProp(PR_SOURCE, "tex.rim");
    tile->SetBounds(44, 2, 18, 14);
    tile->SetIntProp(PR_SCROLLX, 2);
    tile->SetIntProp(PR_SCROLLY, -1);
    tile->SetIntProp(PR_DISTANCEX, 2);
    tile->SetIntProp(PR_ALPHA, 300);
    TMiraMapImage* map = Make<TMiraMapImage>("map");
    map->SetStrProp(PR_SOURCE, "base.rim");
    map->SetStrProp(PR_HOVERSOURCE, "hover.rim");
    map->SetStrProp(PR_MAPSOURCE, "sel.map");
    map->SetBounds(44, 30, 12, 8);
    map->SetIntProp(PR_BRIGHTNESS, 25);
    map->SetFlagProp(PR_AUTOSCRAP, true);
    map->SetStrProp(PR_ONSELECT, "sel");
    // One frame so the shown picture reflects every setting before it is saved.
    Frame();
  }
};

TEST_F(SaveLoadTest, LoadedSceneDrawsAndSavesTheSame) {
  Build();
  const TPicture before = Shown();
  const std::vector<uint8_t> bytes = Saved(scene);
  TMiraBaseList loaded(kW, kH);
  Load(loaded, bytes);
  // The loaded scene must save byte for byte what it was loaded from.
  EXPECT_EQ(Saved(loaded), bytes);
  const TPicture after = Shown(loaded);
  EXPECT_TRUE(after == before) << FirstDifference(after, before);
  auto* anim = dynamic_cast<TMiraImages*>(loaded.FindControl("anim"));
  auto* original = dynamic_cast<TMiraImages*>(scene.FindControl("anim"));
  ASSERT_NE(anim, nullptr);
  EXPECT_EQ(anim->GetIntProp(PR_INDEX), original->GetIntProp(PR_INDEX));
  // Frame index and time left in the frame must match, or the animations would drift apart.
  EXPECT_EQ(anim->Remaining(), original->Remaining());
  ASSERT_NE(anim->LastFrameWait(), nullptr);
  EXPECT_EQ(anim->LastFrameWait()->Count(), 1u);
  EXPECT_NE(dynamic_cast<TMiraTile*>(loaded.FindControl("tile")), nullptr);
  EXPECT_NE(dynamic_cast<TMiraMapImage*>(loaded.FindControl("map")), nullptr);
  EXPECT_NE(dynamic_cast<TMiraBox*>(loaded.FindControl("box")), nullptr);
  // Both go on alike.
  for (int i = 0; i < 5; ++i) {
    scene.Update(16);
    loaded.Update(16);
  }
  EXPECT_TRUE(Shown(loaded) == Shown());
}

TEST_F(SaveLoadTest, SingleImageRecord) {
  TMiraImage* img = Make<TMiraImage>("img");
  img->SetStrProp(PR_SOURCE, "masked.rim");
  img->SetIntProp(PR_BRIGHTNESS, 150);
  img->SetIntProp(PR_LEFT, 5);
  img->SetFlagProp(PR_FLIPH, true);
  TMemoryStream m;
  // The record is taken before the picture is captured and the image freed.
  img->SaveToStream(m);
  const TPicture before = Shown();
  scene.Free(img);
  TMiraImage* back = scene.New<TMiraImage>();
  m.SetPosition(0);
  back->LoadFromStream(m, kVersion);
  // The loaded image gets a parent only here, so it can be drawn and compared.
  back->SetParent(&Screen());
  TMemoryStream again;
  back->SaveToStream(again);
  // Saving the loaded image again must give the same bytes.
  EXPECT_EQ(again.Bytes(), m.Bytes());
  const TPicture after = Shown();
  EXPECT_TRUE(after == before) << FirstDifference(after, before);
}

TEST_F(SaveLoadTest, DamagedRecordsAreRefused) {
  Build();
  const std::vector<uint8_t> good = Saved(scene);
  // Every cut either still loads or raises a data error and leaves the scene empty.
  for (size_t n = 0; n < good.size(); n += 5) {
    TMiraBaseList loaded(kW, kH);
    try {
      Load(loaded, std::vector<uint8_t>(good.begin(), good.begin() + int64_t(n)));
    } catch (const EDataError&) {
      EXPECT_EQ(loaded.ObjectCount(), 0) << n;
    }
  }
  auto record = [](TMiraObject* o) {
    TMemoryStream m;
    o->SaveToStream(m);
    return m.Bytes();
  };
  auto load_into = [&](TMiraObject* o, std::vector<uint8_t> bytes) {
    TMemoryStream m;
    m.Write(bytes.data(), int64_t(bytes.size()));
    m.SetPosition(0);
    o->LoadFromStream(m, kVersion);
  };
  // Writes v over four bytes at offset at, lowest byte first.
  auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  {
    // The wait expression's operation count beyond the record's bytes. The image set's own
    // fields after it: two bytes and three strings.
    auto* anim = dynamic_cast<TMiraImages*>(scene.FindControl("anim"));
    std::vector<uint8_t> b = record(anim);
    // With Source "anim.rim" this is 2 + 4 + 8 + 4 + 3 + 4 = 25 bytes.
    const size_t tail = 2 + 4 + anim->Source().size() + 4 + 3 + 4;  // "end", empty OnIdle
    TMemoryStream e;
    anim->LastFrameWait()->SaveToStream(e);
    // The expression's record ends right before the tail and begins with its operation count.
    const size_t expr = b.size() - tail - size_t(e.GetSize());
    // Read as the lowest byte of the count, which is 1 for the single assignment.
    ASSERT_EQ(b[expr], 1);  // one operation
    put32(b, expr, 0x7FFFFFFF);
    TMiraImages* fresh = scene.New<TMiraImages>();
    EXPECT_THROW(load_into(fresh, b), EDataError);
    scene.Free(fresh);
  }
  {
    // A selection image's close state can only be 0, 100 or 101.
    std::vector<uint8_t> b = record(scene.FindControl("map"));
    // The close state is the last four bytes of the selection image's record; 7 is none of the
    // allowed values.
    put32(b, b.size() - 4, 7);
    TMiraMapImage* fresh = scene.New<TMiraMapImage>();
    EXPECT_THROW(load_into(fresh, b), EDataError);
    scene.Free(fresh);
  }
}

TEST_F(SaveLoadTest, KindsAreRegistered) {
  struct Case {
    int32_t kind;
    bool (*is)(TMiraObject*);
  };
  const Case cases[] = {
      {LT_BOX, [](TMiraObject* o) { return dynamic_cast<TMiraBox*>(o) != nullptr; }},
      {LT_IMAGES, [](TMiraObject* o) { return dynamic_cast<TMiraImages*>(o) != nullptr; }},
      {LT_TILE, [](TMiraObject* o) { return dynamic_cast<TMiraTile*>(o) != nullptr; }},
      {LT_MAPIMG, [](TMiraObject* o) { return dynamic_cast<TMiraMapImage*>(o) != nullptr; }},
  };
  for (const Case& c : cases) {
    // Each kind must build the matching class and report that kind as its component type.
    TMiraObject* o = scene.CreateByKind(c.kind);
    ASSERT_NE(o, nullptr) << c.kind;
    EXPECT_TRUE(c.is(o)) << c.kind;
    EXPECT_EQ(o->GetIntProp(PR_COMPOTYPE), c.kind);
    scene.Free(o);
  }
}

}  // namespace
}  // namespace mira::test
