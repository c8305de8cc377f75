// Text input in a real window (Xvfb): the input method is on only while an entry takes text,
// text the window's text-input events commit reaches the entry, and the text being composed is
// drawn at the caret in the window's picture. No input method runs here, so the test puts SDL's
// own text events into the window's queue, as an input method would.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "components/edit.h"
#include "components/register.h"
#include "components/text_entry_host.h"
#include "platform/window_events.h"
#include "player_run.h"
#include "scene/mira_base_list.h"
#include "shell/screen_manager.h"

#if defined(MIRA_HAVE_SDL) && __has_include(<SDL2/SDL.h>)
#include <SDL2/SDL.h>

#include <cstring>

#include "platform/sdl_display.h"

namespace mira::test {
namespace {

// Sets an environment variable for the life of the object; the old value (or none) comes back.
class TEnvSetting {
 public:
  TEnvSetting(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    ::setenv(name, value.c_str(), 1);
  }
  ~TEnvSetting() {
    if (had_) ::setenv(name_, old_.c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

void PushText(Uint32 type, const char* utf8) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_TEXTINPUT) std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  else std::strncpy(e.edit.text, utf8, sizeof e.edit.text - 1);
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void TypeIntoTheWindow();

// The window part runs in a child process: SDL keeps a D-Bus connection for the life of a
// process, which a sanitizer build's leak check would report as this program's.
TEST(WindowTextInput, CommittedTextReachesTheEntryAndCompositionShowsAtTheCaret) {
  if (!std::filesystem::exists(kXvfb)) GTEST_SKIP() << "Xvfb is not installed";
  TempDir work;
  VirtualDisplay x(work);
  ASSERT_FALSE(x.Name().empty()) << "Xvfb did not start";
  const TEnvSetting display_name("DISPLAY", x.Name()), driver("SDL_VIDEODRIVER", "x11");
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    TypeIntoTheWindow();
    std::fflush(nullptr);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the window part failed (its messages are above)";
}

void TypeIntoTheWindow() {
  constexpr int32_t kW = 160, kH = 40;
  platform::SdlDisplay display;
  std::string why;
  ASSERT_TRUE(display.Init(why)) << why;
  EXPECT_FALSE(SDL_IsTextInputActive());  // off until an entry takes text
  display.SetCapture(true);
  ASSERT_TRUE(display.Open(kW, kH));
  RegisterValueControls();
  TMiraBaseList scene(kW, kH);
  TScreenManager screen(display, kW, kH, 0, 0);
  scene.SetPresentationSurface(screen.SceneSurface());
  TMiraEdit* e = scene.New<TMiraEdit>();
  e->SetParent(scene.ActiveScreen());
  e->SetIntProp(PR_FONTHEIGHT, 16);
  e->SetIntProp(PR_WIDTH, 140);
  e->SetIntProp(PR_HEIGHT, 20);
  e->SetIntProp(PR_LEFT, 10);
  e->SetIntProp(PR_TOP, 10);
  TRect caret{};
  ASSERT_TRUE(TextEntries().TextInputWanted(scene, caret));
  display.SetTextInput(true, {caret.Left, caret.Top, caret.Right, caret.Bottom});
  EXPECT_TRUE(SDL_IsTextInputActive());

  platform::WindowEvents routes;
  routes.text = [&](const std::string& s) { TextEntries().Text(scene, s); };
  routes.composition = [&](const std::string& s) { TextEntries().Compose(scene, s); };
  PushText(SDL_TEXTINPUT, "ab");
  ASSERT_TRUE(display.PumpEvents(routes));
  EXPECT_EQ(e->GetStrProp(PR_TEXT), "ab");
  const TRect before = e->CaretRect();
  PushText(SDL_TEXTEDITING, "\xE3\x81\x84\xE3\x81\x84");  // "いい" being composed
  ASSERT_TRUE(display.PumpEvents(routes));
  EXPECT_EQ(e->GetStrProp(PR_TEXT), "ab");
  const TRect after = e->CaretRect();
  ASSERT_GT(after.Left, before.Left + 8);
  scene.Draw();
  screen.Present(scene);
  const platform::PictureView shot = display.Captured();
  ASSERT_EQ(shot.width, kW);
  auto pixel = [&](int32_t px, int32_t py) {
    return reinterpret_cast<const uint32_t*>(shot.pixels + py * shot.pitch)[px] & 0xFFFFFF;
  };
  // The composition is underlined along the row's last line, from the old caret to the new one,
  // where the caret now stands; the text before it is not.
  const int32_t bottom = 10 + 16 - 1;
  for (int32_t px = before.Left; px < after.Left; px += 3) EXPECT_EQ(pixel(px, bottom), 0u) << px;
  EXPECT_EQ(pixel(before.Left - 3, bottom), 0xFFFFFFu);
  EXPECT_EQ(pixel(after.Left, 12), 0u);
  EXPECT_EQ(pixel(after.Left + 4, 12), 0xFFFFFFu);
  // Committed, the composition becomes text.
  PushText(SDL_TEXTINPUT, "\xE3\x81\x84\xE3\x81\x84");
  ASSERT_TRUE(display.PumpEvents(routes));
  EXPECT_EQ(e->GetStrProp(PR_TEXT), "ab\x82\xA2\x82\xA2");
  EXPECT_EQ(e->Composition(), "");
  display.SetTextInput(false, {});
  EXPECT_FALSE(SDL_IsTextInputActive());
}

}  // namespace
}  // namespace mira::test
#endif
