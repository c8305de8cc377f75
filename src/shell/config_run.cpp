// The "/config" start: the settings dialog in its own small window until it closes, then OK's
// writing of game.ini. No game is loaded.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/cp932.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/host_files.h"
#include "platform/ini_file.h"
#include "platform/message_box.h"
#include "platform/sdl_display.h"
#include "platform/window_events.h"
#include "shell/config_dialog.h"
#include "shell/dialog_painter.h"
#include "shell/input_script.h"
#include "shell/options.h"
#include "shell/screenshot.h"

namespace mira {

namespace {

constexpr int kExitError = 1;
const char* const kDialogCaption = "動作設定";

void PresentDialog(TConfigDialog& dialog, TDialogPainter& painter, platform::Display& display) {
  dialog.Draw(painter);
  TCustomDIBX& s = painter.Surface();
  platform::PictureView view{s.Lock(0, 0), s.Pitch(), s.Width(), s.Height()};
  display.Present(view, {{0, 0, s.Width(), s.Height()}});
  s.Unlock();
}

// The dialog's picture on `display`, with its caption, and the painter that draws it; false
// (said on stderr) when there is no window or no font for it.
bool OpenDialog(platform::Display& display, std::optional<TDialogPainter>& painter) {
  if (!display.Open(TConfigDialog::kWidth, TConfigDialog::kHeight)) {
    platform::WriteStderr("miraplayer: cannot open the settings dialog's window\n");
    return false;
  }
  display.SetTitle(Cp932ToUtf8(kDialogCaption));
  std::string why;
  painter.emplace(TConfigDialog::kWidth, TConfigDialog::kHeight, why);
  if (painter->Ok()) return true;
  platform::WriteStderr("miraplayer: the settings dialog has no font: " + why + "\n");
  return false;
}

// A headless dialog takes the scripted input a frame at a time; when the script has nothing
// more for it (or --frames ran out) it closes as its window's close box would.
void RunHeadlessDialog(TConfigDialog& dialog, TDialogPainter& painter, platform::HeadlessDisplay& display,
                       const TShellOptions& options, TInputPlayer& input) {
  platform::WindowEvents routes = dialog.Routes();
  for (int64_t frame = 1; dialog.Showing(); ++frame) {
    if ((options.frames >= 0 && frame > options.frames) || (options.frames < 0 && input.Done())) {
      dialog.Close();
      break;
    }
    input.Deliver(frame, routes);
    if (dialog.Showing() && dialog.Changed()) PresentDialog(dialog, painter, display);
  }
}

// OK's writing; a file that cannot be written is said in a message box.
bool SaveIfAccepted(const TConfigDialog& dialog, const std::string& program_folder) {
  if (!dialog.Accepted()) return true;
  std::string error;
  if (SaveDialogSettings(dialog, program_folder, error)) return true;
  platform::ShowMessageBox("MiraPlayer", Utf8ToCp932(program_folder + "game.ini: " + error), platform::MbButtons::Ok,
                           platform::MbIcon::Error);
  return false;
}

}  // namespace

int RunConfigDialog(const TShellOptions& options, std::vector<TInputEvent> events) {
  std::string folder = platform::ProgramFolder();
  platform::IniFile ini;
  ini.Load(folder + "game.ini");  // a missing file reads as empty
  TConfigDialog dialog(ini);
  TInputPlayer input(std::move(events));
  std::optional<TDialogPainter> painter;

  if (options.headless) {
    platform::SetHeadlessAnswer(options.answer);
    platform::HeadlessDisplay display;
    if (!OpenDialog(display, painter)) return kExitError;
    PresentDialog(dialog, *painter, display);
    RunHeadlessDialog(dialog, *painter, display, options, input);
    bool shot_failed = !options.screenshot.empty() && !SaveScreenshot(options.screenshot, display.Picture());
    bool saved = SaveIfAccepted(dialog, folder);
    return saved && !shot_failed ? 0 : kExitError;
  }
#ifdef MIRA_HAVE_SDL
  platform::SdlDisplay display;
  std::string why;
  if (!display.Init(why)) {
    platform::WriteStderr("miraplayer: no display to open a window on (" + why + "); run it with --headless\n");
    return kExitError;
  }
  display.SetCapture(!options.screenshot.empty());
  display.SetPresentation(options.scale, false);
  if (!OpenDialog(display, painter)) return kExitError;
  platform::WindowEvents routes = dialog.Routes();
  PresentDialog(dialog, *painter, display);
  // Scripted input and --frames work here too, a frame being one turn of the loop (about 16 ms).
  for (int64_t frame = 1; dialog.Showing(); ++frame) {
    if (!display.PumpEvents(routes)) dialog.Close();
    if (options.frames >= 0 && frame > options.frames) dialog.Close();
    input.Deliver(frame, routes);
    if (dialog.Showing() && dialog.Changed()) PresentDialog(dialog, *painter, display);
    if (dialog.Showing()) display.WaitForEvent(16);
  }
  bool shot_failed = !options.screenshot.empty() && !SaveScreenshot(options.screenshot, display.Captured());
  SaveIfAccepted(dialog, folder);  // the window's program ends with 0 either way
  return shot_failed ? kExitError : 0;
#else
  return kExitError;
#endif
}

}  // namespace mira
