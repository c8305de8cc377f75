#include "shell/player.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/cp932.h"
#include "components/text_entry_host.h"
#include "data/file_manager.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/frame_clock.h"
#include "platform/host_file.h"
#include "platform/host_files.h"
#include "platform/host_paths.h"
#include "platform/ini_file.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "platform/sdl_display.h"
#include "platform/window_events.h"
#include "scene/mira_base.h"
#include "scene/mira_base_list.h"
#include "shell/config_dialog.h"
#include "shell/dialog_painter.h"
#include "shell/form_view.h"
#include "shell/game_ini.h"
#include "shell/input_script.h"
#include "shell/lint_run.h"
#include "media/media_library.h"
#include "media/media_managers.h"
#include "media/sound_output.h"
#include "media/video_manager.h"
#include "media/wmp_manager.h"
#include "shell/mira_log.h"
#include "shell/options.h"
#include "shell/popup_menu.h"
#include "shell/popup_menu_view.h"
#include "shell/screen_manager.h"
#include "shell/screenshot.h"
#include "shell/session_record.h"
#include "shell/var_dump.h"

namespace mira {

namespace {

constexpr int kExitError = 1;
constexpr int kExitUsage = 2;
constexpr int64_t kMaxInputScript = 64 << 20;

int UsageError(const std::string& message) {
  platform::WriteStderr("miraplayer: " + message + "\n(miraplayer --help lists the options)\n");
  return kExitUsage;
}

bool IsConfigArgument(const std::string& a) { return SameText(a, "/config"); }

// Trace lines, written as UTF-8 lines as they come, so that a run that crashes keeps them.
class TTraceFile {
 public:
  bool Open(const std::string& path) { return file_.OpenHost(path, platform::OpenAccess::Write, true); }
  void Write(const std::string& line) {
    std::string text = Cp932ToUtf8(line) + "\n";
    file_.Write(text.data(), int64_t(text.size()));
  }

 private:
  platform::HostFile file_;
};

// Where trace lines go: the --trace file, the logging library, or both.
struct TTraceSinks {
  TTraceFile* file = nullptr;
  TMiraLog* log = nullptr;
};

struct TRunResults {
  bool failed = false;
};

// A session being recorded or replayed (neither for a plain run).
struct TSession {
  std::unique_ptr<TSessionRecorder> rec;
  std::unique_ptr<TSessionScript> replay;
};

// The frame clock of a run: `base`, written down when recording, or the recorded readings
// (paced by `base` in a window) when replaying.
class TSessionClock {
 public:
  TSessionClock(TSession& session, platform::FrameClock& base, bool paced, uint32_t step_ms) {
    if (session.replay) {
      replay_.emplace(session.replay->times, paced ? &base : nullptr, step_ms);
      clock_ = &*replay_;
    } else if (session.rec) {
      recording_.emplace(base, *session.rec);
      clock_ = &*recording_;
    } else {
      clock_ = &base;
    }
    if (session.rec) host_.emplace(*session.rec);
    if (session.replay) host_.emplace(*session.replay);
  }
  platform::FrameClock& Clock() { return *clock_; }
  void SetFrame(int64_t frame) {
    if (replay_) replay_->SetFrame(frame);
  }

 private:
  std::optional<TReplayClock> replay_;
  std::optional<TRecordingClock> recording_;
  std::optional<THostClockCapture> host_;
  platform::FrameClock* clock_ = nullptr;
};

// The last frame to run: --frames, else the end of a replayed session, else none (-1).
int64_t LastFrame(const TShellOptions& options, const TSession& session) {
  if (options.frames >= 0 || !session.replay) return options.frames;
  if (session.replay->end_frame >= 0) return session.replay->end_frame;
  int64_t last = 0;
  for (const TInputEvent& e : session.replay->events) last = std::max(last, e.frame);
  for (const auto& t : session.replay->times) last = std::max(last, t.frame);
  return last;
}

// Before a frame: the recording and the replayed clock move on to it.
void BeginFrame(int64_t frame, TSession& session, TSessionClock& clock) {
  if (session.rec) session.rec->SetFrame(frame);
  clock.SetFrame(frame);
}

// After a frame: a checkpoint is written, or compared with the recorded one.
void EndFrame(int64_t frame, TSession& session, TFormView& view, std::optional<TReplayChecker>& checker) {
  if (session.rec && frame % kCheckInterval == 0) session.rec->Check(TakeCheck(frame, view));
  if (checker) checker->AfterFrame(frame, view);
}

void EndSession(int64_t last_frame, TSession& session, TFormView& view) {
  if (!session.rec) return;
  if (last_frame % kCheckInterval != 0) session.rec->Check(TakeCheck(last_frame, view));
  session.rec->End(last_frame);
}

// The input routes of the game, the same for a window and for scripted or replayed input:
// presses only while the player is in the foreground, releases always, so that no key or button
// stays held; the player's own shortcuts and menu choices act on the view.
platform::WindowEvents GameRoutes(TFormView& view, bool& active) {
  platform::WindowEvents ev;
  auto scene = [&view] { return view.Scene(); };
  // Text entries lie over the game: they hear the pointer and the keys first, and what they take
  // never reaches the scene.
  ev.mouse_move = [scene](int32_t x, int32_t y) {
    if (!scene()) return;
    TextEntries().MouseMove(x, y);
    scene()->MouseMove(x, y);
  };
  ev.mouse_down = [scene, &active](bool left) {
    if (!scene() || !active) return;
    const TMiraBase* s = scene()->ActiveScreen();
    if (!TextEntries().MouseDown(*scene(), s->MouseX, s->MouseY, left)) scene()->MouseDown(left);
  };
  ev.mouse_up = [scene](bool left) {
    if (scene() && !TextEntries().MouseUp(left)) scene()->MouseUp(left);
  };
  ev.wheel = [scene, &active](bool down) {
    if (scene() && active) scene()->Wheel(down);
  };
  ev.key_down = [scene, &active](int32_t vk) {
    if (scene() && active && !TextEntries().KeyDown(*scene(), vk)) scene()->KeyDown(vk);
  };
  ev.key_up = [scene](int32_t vk) {
    if (!scene()) return;
    TextEntries().KeyUp(vk);
    scene()->KeyUp(vk);
  };
  ev.text = [scene, &active](const std::string& utf8) {
    if (scene() && active) TextEntries().Text(*scene(), utf8);
  };
  ev.composition = [scene, &active](const std::string& utf8) {
    if (scene() && active) TextEntries().Compose(*scene(), utf8);
  };
  ev.shortcut = [&view](int32_t vk) {
    const TMenuItem* item = MenuItemOfShortcut(vk);
    if (item) ApplyMenuItem(view, *item);
    return item != nullptr;
  };
  // The game stood still while the menu was open: that time is not game time.
  ev.menu_chosen = [&view](int32_t vk) {
    if (const TMenuItem* item = vk < 0 ? nullptr : MenuItemOfShortcut(vk)) ApplyMenuItem(view, *item);
    view.Reactivate();
  };
  ev.activate = [&view, &active](bool on) {
    active = on;
    if (!view.Scene()) return;
    // Sounds hold while the player is in the background, and only those that played go on.
    if (on) {
      view.Reactivate();
      VideoManager().ResumeAll();
      ResumeAllMedia();
    } else {
      view.Scene()->Deactivate();
      VideoManager().SuspendAll();
      TextEntries().Deactivate();
      SuspendAllMedia();
    }
  };
  return ev;
}

void SaveVariables(const std::string& path, const TFormView& view, TRunResults& r) {
  std::string text = view.Vars() ? DumpVariables(*view.Vars()) : std::string();
  if (platform::WriteWholeHostFile(path, text)) return;
  platform::WriteStderr("miraplayer: cannot write " + path + "\n");
  r.failed = true;
}

TFormViewSetup CommonSetup(const TShellOptions& options, const std::vector<std::string>& args, TTraceSinks trace) {
  TFormViewSetup setup;
  setup.args = args;
  for (const std::string& root : options.cdrom) setup.cdrom.push_back(platform::AbsoluteHostPath(root));
  if (!options.save_dir.empty()) setup.save_dir = platform::AbsoluteHostPath(options.save_dir);
  setup.program_folder = platform::ProgramFolder();
  platform::IniFile ini;
  if (ini.Load(setup.program_folder + "game.ini")) ApplyGameIni(ini, setup.sound);
  if (trace.file || trace.log) {
    setup.trace = [trace](const std::string& line) {
      if (trace.file) trace.file->Write(line);
      if (trace.log) trace.log->Write(line);
    };
  }
  return setup;
}

// The sound output of a run: the WAV file of --audio-out, else the sound card in a window, else
// the null sink. False (said on stderr) when the WAV file cannot be made.
bool OpenSoundOutput(const TShellOptions& options, TSoundOutput& sound, bool windowed) {
  std::string why;
  if (!options.audio_out.empty()) {
    if (sound.OpenWavFile(platform::AbsoluteHostPath(options.audio_out), why)) return true;
    platform::WriteStderr("miraplayer: cannot write " + options.audio_out + " (" + why + ")\n");
    return false;
  }
  if (windowed && sound.OpenDevice(why)) return true;
  if (windowed) platform::WriteStderr("miraplayer: no sound device (" + why + "); the game plays silently\n");
  sound.OpenNull();
  return true;
}

int RunHeadless(const TShellOptions& options, const std::vector<std::string>& args,
                std::vector<TInputEvent> events, TTraceSinks trace, TSession& session) {
  platform::SetHeadlessAnswer(options.answer);
  TFormViewSetup setup = CommonSetup(options, args, trace);
  setup.random_seed = session.replay && session.replay->has_seed ? session.replay->seed : 0;  // the same run every time
  setup.stop_on_frame_error = true;
  if (session.rec) session.rec->Header(setup.random_seed, args);

  // Headless, sounds run into a null sink, or into the WAV file asked for, rendered by the game
  // clock; it outlives the window, whose teardown gives every voice back.
  TSoundOutput sound;
  if (!OpenSoundOutput(options, sound, false)) return kExitError;
  setup.sound_device = sound.Api();
  setup.mixer = sound.Mixer();
  setup.media_thread = !sound.Rendered();

  platform::HeadlessDisplay display;
  platform::FixedStepClock fixed(uint32_t(options.frame_ms));
  TSessionClock clock(session, fixed, false, uint32_t(options.frame_ms));
  std::optional<TReplayChecker> checker;
  if (session.replay) checker.emplace(session.replay->checks);
  const int64_t last = LastFrame(options, session);
  TRunResults results;
  bool game_error = false;
  {
    TFormView view(VrFileManager(), display, clock.Clock());
    view.Create(setup);
    bool active = true;
    platform::WindowEvents routes = GameRoutes(view, active);
    if (session.rec) routes = session.rec->Wrap(routes);
    TInputPlayer input(std::move(events));
    int64_t frame = 1;
    for (; last < 0 || frame <= last; ++frame) {
      if (view.Terminated()) break;
      BeginFrame(frame, session, clock);
      input.Deliver(frame, routes);
      if (!active) continue;  // a player in the background runs no frames
      if (!view.Idle()) break;
      sound.RenderTo(view.GameClock());
      EndFrame(frame, session, view, checker);
    }
    EndSession(frame - 1, session, view);
    if (!options.dump_vars.empty()) SaveVariables(options.dump_vars, view, results);
    if (!options.screenshot.empty() && !SaveScreenshot(options.screenshot, display.Picture())) results.failed = true;
    game_error = view.EndedOnError();
  }
  const bool diverged = checker && checker->Diverged();
  return game_error || results.failed || diverged ? kExitError : 0;
}

#ifdef MIRA_HAVE_SDL
// The popup menu over the game picture, at the pointer, until it closes; the game stands still
// meanwhile, and the time it was open is not game time.
// Returns the Alt key of the chosen item, -1 when none was chosen, kMenuNotShown when there was
// no menu to show.
constexpr int32_t kMenuNotShown = -2;
int32_t ShowPopupMenu(platform::SdlDisplay& display, TFormView& view) {
  TScreenManager* screen = view.Screen();
  if (!screen || !view.Scene()) return kMenuNotShown;
  std::string why;
  TDialogPainter painter(1, 1, why);
  if (!painter.Ok()) {
    platform::WriteStderr("miraplayer: the menu has no font: " + why + "\n");
    return kMenuNotShown;
  }
  std::vector<TMenuEntry> entries;
  for (const TMenuItem& item : PopupMenuItems()) {
    if (item.action == TMenuAction::Divisor && item.tag == 1) entries.push_back({});  // the separator
    entries.push_back({item.caption, MenuItemShortcutText(item), MenuItemChecked(view, item)});
  }
  // The entries' indices among the items, the separator left out.
  std::vector<int32_t> item_of;
  for (size_t i = 0, item = 0; i < entries.size(); ++i) item_of.push_back(entries[i].caption.empty() ? -1 : int32_t(item++));
  const TMiraBase* active = view.Scene()->ActiveScreen();
  TCustomDIBX& scene = *screen->SceneSurface();
  const int32_t w = scene.Width(), h = scene.Height();
  TPopupMenuView menu(std::move(entries), active->MouseX, active->MouseY, w, h, painter);
  platform::WindowEvents routes = menu.Routes();
  TDIBX picture;
  picture.SetSize(w, h, 32);
  auto present = [&](TCustomDIBX& shown) {
    platform::PictureView pv{shown.Lock(0, 0), shown.Pitch(), w, h};
    display.Present(pv, {{0, 0, w, h}});
    shown.Unlock();
  };
  bool closed_window = false;
  while (menu.Open()) {
    if (menu.Changed()) {
      picture.Draw(0, 0, &scene, Rect(0, 0, w, h), false, false, false);
      menu.Draw(painter, picture);
      present(picture);
    }
    if (!display.PumpEvents(routes)) {
      closed_window = true;
      menu.Close();
    }
    if (menu.Open()) display.WaitForEvent(16);
  }
  present(scene);
  TextEntries().AddDirty(Rect(0, 0, w, h));  // the entries lie over the game again at the next frame
  if (closed_window) display.PostQuit();
  if (menu.Chosen() >= 0 && item_of[size_t(menu.Chosen())] >= 0)
    return PopupMenuItems()[size_t(item_of[size_t(menu.Chosen())])].shortcut_vk;
  return -1;
}

int RunWindowed(const TShellOptions& options, const std::vector<std::string>& args,
                std::vector<TInputEvent> events, TTraceSinks trace, TSession& session) {
  platform::SdlDisplay display;
  std::string why;
  if (!display.Init(why)) {
    platform::WriteStderr("miraplayer: no display to open a window on (" + why + "); run it with --headless\n");
    return kExitError;
  }
  display.SetCapture(!options.screenshot.empty());
  display.SetPresentation(options.scale, options.scale_fit);
  TFormViewSetup setup = CommonSetup(options, args, trace);
  setup.random_seed = session.replay && session.replay->has_seed ? session.replay->seed
                                                                 : platform::MillisecondsSinceMidnightUtc();
  setup.desktop = true;
  if (session.rec) session.rec->Header(setup.random_seed, args);
  TSoundOutput sound;
  if (!OpenSoundOutput(options, sound, true)) return kExitError;
  setup.sound_device = sound.Api();
  setup.mixer = sound.Mixer();
  setup.media_thread = !sound.Rendered();
  platform::SystemFrameClock system;
  TSessionClock clock(session, system, true, 16);
  std::optional<TReplayChecker> checker;
  if (session.replay) checker.emplace(session.replay->checks);
  const int64_t last = LastFrame(options, session);
  TRunResults results;
  {
    TFormView view(VrFileManager(), display, clock.Clock());
    view.Create(setup);
    if (options.fullscreen) {
      view.SetFullScreen(true);
      if (view.Screen() && !view.FullScreen())
        platform::WriteStderr("miraplayer: no display mode holds the game screen; it stays in a window\n");
    }
    bool active = true;
    platform::WindowEvents game = GameRoutes(view, active);
    if (session.rec) game = session.rec->Wrap(game);
    game.menu = [&display, &view, &game] {
      VideoManager().SuspendAll();
      SuspendAllMedia();
      const int32_t chosen = ShowPopupMenu(display, view);
      VideoManager().ResumeAll();
      ResumeAllMedia();
      if (chosen != kMenuNotShown) game.menu_chosen(chosen);
    };
    // A replay takes its input from the recording alone; the window only paces and can be closed.
    const platform::WindowEvents replay_window;
    TInputPlayer input(std::move(events));
    int64_t frame = 1;
    while (!view.Terminated() && (last < 0 || frame <= last)) {
      BeginFrame(frame, session, clock);
      if (!display.PumpEvents(session.replay ? replay_window : game)) break;  // the user closed the window
      if (!active && !session.replay) {
        display.WaitForEvent(100);
        continue;
      }
      input.Deliver(frame, game);
      if (active) {
        if (!view.Idle()) break;
        sound.RenderTo(view.GameClock());
        EndFrame(frame, session, view, checker);
      }
      ++frame;
    }
    EndSession(frame - 1, session, view);
    if (!options.dump_vars.empty()) SaveVariables(options.dump_vars, view, results);
    if (!options.screenshot.empty() && !SaveScreenshot(options.screenshot, display.Captured())) results.failed = true;
  }
  // The windowed program ends with 0 however the game ended, as it always has.
  return results.failed ? kExitError : 0;
}
#endif

}  // namespace

int RunPlayer(int argc, char** argv) {
  std::vector<std::string> argv_list(argv + 1, argv + argc);
  TShellOptions options;
  std::string error;
  if (!ParseShellOptions(argv_list, options, error)) return UsageError(error);
  if (options.help) {
    platform::WriteStdout(ShellHelpText());
    return 0;
  }
  if (options.version) {
    platform::WriteStdout(ShellVersionText());
    return 0;
  }
  if (!options.lint.empty()) return RunLint(options.lint);
#ifndef MIRA_HAVE_SDL
  if (!options.headless) return UsageError("this build has no window (SDL2 was not found): run it with --headless");
#endif

  // The input script and a session to replay are checked before anything runs.
  std::vector<TInputEvent> events;
  TSession session;
  if (!options.input.empty()) {
    std::string text;
    if (!platform::ReadWholeHostFile(options.input, text, kMaxInputScript))
      return UsageError("cannot read the input script " + options.input);
    if (!ParseInputScript(text, events, error)) return UsageError(options.input + ": " + error);
  }
  if (!options.replay.empty()) {
    std::string text;
    if (!platform::ReadWholeHostFile(options.replay, text, kMaxInputScript))
      return UsageError("cannot read the recorded session " + options.replay);
    session.replay = std::make_unique<TSessionScript>();
    if (!ParseSessionScript(text, *session.replay, error)) return UsageError(options.replay + ": " + error);
    events = session.replay->events;
    if (options.args.empty()) options.args = session.replay->args;  // the recorded game
  }
  // The game folder names the lock; "/config" stands for itself, so that one settings dialog runs
  // at a time beside any game.
  bool config = !options.args.empty() && IsConfigArgument(options.args[0]);
  std::vector<std::string> args;
  for (const std::string& a : options.args) args.push_back(config ? a : platform::AbsoluteHostPath(a));
  std::string folder = args.empty() ? platform::ProgramFolder() : args[0];
  bool program_file = !args.empty() && !config && platform::FileExists(folder);
  if (program_file) folder = platform::HostParentFolder(folder);  // its folder is the game's

  platform::InstanceLock lock;
  if (!lock.Acquire(InstanceLockName(folder))) return 0;  // another player serves this game: end silently
  if (!args.empty() && !config && !program_file && !platform::IsHostDirectory(folder))
    return UsageError("no game folder or program file " + options.args[0]);
  // Opened only now: a second player must not empty the trace of the one that runs.
  TTraceFile trace;
  if (!options.trace.empty() && !trace.Open(options.trace)) return UsageError("cannot write " + options.trace);
  if (config) return RunConfigDialog(options, std::move(events));
  // Loaded only by the player that holds the lock, for the same reason: one dbglog.txt writer.
  TMiraLog log;
  TTraceSinks sinks;
  if (!options.trace.empty()) sinks.file = &trace;
  if (log.Load(platform::ProgramFolder())) sinks.log = &log;
  // The media library beside the program; without it (or with one of another version) the game
  // runs without sound and video, after saying so once.
  struct TUnloadMedia {
    ~TUnloadMedia() { MediaLibrary().Unload(); }
  } unload_media;
  std::string media_message;
  if (!MediaLibrary().Load(platform::ProgramFolder(), media_message)) {
    std::string line = Cp932ToUtf8(media_message);
    if (size_t at = line.find("\r\n"); at != std::string::npos) line.replace(at, 2, ": ");
    platform::WriteStderr("miraplayer: " + line + "; the game runs without sound\n");
  }
  if (!options.record.empty()) {
    session.rec = std::make_unique<TSessionRecorder>();
    if (!session.rec->Open(options.record)) return UsageError("cannot write " + options.record);
  }
#ifdef MIRA_HAVE_SDL
  if (!options.headless) return RunWindowed(options, args, std::move(events), sinks, session);
#endif
  return RunHeadless(options, args, std::move(events), sinks, session);
}

}  // namespace mira
