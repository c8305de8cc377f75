// Preview menus: the layout file, picture names counted from its folder, the buttons' pictures
// and overlays under the mouse and the keys, clicks and their animations, enabled flags, and the
// record.
#include "components/prev_menu.h"

#include "common/error.h"
#include "component_fixture.h"
#include "components/component_context.h"
#include "components/prev_images.h"
#include "components/prev_menu_layout.h"
#include "expr/param_collection.h"
#include "expr/sys_func_man.h"

namespace mira::test {
namespace {

struct Btn {
  int32_t x = 0, y = 0;
  std::string image;
  bool mask = false;
  std::string name, hover, leave, click, disabled, hover_overlay, leave_overlay, click_overlay;
  int32_t ox = 0, oy = 0;
  std::string cursor;
};

// Designated initialisers with the fields left out would warn: buttons are set up by a function.
template <typename F>
Btn Button(const std::string& name, F&& set) {
  Btn b;
  b.name = name;
  set(b);
  return b;
}
Btn Button(const std::string& name) {
  return Button(name, [](Btn&) {});
}

// A layout file written field by field, as the format lays it out.
std::string LayoutBytes(const std::vector<Btn>& buttons, const std::string& version = "101", int32_t w = 40,
                        int32_t h = 20) {
  std::string o = "MiraPrevMenu" + version;
  auto str = [&o](const std::string& s) {
    Put32(o, int32_t(s.size()));
    o += s;
  };
  Put32(o, w);
  Put32(o, h);
  Put32(o, int32_t(buttons.size()));
  for (const Btn& b : buttons) {
    Put32(o, b.x);
    Put32(o, b.y);
    str(b.image);
    o += char(b.mask);
    str(b.name);
    for (const std::string* s : {&b.hover, &b.leave, &b.click}) str(*s);
    if (version > "100") str(b.disabled);
    for (const std::string* s : {&b.hover_overlay, &b.leave_overlay, &b.click_overlay}) str(*s);
    Put32(o, b.ox);
    Put32(o, b.oy);
    str(b.cursor);
  }
  return o;
}

TMemoryStream StreamOf(const std::string& bytes) {
  TMemoryStream m;
  m.Write(bytes.data(), int64_t(bytes.size()));
  m.SetPosition(0);
  return m;
}

TEST(PrevMenuLayout, ReadsEveryFieldAndWritesTheSameBytes) {
  const Btn a = Button("A", [](Btn& b) {
    b.x = 3, b.y = 4, b.image = "a.rim", b.mask = true, b.hover = "h", b.leave = "l", b.click = "c";
    b.disabled = "d", b.hover_overlay = "ho", b.leave_overlay = "lo", b.click_overlay = "co";
    b.ox = 7, b.oy = -8, b.cursor = "hand.cur";
  });
  for (const std::string version : {"100", "101"}) {
    const std::string bytes = LayoutBytes({a, Button("B")}, version, 50, 60);
    TMemoryStream m = StreamOf(bytes);
    TPrevMenuLayout l;
    ASSERT_TRUE(ReadPrevMenuLayout(m, l)) << version;
    EXPECT_EQ(l.Version, std::stoi(version));
    EXPECT_EQ(l.Width, 50);
    EXPECT_EQ(l.Height, 60);
    ASSERT_EQ(l.Buttons.size(), 2u);
    const TPrevMenuButton& b = l.Buttons[0];
    EXPECT_EQ(std::tie(b.X, b.Y, b.CaptureMask, b.OverlayX, b.OverlayY), std::make_tuple(3, 4, true, 7, -8));
    EXPECT_EQ(b.Image + b.Name + b.HoverImage + b.LeaveImage + b.ClickImage + b.HoverOverlay + b.LeaveOverlay +
                  b.ClickOverlay + b.Cursor,
              "a.rimAhlcholoco" "hand.cur");
    EXPECT_EQ(b.DisabledImage, version == "101" ? "d" : "");  // only later layouts have it
    EXPECT_EQ(l.Buttons[1].Name, "B");
    TMemoryStream out;
    WritePrevMenuLayout(out, l);
    EXPECT_EQ(std::string(out.Bytes().begin(), out.Bytes().end()), bytes) << version;
  }
}

TEST(PrevMenuLayout, ForeignFilesAreNoLayoutAndDamagedOnesRaise) {
  const std::string good = LayoutBytes({Button("A"), Button("B")});
  for (const std::string& foreign : {std::string("MiraPrevMen"), "MiraPrevMenX101" + good.substr(15),
                                     "MiraPrevMenu099" + good.substr(15), "MiraPrevMenu1a1" + good.substr(15)}) {
    TMemoryStream m = StreamOf(foreign);
    TPrevMenuLayout l;
    EXPECT_FALSE(ReadPrevMenuLayout(m, l)) << foreign.substr(0, 15);
    EXPECT_TRUE(l.Buttons.empty());
  }
  std::string many = good, negative = good;
  Put32(many, 0);  // a count far beyond the bytes left
  many.replace(23, 4, std::string("\xFF\xFF\xFF\x7F", 4));
  negative.replace(23, 4, std::string("\xFF\xFF\xFF\xFF", 4));
  std::string long_name = good;
  long_name.replace(27 + 12, 4, std::string("\x00\x00\x00\x40", 4));  // the first image's length
  for (const std::string& bad : {many, negative, long_name, good.substr(0, good.size() - 1), good.substr(0, 20)}) {
    TMemoryStream m = StreamOf(bad);
    TPrevMenuLayout l;
    EXPECT_THROW(ReadPrevMenuLayout(m, l), EDataError) << bad.size();
  }
}

TEST(PrevMenuLayout, PictureNamesCountFromTheLayoutFolderAndStopAtTheRoot) {
  struct Case {
    std::string layout, name, game_name;
  } cases[] = {
      {"menu\\m.prv", "a.rim", "menu\\a.rim"},
      {"menu/sub/m.prv", "..\\a.rim", "menu\\a.rim"},
      {"menu\\m.prv", "..\\..\\..\\a.rim", "a.rim"},
      {"m.prv", "x\\..\\..\\..\\etc\\a.rim", "etc\\a.rim"},
      {"menu\\m.prv", ".\\b\\.\\a.rim", "menu\\b\\a.rim"},
      {"menu\\m.prv", "\\pics\\a.rim", "pics\\a.rim"},
      {"menu\\m.prv", "C:\\pics\\a.rim", "C:\\pics\\a.rim"},
      {"\x95\x5C\\m.prv", "a.rim", "\x95\x5C\\a.rim"},  // a trail byte 5C is no delimiter
      {"menu\\m.prv", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolvePrevMenuName(c.layout, c.name), c.game_name) << c.name;
}

class PrevMenuTest : public ComponentTest {
 public:
  PrevMenuTest() {
    RegisterChoiceComponents();
    SetComponentSysFuncs(&sys);
    Write("n.rim", MakeRim({Solid(8, 8, 0xC00000)}));
    Write("h.rim", MakeRim({Solid(8, 8, 0xC0C000)}));
    Write("l.rim", MakeRim({Solid(8, 8, 0x00C0C0, 40)}));
    Write("c.rim", MakeRim({Solid(8, 8, 0x00C000, 40), Solid(8, 8, 0x008000, 40)}));
    Write("d.rim", MakeRim({Solid(8, 8, 0x404040)}));
    Write("o.rim", MakeRim({Solid(4, 4, 0x0000C0)}));
    Write("co.rim", MakeRim({Solid(4, 4, 0xFFFFFF, 100)}));
    // A hovered with an overlay and a click animation; B with a leave picture and a disabled
    // one; C plain. Pictures are named from a folder below the layout's.
    const Btn a = Button("A", [](Btn& b) {
      b.image = "..\\n.rim", b.hover = "..\\h.rim", b.click = "..\\c.rim";
      b.hover_overlay = "..\\o.rim", b.click_overlay = "..\\co.rim", b.ox = 30, b.oy = 10;
    });
    const Btn b = Button("B", [](Btn& b) {
      b.x = 10, b.image = "..\\n.rim", b.hover = "..\\h.rim", b.leave = "..\\l.rim", b.disabled = "..\\d.rim";
      b.cursor = "..\\b.cur";
    });
    const Btn c = Button("C", [](Btn& b) { b.x = 20, b.image = "..\\n.rim"; });
    Write("menus/m.prv", LayoutBytes({a, b, c}));
  }
  ~PrevMenuTest() override { SetComponentSysFuncs(nullptr); }

  TMiraPrevMenu* MakeMenu() {
    TMiraPrevMenu* m = Make<TMiraPrevMenu>("pm");
    m->SetStrProp(PR_SOURCE, "menus\\m.prv");
    m->SetIntProp(PR_LEFT, 4);
    m->SetIntProp(PR_TOP, 4);
    for (int32_t p : {PR_ONMAPIN, PR_ONMAPOUT, PR_ONSELECT, PR_ONPLAYEND}) m->SetStrProp(p, "h.msb");
    return m;
  }
  void Move(int32_t x, int32_t y) {
    scene.MouseMove(x, y);
    Frame();
  }
  void Key(int32_t vk) {
    scene.KeyDown(vk);
    Frame();
    scene.KeyUp(vk);
    Frame();
  }
  // Events as "code:arg:arg", emptied after reading.
  std::vector<std::string> Events() {
    std::vector<std::string> out = EventTexts();
    scene.EventQueue.Clear();
    return out;
  }
  std::string Showing(TMiraPrevMenu* m, int32_t i) { return m->ButtonImage(i)->GetStrProp(PR_SOURCE); }

  TParamCollection vars;
  TSysFuncMan sys{vars};
};

using Texts = std::vector<std::string>;

TEST_F(PrevMenuTest, TheLayoutMakesTheButtonsAndASecondSourceFreesTheFirstOnes) {
  TMiraPrevMenu* m = MakeMenu();
  EXPECT_EQ(m->Width(), 40);
  EXPECT_EQ(m->Height(), 20);
  EXPECT_EQ(m->GetIntProp(PR_COUNT), 3);
  EXPECT_EQ(m->GetStrProp(PR_TEXT), "A\r\nB\r\nC");
  EXPECT_EQ(m->ChildCount(), 3);
  EXPECT_EQ(m->ButtonImage(1)->Left(), 10);
  EXPECT_EQ(Showing(m, 1), "n.rim");
  const int32_t objects = scene.ObjectCount();
  m->SetStrProp(PR_SOURCE, "menus\\m.prv");
  m->SetStrProp(PR_SOURCE, "menus\\m.prv");
  EXPECT_EQ(scene.ObjectCount(), objects);
  EXPECT_EQ(m->ChildCount(), 3);
  // A file of another kind, or none, leaves the menu empty.
  Write("other.prv", "NotAPrevMenu101");
  m->SetStrProp(PR_SOURCE, "other.prv");
  EXPECT_EQ(m->ChildCount(), 0);
  Write("bad.prv", LayoutBytes({Button("A")}).substr(0, 40));
  m->SetStrProp(PR_SOURCE, "bad.prv");  // damaged: said on stderr, the game goes on
  EXPECT_EQ(m->ChildCount(), 0);
  m->SetStrProp(PR_SOURCE, "missing.prv");
  EXPECT_EQ(m->GetIntProp(PR_COUNT), 0);
}

TEST_F(PrevMenuTest, TheMouseHoversEnabledButtonsWithTheirPicturesOverlaysAndEvents) {
  TMiraPrevMenu* m = MakeMenu();
  Move(4 + 2, 4 + 2);
  EXPECT_EQ(m->Hover(), 0);
  EXPECT_EQ(Showing(m, 0), "h.rim");
  ASSERT_NE(m->ButtonOverlay(0), nullptr);
  EXPECT_EQ(m->ButtonOverlay(0)->Left(), 30);
  Move(4 + 12, 4 + 2);
  EXPECT_EQ(m->Hover(), 1);
  EXPECT_EQ(m->ButtonOverlay(0), nullptr);  // A has no leave overlay
  EXPECT_EQ(Showing(m, 0), "n.rim");
  EXPECT_EQ(m->GetCursorFile(), "b.cur");
  Move(4 + 30, 4 + 2);  // on the menu, on no button
  EXPECT_EQ(Events(), (Texts{"104:A:0", "105:A:0", "104:B:1", "105:B:1"}));
  // B's leave picture plays once, then B rests on its normal picture.
  EXPECT_EQ(Showing(m, 1), "l.rim");
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_EQ(Showing(m, 1), "n.rim");
  // Disabled, B shows its disabled picture and is passed over by the mouse.
  m->SetEnabled(m->ItemIndex("B"), false);
  EXPECT_EQ(Showing(m, 1), "d.rim");
  Move(4 + 12, 4 + 2);
  EXPECT_EQ(m->Hover(), -1);
  Move(60, 40);  // off the menu
  EXPECT_EQ(m->Hover(), -1);
  EXPECT_TRUE(Events().empty());
}

TEST_F(PrevMenuTest, AClickPlaysItsPicturesThenEndsOrScrapsTheMenu) {
  TMiraPrevMenu* m = MakeMenu();
  Move(4 + 2, 4 + 2);
  Events();
  // Pressed on A and released on B: no click.
  scene.MouseDown(true);
  Frame();
  Move(4 + 12, 4 + 2);
  scene.MouseUp(true);
  Frame();
  EXPECT_EQ(Events(), (Texts{"105:A:0", "104:B:1"}));
  Move(4 + 2, 4 + 2);
  Events();
  scene.MouseDown(true);
  Frame();
  scene.MouseUp(true);
  Frame();
  EXPECT_EQ(Events(), (Texts{"72:A:0"}));
  EXPECT_EQ(vars.sel_str, "A");
  EXPECT_EQ(vars.sel_index, 0);
  EXPECT_EQ(m->PendingAnimations(), 2);  // the click picture and the click overlay
  EXPECT_EQ(Showing(m, 0), "c.rim");
  Move(4 + 22, 4 + 2);  // hovering waits for the click's pictures
  EXPECT_EQ(m->Hover(), 0);
  for (int i = 0; i < 8; ++i) Frame();
  EXPECT_EQ(m->PendingAnimations(), 0);
  EXPECT_EQ(Showing(m, 0), "n.rim");
  EXPECT_EQ(m->ButtonOverlay(0), nullptr);
  EXPECT_EQ(Events(), (Texts{"43:A:0"}));

  // With AutoScrap the menu goes once its selection event is handled, not before.
  m->SetFlagProp(PR_AUTOSCRAP, true);
  Move(4 + 23, 4 + 2);
  scene.SetFocus(m);
  Key(13);  // C has no click pictures: chosen and finished at once
  EXPECT_EQ(scene.EventQueue.Count(), 3);
  EXPECT_TRUE(m->IsEventSuppressed());
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(scene.FindObject("pm"), m);
  EXPECT_EQ(Events(), (Texts{"105:A:0", "104:C:2", "72:C:2"}));
  Frame();
  EXPECT_EQ(scene.FindObject("pm"), nullptr);
}

TEST_F(PrevMenuTest, KeysWalkTheEnabledButtonsAndDoNothingOnAnEmptyMenu) {
  TMiraPrevMenu* empty = Make<TMiraPrevMenu>("empty");
  scene.SetFocus(empty);
  for (int32_t vk : {37, 38, 39, 40, 13, 32}) Key(vk);
  EXPECT_EQ(empty->Hover(), -1);
  EXPECT_TRUE(Events().empty());

  TMiraPrevMenu* m = MakeMenu();
  m->SetEnabled(1, false);
  scene.SetFocus(m);
  struct Step {
    int32_t vk, hover;
  } steps[] = {{39, 0}, {39, 2}, {40, 0}, {37, 2}, {38, 0}, {38, 2}};
  for (const Step& s : steps) {
    Key(s.vk);
    EXPECT_EQ(m->Hover(), s.hover) << s.vk;
  }
  Key(32);
  EXPECT_EQ(vars.sel_str, "C");
  EXPECT_EQ(vars.sel_index, 2);
  // From none, up goes to the last enabled button.
  TMiraPrevMenu* n = MakeMenu();
  n->SetEnabled(2, false);
  scene.SetFocus(n);
  Key(38);
  EXPECT_EQ(n->Hover(), 1);
}

TEST_F(PrevMenuTest, ARightClickScrapsTheMenuWhenAsked) {
  TMiraPrevMenu* m = MakeMenu();
  scene.MouseMove(4 + 2, 4 + 2);
  scene.MouseDown(false);
  scene.MouseUp(false);
  Frame();
  Frame();  // the release
  EXPECT_EQ(scene.FindObject("pm"), m);
  m->SetFlagProp(PR_RCLICKSCRAP, true);
  scene.MouseDown(false);
  scene.MouseUp(false);
  Frame();
  EXPECT_EQ(scene.FindObject("pm"), nullptr);
}

TEST_F(PrevMenuTest, TheRecordBringsBackFlagsHoverAndPicture) {
  TMiraPrevMenu* m = MakeMenu();
  m->SetFlagProp(PR_RCLICKSCRAP, true);
  m->SetEnabled(1, false);
  Move(4 + 2, 4 + 2);
  Frame();
  const TPicture before = Shown();
  const std::vector<uint8_t> bytes = Saved(scene);
  TMiraBaseList loaded(kW, kH);
  Load(loaded, bytes);
  auto* l = dynamic_cast<TMiraPrevMenu*>(loaded.FindObject("pm"));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->Count(), 3);
  EXPECT_FALSE(l->GetEnabled(1));
  EXPECT_EQ(l->Hover(), 0);
  EXPECT_TRUE(l->GetFlagProp(PR_RCLICKSCRAP));
  EXPECT_EQ(l->GetStrProp(PR_ONSELECT), "h.msb");
  loaded.Update(16);
  const TPicture after = Shown(loaded);
  EXPECT_TRUE(after == before) << FirstDifference(after, before);
  EXPECT_EQ(Saved(loaded), bytes);
  ExpectCutsLoadOrAreRefused(bytes, 7);
}

}  // namespace
}  // namespace mira::test
