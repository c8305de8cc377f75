// The windowed player on a real X display (Xvfb): it opens its window, presents frames, and the
// picture read back from the window is the one a headless run saves.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "platform/image_codecs.h"
#include "player_run.h"

namespace mira::test {
namespace {

TEST(WindowRun, PresentsTheSamePictureAsAHeadlessRunAndScalesIt) {
  if (!std::filesystem::exists(kXvfb)) GTEST_SKIP() << "Xvfb is not installed";
  TempDir work;
  std::string game = BuildTestGame(work, {{"mira.mpt", "title \"window\"\nscreen 96, 64\nstart \"start.msb\"\n"},
                                          {"start.mst", "Wait duration=1\nSetProp \"\", property=PR_COLOR, value=$3060F0\nWait\n"}});
  VirtualDisplay display(work);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  // SDL keeps a D-Bus connection for the life of the process and unloads its library before a
  // sanitizer build's leak check, which then reports it; the headless runs check our own leaks.
  PlayerResult win = RunPlayer(work, {"--frames", "12", "--screenshot", work / "window.png", game},
                               {"DISPLAY=" + display.Name(), "SDL_VIDEODRIVER=x11", "ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_EQ(win.exit_code, 0) << win.err;
  PlayerResult head = RunPlayer(work, {"--headless", "--frames", "12", "--screenshot", work / "headless.png", game});
  ASSERT_EQ(head.exit_code, 0) << head.err;
  std::string picture = work.Read("window.png");
  EXPECT_FALSE(picture.empty());
  EXPECT_EQ(picture, work.Read("headless.png"));

  // Twice the size: the window shows the game scaled, every pixel of it in the screen's colour.
  PlayerResult scaled = RunPlayer(work, {"--scale", "2", "--frames", "12", "--screenshot", work / "scaled.png", game},
                                  {"DISPLAY=" + display.Name(), "SDL_VIDEODRIVER=x11", "ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_EQ(scaled.exit_code, 0) << scaled.err;
  std::string bytes = work.Read("scaled.png");
  platform::DecodedImage img;
  std::string error;
  ASSERT_TRUE(platform::DecodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), img, error)) << error;
  ASSERT_EQ(img.width, 192);
  ASSERT_EQ(img.height, 128);
  std::vector<uint8_t> expected;
  for (int i = 0; i < 192 * 128; ++i) expected.insert(expected.end(), {0x30, 0x60, 0xF0});
  EXPECT_EQ(img.bgr, expected);
}

TEST(WindowRun, FullScreenFillsTheDesktopKeepingTheAspect) {
  if (!std::filesystem::exists(kXvfb)) GTEST_SKIP() << "Xvfb is not installed";
  TempDir work;
  // 96 x 64 on the 800 x 600 desktop: 800 x 533 with bars of 33 rows above and below.
  std::string game = BuildTestGame(
      work, {{"mira.mpt", "screen 96, 64\nstart \"start.msb\"\n"},
             {"start.mst", "VarNew \"full\", kind=bool, value=false\nCalc @FullScr = true; full = @FullScr\n"
                           "SetProp \"\", property=PR_COLOR, value=$3060F0\nWait\n"}});
  VirtualDisplay display(work);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  // SDL's software renderer: Xvfb's GL reads back a resized window's old buffer.
  PlayerResult r = RunPlayer(work, {"--frames", "30", "--screenshot", work / "full.png", "--dump-vars",
                                    work / "vars.jsonl", game},
                             {"DISPLAY=" + display.Name(), "SDL_VIDEODRIVER=x11", "SDL_RENDER_DRIVER=software",
                              "ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(work.Read("vars.jsonl"), "{\"name\": \"full\", \"kind\": \"bool\", \"dims\": [], \"values\": [true]}\n");
  std::string bytes = work.Read("full.png");
  platform::DecodedImage img;
  std::string error;
  ASSERT_TRUE(platform::DecodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), img, error)) << error;
  ASSERT_EQ(img.width, 800);
  ASSERT_EQ(img.height, 600);
  auto pixel = [&](int x, int y) {
    size_t at = (size_t(y) * 800 + size_t(x)) * 3;
    return std::vector<uint8_t>(img.bgr.begin() + ptrdiff_t(at), img.bgr.begin() + ptrdiff_t(at) + 3);
  };
  const std::vector<uint8_t> colour = {0x30, 0x60, 0xF0}, black = {0, 0, 0};
  for (auto [x, y] : {std::pair{0, 300}, {799, 300}, {400, 40}, {400, 559}}) EXPECT_EQ(pixel(x, y), colour) << x << "," << y;
  for (auto [x, y] : {std::pair{400, 10}, {0, 590}, {799, 0}}) EXPECT_EQ(pixel(x, y), black) << x << "," << y;

  // --fullscreen starts that way, and the same picture results.
  std::string plain = BuildTestGame(
      work, {{"mira.mpt", "screen 96, 64\nstart \"start.msb\"\n"},
             {"start.mst", "SetProp \"\", property=PR_COLOR, value=$3060F0\nWait\n"}}, "plain");
  r = RunPlayer(work, {"--fullscreen", "--frames", "30", "--screenshot", work / "started.png", plain},
                {"DISPLAY=" + display.Name(), "SDL_VIDEODRIVER=x11", "SDL_RENDER_DRIVER=software",
                 "ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(work.Read("started.png"), bytes);
}

// Input made on the X server itself (the XTest extension, loaded at run time): the tests that
// need it are skipped where the library is missing.
class FakeInput {
 public:
  explicit FakeInput(const std::string& display) {
    x11_ = ::dlopen("libX11.so.6", RTLD_NOW);
    xtst_ = ::dlopen("libXtst.so.6", RTLD_NOW);
    if (!x11_ || !xtst_) return;
    open_ = reinterpret_cast<void* (*)(const char*)>(::dlsym(x11_, "XOpenDisplay"));
    close_ = reinterpret_cast<int (*)(void*)>(::dlsym(x11_, "XCloseDisplay"));
    flush_ = reinterpret_cast<int (*)(void*)>(::dlsym(x11_, "XFlush"));
    keycode_ = reinterpret_cast<unsigned char (*)(void*, unsigned long)>(::dlsym(x11_, "XKeysymToKeycode"));
    key_ = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(::dlsym(xtst_, "XTestFakeKeyEvent"));
    button_ = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(::dlsym(xtst_, "XTestFakeButtonEvent"));
    motion_ = reinterpret_cast<int (*)(void*, int, int, int, unsigned long)>(::dlsym(xtst_, "XTestFakeMotionEvent"));
    if (open_ && close_ && flush_ && keycode_ && key_ && button_ && motion_) display_ = open_(display.c_str());
  }
  ~FakeInput() {
    if (display_) close_(display_);
    if (xtst_) ::dlclose(xtst_);
    if (x11_) ::dlclose(x11_);
  }
  bool Ok() const { return display_ != nullptr; }
  void Move(int x, int y) { Sent(motion_(display_, 0, x, y, 0)); }
  void Key(unsigned long keysym, bool down) { Sent(key_(display_, keycode_(display_, keysym), down, 0)); }
  void Button(unsigned button, bool down) { Sent(button_(display_, button, down, 0)); }

 private:
  void Sent(int) { flush_(display_); }
  void *x11_ = nullptr, *xtst_ = nullptr, *display_ = nullptr;
  void* (*open_)(const char*) = nullptr;
  int (*close_)(void*) = nullptr;
  int (*flush_)(void*) = nullptr;
  unsigned char (*keycode_)(void*, unsigned long) = nullptr;
  int (*key_)(void*, unsigned, int, unsigned long) = nullptr;
  int (*button_)(void*, unsigned, int, unsigned long) = nullptr;
  int (*motion_)(void*, int, int, int, unsigned long) = nullptr;
};

// The player's menu on a right click with Ctrl held, chosen with the keys: its first item turns
// full screen on, and the game sees it. Ctrl, the click and their releases come at once, as the
// window may see them from quick hands.
TEST(WindowRun, TheMenuOpensOnCtrlRightClickAndItsItemsWork) {
  if (!std::filesystem::exists(kXvfb)) GTEST_SKIP() << "Xvfb is not installed";
  TempDir work;
  std::string game = BuildTestGame(work, {{"mira.mpt", "screen 320, 240\nstart \"start.msb\"\n"},
                                          {"start.mst", "VarNew \"fs\", kind=bool, value=false\n"
                                                        "Label loop\n"
                                                        "Calc fs = @FullScr\n"
                                                        "If fs\n"
                                                        "  Terminate\n"
                                                        "End\n"
                                                        "Wait duration=16\n"
                                                        "Jump \"start.msb\", label=loop\n"}});
  VirtualDisplay display(work);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  FakeInput input(display.Name());
  if (!input.Ok()) GTEST_SKIP() << "no XTest library to make input with";
  // The window lies in the middle of the 800 x 600 screen: (250, 190) is the game's (10, 10).
  pid_t pid = StartProgram(work, {MIRAPLAYER_PATH, "--frames", "3000", "--dump-vars", work / "vars.txt", game},
                           {"DISPLAY=" + display.Name(), "SDL_VIDEODRIVER=x11", "SDL_RENDER_DRIVER=software",
                            "ASAN_OPTIONS=detect_leaks=0"});
  int status = 0;
  bool ended = false;
  // Until the game ends: a try made before the window is up is lost, and the next one works.
  for (int tries = 0; tries < 20 && !ended; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    input.Move(250, 190);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    input.Key(0xFFE3, true);  // Control_L, the click and its release at once
    input.Button(3, true);
    input.Button(3, false);
    input.Key(0xFFE3, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    input.Key(0xFF54, true);  // Down: the first item, full screen
    input.Key(0xFF54, false);
    input.Key(0xFF0D, true);  // Return
    input.Key(0xFF0D, false);
    for (int i = 0; i < 20 && !ended; ++i) {
      ended = ::waitpid(pid, &status, WNOHANG) == pid;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  if (!ended) StopPlayer(pid);
  ASSERT_TRUE(ended) << "the menu never turned full screen on";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_NE(work.Read("vars.txt").find(R"({"name": "fs", "kind": "bool", "dims": [], "values": [true]})"),
            std::string::npos);
}

// A script that sets @MouseX and @MouseY moves the pointer itself: in a window twice the game's
// size the pointer lands on the same game pixel, so the move the window reports back agrees.
TEST(WindowRun, ScriptsMoveThePointerInGameCoordinates) {
  if (!std::filesystem::exists(kXvfb)) GTEST_SKIP() << "Xvfb is not installed";
  TempDir work;
  std::string game = BuildTestGame(work, {{"mira.mpt", "screen 96, 64\nstart \"start.msb\"\n"},
                                          {"start.mst", "VarNew \"mx\", kind=int, value=-1\n"
                                                        "VarNew \"my\", kind=int, value=-1\n"
                                                        "Wait duration=50\n"
                                                        "Calc @MouseX = 40; @MouseY = 30\n"
                                                        "Wait duration=300\n"
                                                        "Calc mx = @MouseX; my = @MouseY\n"
                                                        "Wait\n"}});
  VirtualDisplay display(work);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  PlayerResult r = RunPlayer(work, {"--scale", "2", "--frames", "60", "--dump-vars", work / "vars.txt", game},
                             {"DISPLAY=" + display.Name(), "SDL_VIDEODRIVER=x11", "ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string vars = work.Read("vars.txt");
  EXPECT_NE(vars.find(R"({"name": "mx", "kind": "int", "dims": [], "values": [40]})"), std::string::npos) << vars;
  EXPECT_NE(vars.find(R"({"name": "my", "kind": "int", "dims": [], "values": [30]})"), std::string::npos) << vars;
}

// "/config" in a window: the dialog worked by the same scripted keys shows the picture a
// headless run draws, and OK writes game.ini beside the program.
TEST(WindowRun, TheSettingsDialogShowsWhatAHeadlessRunDraws) {
  if (!std::filesystem::exists(kXvfb)) GTEST_SKIP() << "Xvfb is not installed";
  TempDir work;
  std::filesystem::create_directories(work / "bin");
  std::string program = work / "bin/miraplayer";
  std::filesystem::copy_file(MIRAPLAYER_PATH, program);
  work.Write("bin/game.ini", "[Sound]\r\nDirectSound=0\r\nDelayTime=200\r\n");
  work.Write("input.txt", "1 key D\n2 key right\n");
  VirtualDisplay display(work);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  std::vector<std::string> env = {"DISPLAY=" + display.Name(), "SDL_VIDEODRIVER=x11", "ASAN_OPTIONS=detect_leaks=0",
                                  "XDG_RUNTIME_DIR=" + work.Path()};
  PlayerResult win = RunProgram(
      work, {program, "--frames", "6", "--input", work / "input.txt", "--screenshot", work / "window.png", "/config"},
      env);
  ASSERT_EQ(win.exit_code, 0) << win.err;
  PlayerResult head = RunProgram(work, {program, "--headless", "--frames", "6", "--input", work / "input.txt",
                                        "--screenshot", work / "headless.png", "/config"},
                                 env);
  ASSERT_EQ(head.exit_code, 0) << head.err;
  EXPECT_FALSE(work.Read("window.png").empty());
  EXPECT_EQ(work.Read("window.png"), work.Read("headless.png"));
  EXPECT_EQ(work.Read("bin/game.ini"), "[Sound]\r\nDirectSound=0\r\nDelayTime=200\r\n");  // never OK'd

  work.Write("input.txt", "1 key D\n2 key right\n3 key return\n");
  win = RunProgram(work, {program, "--input", work / "input.txt", "/config"}, env);
  ASSERT_EQ(win.exit_code, 0) << win.err;
  EXPECT_EQ(work.Read("bin/game.ini"), "[Sound]\r\nDirectSound=0\r\nDelayTime=300\r\n");
}

TEST(WindowRun, WithoutADisplayItSaysSoAndEnds) {
  TempDir work;
  std::string game = BuildTestGame(work, {{"mira.mpt", "screen 96, 64\nstart \"start.msb\"\n"}, {"start.mst", "Wait\n"}});
  PlayerResult r = RunPlayer(work, {"--frames", "3", game}, {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace mira::test
