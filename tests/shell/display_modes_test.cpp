// Display modes and full screen: the choice of the best mode, the screen manager's switches on a
// display that may refuse them, the system values and GetDisplayMode seen by a headless game, and
// the popup menu's items (shortcuts, the drawing divisor).
#include <gtest/gtest.h>

#include "data/file_manager.h"
#include "data/pe_builder.h"
#include "platform/display.h"
#include "platform/frame_clock.h"
#include "player_run.h"
#include "scene/mira_base.h"
#include "scene/mira_base_list.h"
#include "shell/form_view.h"
#include "shell/popup_menu.h"
#include "shell/screen_manager.h"

namespace mira {
namespace {

using platform::DisplayMode;

TEST(DisplayModes, UsableModesAndTheBestOfThem) {
  struct Case {
    const char* what;
    std::vector<DisplayMode> all;
    int32_t preferred_w, preferred_h, desktop_bits;
    size_t usable;
    int32_t best;
  };
  const Case cases[] = {
      {"nothing listed", {}, 640, 480, 32, 0, -1},
      {"smaller than the scene in either direction, or 15 bits",
       {{640, 400, 32, 60}, {600, 600, 32, 60}, {800, 600, 15, 60}, {800, 600, 8, 60}}, 800, 600, 32, 0, -1},
      {"no mode of the preferred size: the first usable one stays",
       {{640, 400, 32, 60}, {1024, 768, 16, 60}, {800, 600, 32, 50}, {1280, 1024, 32, 60}}, 640, 480, 32, 3, 0},
      {"the preferred size wins over an earlier mode",
       {{1024, 768, 32, 60}, {800, 600, 16, 75}, {1280, 1024, 32, 60}}, 800, 600, 32, 3, 1},
      {"of the preferred size, the desktop's bit count",
       {{800, 600, 16, 60}, {800, 600, 24, 60}, {800, 600, 32, 85}, {800, 600, 16, 50}}, 800, 600, 24, 4, 1},
      {"of the preferred size and the desktop's bits, the lowest refresh rate",
       {{800, 600, 32, 75}, {800, 600, 32, 60}, {800, 600, 32, 70}, {800, 600, 16, 50}}, 800, 600, 32, 4, 1},
      {"a lower rate without the desktop's bits does not win",
       {{800, 600, 32, 75}, {800, 600, 16, 60}}, 800, 600, 32, 2, 0},
      {"a lower rate of another size does not replace the preferred one",
       {{800, 600, 32, 75}, {1024, 768, 32, 60}}, 800, 600, 32, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TModeChoice choice = ChooseDisplayModes(c.all, 800, 600, c.preferred_w, c.preferred_h, c.desktop_bits);
    EXPECT_EQ(choice.modes.size(), c.usable);
    EXPECT_EQ(choice.best, c.best);
    for (const DisplayMode& m : choice.modes) EXPECT_TRUE(m.width >= 800 && m.height >= 600 && m.bit_count > 15);
  }
}

// A display whose full screen can be refused, counting the switches it was asked for.
class SwitchingDisplay final : public platform::Display {
 public:
  bool Open(int32_t, int32_t) override { return true; }
  void SetTitle(const std::string&) override {}
  void Present(const platform::PictureView&, const std::vector<platform::PixelRect>&) override {}
  std::vector<DisplayMode> Modes() override { return {{320, 240, 32, 60}, {640, 480, 32, 60}}; }
  int32_t DesktopBitCount() override { return 32; }
  bool SetFullScreen(bool on) override {
    ++switches;
    if (on && refuse) return false;
    full = on;
    return true;
  }
  bool refuse = false, full = false;
  int switches = 0;
};

TEST(ScreenManager, SwitchesFullScreenOnlyBetweenWindowAndModeAndFallsBackWhenRefused) {
  SwitchingDisplay display;
  TScreenManager screen(display, 320, 240, 640, 480);
  ASSERT_EQ(screen.ModeCount(), 2);
  EXPECT_EQ(screen.BestMode, 1);
  EXPECT_EQ(screen.Mode(), -1);
  screen.SetMode(1);
  EXPECT_TRUE(display.full);
  EXPECT_EQ(screen.Mode(), 1);
  screen.SetMode(0);  // another mode: the display stays as it is
  EXPECT_EQ(screen.Mode(), 0);
  EXPECT_EQ(display.switches, 1);
  screen.SetMode(7);  // no such mode: windowed
  EXPECT_FALSE(display.full);
  EXPECT_EQ(screen.Mode(), -1);
  display.refuse = true;
  screen.SetMode(1);
  EXPECT_EQ(screen.Mode(), -1);
  EXPECT_FALSE(screen.FullScreen());
  DisplayMode m;
  EXPECT_TRUE(screen.ModeAt(1, m));
  EXPECT_EQ(m.width, 640);
  EXPECT_FALSE(screen.ModeAt(2, m));
  EXPECT_FALSE(screen.ModeAt(-1, m));
}

// The view's zoom: the picture keeps the game's size and shows the zoomed scene from its
// top-left corner, whole at zooms that are not whole numbers, else only the changed parts.
TEST(ScreenManager, ZoomedViewShowsTheSceneFromTheTopLeftCorner) {
  const int32_t w = 8, h = 6;
  platform::HeadlessDisplay display;
  ASSERT_TRUE(display.Open(w, h));
  TMiraBaseList scene(w, h);
  TScreenManager screen(display, w, h, 640, 480);
  TCustomDIBX* surface = screen.SceneSurface();
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) surface->FillRect({x, y, x + 1, y + 1}, uint32_t(0x010000 * (x + 1) + y + 1));
  auto shown = [&](int32_t x, int32_t y) {
    platform::PictureView p = display.Picture();
    return reinterpret_cast<const uint32_t*>(p.pixels + y * p.pitch)[x] & 0xFFFFFF;
  };
  auto scene_at = [](int32_t x, int32_t y) { return uint32_t(0x010000 * (x + 1) + y + 1); };

  scene.ViewScale = 200;
  scene.ActiveScreen()->AddFullDirtyRect();
  screen.Present(scene);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) ASSERT_EQ(shown(x, y), scene_at(x / 2, y / 2)) << x << "," << y;

  // Only the changed rectangle, scaled, reaches the picture.
  surface->FillRect({1, 1, 2, 2}, 0xABCDEF);
  surface->FillRect({2, 0, 3, 1}, 0x123456);  // changed without being reported
  scene.ActiveScreen()->AddDirtyRect({1, 1, 2, 2});
  screen.Present(scene);
  for (int32_t y = 2; y < 4; ++y)
    for (int32_t x = 2; x < 4; ++x) EXPECT_EQ(shown(x, y), 0xABCDEFu);
  EXPECT_EQ(shown(4, 0), scene_at(2, 0));
  EXPECT_EQ(shown(1, 1), scene_at(0, 0));

  // Not a whole number: everything, with the panel black past the zoomed scene.
  scene.ViewScale = 50;
  screen.Present(scene);
  EXPECT_EQ(shown(0, 0), scene_at(0, 0));
  EXPECT_EQ(shown(1, 1), scene_at(2, 2));
  EXPECT_EQ(shown(1, 0), 0x123456u);
  EXPECT_EQ(shown(4, 0), 0u);
  EXPECT_EQ(shown(0, 3), 0u);
  EXPECT_EQ(shown(7, 5), 0u);

  // Back at 100 the picture is the scene itself again.
  scene.ViewScale = 100;
  scene.ActiveScreen()->AddFullDirtyRect();
  screen.Present(scene);
  EXPECT_EQ(shown(7, 5), scene_at(7, 5));
  EXPECT_EQ(shown(1, 1), 0xABCDEFu);
}

const char* const kModesPage = R"(VarNew "count", kind=int, value=0
VarNew "best", kind=int, value=0
VarNew "w", kind=int, value=0
VarNew "h", kind=int, value=0
VarNew "bits", kind=int, value=0
VarNew "rate", kind=int, value=0
VarNew "found", kind=bool, value=false
VarNew "beyond", kind=bool, value=true
VarNew "kept", kind=int, value=-5
VarNew "full", kind=bool, value=false
VarNew "chosen", kind=int, value=0
VarNew "still", kind=bool, value=false
VarNew "windowed", kind=bool, value=true
Calc count = @DisplayModeCount; best = @DisplayModeIndex
Calc found = GetDisplayMode(best, w, h, bits, rate)
Calc beyond = GetDisplayMode(count, kept, kept, kept, kept)
Calc @FullScr = true; full = @FullScr
Calc @DisplayModeIndex = 99; chosen = @DisplayModeIndex
Calc @DisplayModeIndex = 0; chosen = chosen * 100 + @DisplayModeIndex; still = @FullScr
Calc @FullScr = false; windowed = @FullScr
Wait
)";

std::string IntVar(const std::string& name, int value) {
  return "{\"name\": \"" + name + "\", \"kind\": \"int\", \"dims\": [], \"values\": [" + std::to_string(value) + "]}\n";
}
std::string BoolVar(const std::string& name, bool value) {
  return "{\"name\": \"" + name + "\", \"kind\": \"bool\", \"dims\": [], \"values\": [" + (value ? "true" : "false") +
         "]}\n";
}

TEST(DisplayModes, AHeadlessGameSeesTheModesAndSwitchesFullScreen) {
  test::TempDir work;
  std::string game = test::BuildTestGame(
      work, {{"mira.mpt", "screen 800, 600\nfullscreen 1024, 768\nstart \"start.msb\"\n"}, {"start.mst", kModesPage}});
  test::PlayerResult r =
      test::RunPlayer(work, {"--headless", "--frames", "2", "--dump-vars", work / "vars.jsonl", game});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The headless display's fixed list from 800 x 600 on: 1024 x 768 at 32 bits and the lowest
  // rate of the three 1024 x 768 modes.
  EXPECT_EQ(work.Read("vars.jsonl"),
            IntVar("best", 5) + BoolVar("beyond", false) + IntVar("bits", 32) + IntVar("chosen", 500) +
                IntVar("count", 9) + BoolVar("found", true) + BoolVar("full", true) + IntVar("h", 768) +
                IntVar("kept", -5) + IntVar("rate", 60) + BoolVar("still", true) + IntVar("w", 1024) +
                BoolVar("windowed", false));
}

TEST(DisplayModes, AGameLargerThanEveryModeStaysInItsWindow) {
  test::TempDir work;
  std::string game = test::BuildTestGame(
      work, {{"mira.mpt", "screen 2000, 1100\nstart \"start.msb\"\n"}, {"start.mst", kModesPage}});
  test::PlayerResult r =
      test::RunPlayer(work, {"--headless", "--frames", "2", "--dump-vars", work / "vars.jsonl", game});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // No mode, no best, GetDisplayMode false for index -1 as for 0, full screen refused; choosing
  // mode 0 is refused as well, since there is none.
  EXPECT_EQ(work.Read("vars.jsonl"),
            IntVar("best", -1) + BoolVar("beyond", false) + IntVar("bits", 0) + IntVar("chosen", -101) +
                IntVar("count", 0) + BoolVar("found", false) + BoolVar("full", false) + IntVar("h", 0) +
                IntVar("kept", -5) + IntVar("rate", 0) + BoolVar("still", false) + IntVar("w", 0) +
                BoolVar("windowed", false));
}

TEST(PopupMenu, ShortcutsNameEveryItemOnce) {
  const std::vector<TMenuItem>& items = PopupMenuItems();
  ASSERT_EQ(items.size(), 9u);
  for (const TMenuItem& item : items) EXPECT_EQ(MenuItemOfShortcut(item.shortcut_vk), &item) << item.caption;
  EXPECT_EQ(MenuItemOfShortcut('9'), nullptr);
  EXPECT_EQ(MenuItemOfShortcut('A'), nullptr);
  // The items' own values.
  EXPECT_EQ(MenuItemOfShortcut('3')->tag, 128);
  EXPECT_EQ(MenuItemOfShortcut('4')->tag, 1);
  EXPECT_EQ(MenuItemOfShortcut('8')->tag, 10);
}

// A page that changes the screen every frame, so that every drawn frame presents.
const char* const kChangingPage = R"(VarNew "c", kind=int, value=0
Label loop
Calc c = c + 1
SetProp "", property=PR_COLOR, value=c
Wait duration=1
Jump "start.msb", label=loop
)";

TEST(PopupMenu, ItemsSetTheDivisorTheIntervalAndFullScreen) {
  test::TempDir work;
  std::string game = test::BuildTestGame(
      work, {{"mira.mpt", "screen 64, 48\nstart \"start.msb\"\n"}, {"start.mst", kChangingPage}});
  TVrFileManager files;
  platform::HeadlessDisplay display;
  platform::FixedStepClock clock(16);
  TFormView view(files, display, clock);
  TFormViewSetup setup;
  setup.args = {game};
  setup.program_folder = game + "/";
  view.Create(setup);
  ASSERT_FALSE(view.Terminated());
  ApplyMenuItem(view, *MenuItemOfShortcut('7'));  // FPS 1/4
  EXPECT_TRUE(MenuItemChecked(view, *MenuItemOfShortcut('7')));
  EXPECT_FALSE(MenuItemChecked(view, *MenuItemOfShortcut('5')));
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(view.Idle());
  // The script ran every frame; the screen was drawn every fourth.
  EXPECT_EQ(view.FrameCount(), 12);
  EXPECT_EQ(display.PresentCount(), 3);
  ApplyMenuItem(view, *MenuItemOfShortcut('5'));
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(view.Idle());
  EXPECT_EQ(display.PresentCount(), 7);

  ApplyMenuItem(view, *MenuItemOfShortcut('2'));
  EXPECT_EQ(view.target_interval, 64);
  ApplyMenuItem(view, *MenuItemOfShortcut(0x0D));
  EXPECT_TRUE(view.FullScreen());
  EXPECT_TRUE(display.FullScreen());
  ApplyMenuItem(view, *MenuItemOfShortcut(0x0D));
  EXPECT_FALSE(display.FullScreen());
}

// A game played from its original program file: the archive in its resources, and its icon on
// the window.
TEST(ProgramFile, TheWindowTakesTheProgramsIcon) {
  test::TempDir work;
  std::string game = test::BuildTestGame(work, {{"mira.mpt", "screen 64, 48\nstart \"start.msb\"\n"},
                                                {"start.mst", kChangingPage}});
  work.Write("dist/Game.exe",
             test::BuildPeWithResources({{"#3", "#1", test::IconImage(32, 0xFF00FF00)},
                                         {"#14", "MAINICON", test::IconGroup({{32, 32, 1}})},
                                         {"BINTYPE", "DUMMY", work.Read("game/game.dat")}}));
  work.Write("dist/install.dat", work.Read("game/install.dat"));
  TVrFileManager files;
  platform::HeadlessDisplay display;
  platform::FixedStepClock clock(16);
  TFormView view(files, display, clock);
  TFormViewSetup setup;
  setup.args = {work / "dist/Game.exe"};
  setup.program_folder = work / "bin/";
  view.Create(setup);
  ASSERT_FALSE(view.Terminated());
  EXPECT_EQ(display.Icon().width, 32);
  EXPECT_EQ(display.Icon().height, 32);
}

}  // namespace
}  // namespace mira
