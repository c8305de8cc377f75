#include "shell/form_view.h"

#include <algorithm>
#include <exception>

#include "cinema/cinema.h"
#include "common/cp932.h"
#include "common/error.h"
#include "components/choice_funcs.h"
#include "components/component_context.h"
#include "components/effect_math.h"
#include "components/effects_register.h"
#include "components/message_history.h"
#include "components/read_marks.h"
#include "components/media_register.h"
#include "components/register.h"
#include "components/rime_collection.h"
#include "components/running_clock.h"
#include "components/text_entry_host.h"
#include "components/wallpaper_func.h"
#include "data/file_manager.h"
#include "expr/param_collection.h"
#include "media/media_library.h"
#include "media/media_managers.h"
#include "media/ogg_manager.h"
#include "media/sound_switch.h"
#include "media/video_manager.h"
#include "media/wmp_manager.h"
#include "expr/param_system.h"
#include "expr/sys_func_man.h"
#include "platform/console.h"
#include "platform/cursor_file.h"
#include "platform/desktop_wallpaper.h"
#include "platform/display.h"
#include "platform/frame_clock.h"
#include "platform/host_file.h"
#include "platform/host_files.h"
#include "platform/host_paths.h"
#include "platform/message_box.h"
#include "platform/program_icon.h"
#include "scene/mira_base_list.h"
#include "scene/scene_sys_funcs.h"
#include "script/call_man.h"
#include "script/game_save.h"
#include "script/save_captions.h"
#include "script/save_location.h"
#include "script/call_values.h"
#include "script/commands.h"
#include "script/message_text.h"
#include "script/project.h"
#include "shell/screen_manager.h"
#include "shell/shell_values.h"
#include "tables/db_manager.h"
#include "tables/db_sys_funcs.h"
#include "text/font_list.h"

namespace mira {

namespace {

constexpr int32_t kDefaultSceneWidth = 640, kDefaultSceneHeight = 480;

// An archive appended to a program file announces itself by the file's last two bytes.
bool EndsWithAppendedArchive(const std::string& path) {
  platform::HostFile f;
  char tail[2] = {};
  return f.OpenHost(path, platform::OpenAccess::Read, false) && f.Size() >= 2 && f.ReadAt(f.Size() - 2, tail, 2) == 2 &&
         tail[0] == 'm' && tail[1] == 'r';
}

}  // namespace

TFormView::TFormView(TVrFileManager& files, platform::Display& display, platform::FrameClock& clock)
    : files_(files), display_(display), clock_(clock) {}

TFormView::~TFormView() {
  terminated_ = true;
  // The status data is kept at program end, for a game that ran.
  if (saver_ && running_) saver_->SaveStatus();
  saver_.reset();
  // The interpreter and the project first, then the system functions and the variables (whose
  // values read the scene), then the scene and the surface it paints into.
  calls_.reset();
  project_.reset();
  if (sys_) {
    UnregisterSceneFuncs(*sys_);
    UnregisterDisplayModeFunc(*sys_);
    UnregisterWallpaperFunc(*sys_);
  }
  SetComponentSysFuncs(nullptr);
  SetMessageTextSource(nullptr);
  SetRunningClock(nullptr);
  sys_.reset();
  vars_.reset();
  tables_.reset();
  scene_.reset();
  // Every sound has given its item back with the scene; the managers and the library go now.
  VideoManager().Clear();
  ClearMedia();
  SetMediaOutput(nullptr);
  MediaLibrary().Final();
  screen_.reset();
  RimeCollection().SetFiles(VrFileManager());  // this window's file manager goes with it
  files_.DiscSettings().on_quit = nullptr;
}

void TFormView::Create(const TFormViewSetup& setup) {
  sound_ = setup.sound;
  stop_on_frame_error_ = setup.stop_on_frame_error;
  display_.SetTitle(title_);
  try {
    AddDataSources(setup);
    vars_ = std::make_unique<TParamCollection>();
    sys_ = std::make_unique<TSysFuncMan>(*vars_);
    sys_->SetFiles(files_);
    sys_->RandSeed() = setup.random_seed;
    Initialise(setup);
  } catch (const std::exception& e) {
    Fail(e.what());
  }
}

bool AddGameDataSources(TVrFileManager& files, const std::vector<std::string>& args) {
  if (args.empty()) return false;  // the install check finds the game beside the program
  const std::string& first = args[0];
  bool program_file = platform::FileExists(first);
  if (program_file) {
    files.SetFolder(platform::HostParentFolder(first));
    try {
      files.AddResourceArchive(first, "DUMMY", "BINTYPE");
    } catch (const EMiraError&) {
      // a program file without that resource
    }
    if (EndsWithAppendedArchive(first)) files.AddArchive(first);
  } else {
    files.SetFolder(platform::HostFolderWithSlash(first));
  }
  for (size_t i = program_file ? 1 : 0; i < args.size(); ++i) {
    std::string archive = platform::HostFolderWithSlash(args[i]) + "game.dat";
    if (platform::FileExists(archive)) files.AddArchive(archive);
  }
  return program_file;
}

void TFormView::AddDataSources(const TFormViewSetup& setup) {
  files_.SetCdRomRoots(setup.cdrom);
  files_.DiscSettings().on_quit = [this] {
    ended_on_error_ = true;
    Terminate();
  };
  if (!AddGameDataSources(files_, setup.args)) return;
  // The window takes the program's own icon, as the game's window always had it.
  platform::CursorImage icon;
  if (platform::ReadProgramIcon(setup.args[0], icon)) display_.SetIcon(icon);
}

void TFormView::Initialise(const TFormViewSetup& setup) {
  // The component families the scene can make, and what they reach of the rest of the player.
  RegisterImageComponents();
  RegisterValueControls();
  RegisterChoiceComponents();
  RegisterMediaComponents();
  RegisterFilmComponents();
  RegisterEffectComponents();
  SetComponentSysFuncs(sys_.get());
  SetMessageTextSource(MakeMessageTextSource(files_));
  SetRunningClock([this] { return game_clock_; });
  RimeCollection().SetFiles(files_);
  RimeCollection().BitCount = 32;
  tables_ = std::make_unique<TDBManager>();
  scene_ = std::make_unique<TMiraBaseList>(kDefaultSceneWidth, kDefaultSceneHeight, 32);
  scene_->OnSoundEnabled = SetMediaEnabled;
  // The frame cache follows the scene's dithering switch ("@CGDither") and its surface rebuilds.
  scene_->OnDitherChanged = [](bool on) { RimeCollection().SetDither(on); };
  scene_->OnRecreateSurfaces = [this] {
    RimeCollection().BitCount = scene_->BitCount();
    RimeCollection().RecreateSurfaces();
  };
  // The cursor the control under the mouse (or "@Cursor") asks for, from the game's files; a
  // file that cannot be read as a cursor leaves the arrow.
  scene_->OnCursorChange = [this](const std::string& file) {
    platform::CursorImage cursor;
    std::string error;
    bool ok = false;
    if (!file.empty()) {
      try {
        TMemoryStream bytes;
        files_.LoadFile(bytes, file);
        ok = platform::DecodeCursorFile(bytes.Memory(), size_t(bytes.GetSize()), cursor, error);
      } catch (const EMiraError&) {
      }
    }
    display_.SetCursor(ok ? &cursor : nullptr);
  };
  // "@SoundON" reaches the sound managers; a new game starts with sound on.
  scene_->OnSoundEnabled = [](bool on) { SetSoundManagersEnabled(on); };
  SetSoundManagersEnabled(scene_->SoundEnabled());
  // "@MouseX"/"@MouseY" written by a script move the pointer itself.
  scene_->OnWarpMouse = [this](int32_t x, int32_t y) { display_.WarpPointer(x, y); };
  project_ = std::make_unique<TProject>(files_, *vars_);
  MakeInterpreter(setup);
  RegisterValues();

  // save.dat: in the game folder, unless the command line or an unwritable folder says otherwise.
  const std::string game_folder = files_.Folder().empty() ? platform::HostFolderWithSlash(setup.program_folder) : files_.Folder();
  const std::string save_folder = ResolveSaveFolder(game_folder, setup.save_dir, [](const std::string& note) {
    platform::WriteStderr("miraplayer: " + note + "\n");
  });
  saver_ = std::make_unique<TGameSaver>(
      save_folder, *project_,
      TGameSaveParts{*scene_, MessageHistory(), *calls_, *vars_, *tables_, ReadList(), RimeCollection()});
  saver_->fail = [this](const std::string& message) { Fail(message); };
  RegisterSaveCaptionFuncs(*sys_, project_->Captions());
  TWallpaperSetup wallpaper;
  wallpaper.folder = PlayerDataFolder(game_folder);
  if (setup.desktop)
    wallpaper.show = [](const std::string& path, int32_t style) {
      return platform::SetDesktopWallpaper(path, style, platform::RunDesktopCommand);
    };
  RegisterWallpaperFunc(*sys_, *scene_, std::move(wallpaper));
  RegisterHistoryValues(*vars_, MessageHistory());

  TProjectStartup startup;
  startup.program_folder = setup.program_folder;
  startup.save_folder = save_folder;
  startup.restore_status = [this](TVrFileCollection& save) {
    try {
      saver_->LoadStatus(save);
    } catch (const EMiraError&) {
      // Damaged status data: the game starts without it rather than not at all.
    }
  };
  startup.set_title = [this](const std::string& t) { SetTitle(t); };
  if (!project_->Create(startup)) {
    // The project showed why, or (a missing or too new project file) said nothing; either way
    // the game never ran.
    ended_on_error_ = true;
    Terminate();
    return;
  }
  RimeCollection().ImageKey = uint32_t(project_->Settings().image_key);
  WipeImageSource().key = RimeCollection().ImageKey;  // mask pictures of transitions are shuffled alike
  MediaLibrary().Init(setup.sound_device, setup.media_thread);
  SetMediaOutput(setup.mixer, sound_.direct_sound, sound_.delay_time, setup.media_thread);
  scene_->SetDither(RimeCollection().Dither());  // as the status data left it
  calls_->StartPage(project_->Settings().start_page);
  if (terminated_) return;
  MakeScreen();
  running_ = true;
}

void TFormView::MakeInterpreter(const TFormViewSetup& setup) {
  TRunHooks hooks;
  hooks.terminate = [this] {
    // The script's own Terminate ends the game normally; every other caller gives up on an error.
    if (!dynamic_cast<TComTerminate*>(calls_ ? calls_->CurrentCommand() : nullptr)) ended_on_error_ = true;
    Terminate();
  };
  hooks.terminated = [this] { return terminated_; };
  hooks.clock = [this] { return game_clock_; };
  hooks.frame_time = [this] { return frame_time_; };
  hooks.trace = setup.trace;
  hooks.show_error = [](const std::string& message) {
    platform::ShowMessageBox("警告", message, platform::MbButtons::Ok, platform::MbIcon::Warning);
  };
  hooks.reset_game = [this] {
    scene_->Reset();
    tables_->ResetTables();
    MessageHistory().Clear();
    MessageHistory().max_count = 0;
  };
  hooks.request_save = [this](int32_t slot, const std::string& page, int32_t index, const std::string& caption) {
    if (saver_) saver_->RequestSave(slot, page, index, caption);
  };
  hooks.request_load = [this](int32_t slot) {
    if (saver_) saver_->RequestLoad(slot);
  };
  calls_ = std::make_unique<TCallMan>(files_, *vars_, *sys_, scene_.get(), std::move(hooks));
}

void TFormView::RegisterValues() {
  RegisterCoreSysValues(*vars_);
  RegisterTextSysValues(*vars_);
  RegisterTextFuncs(*sys_);
  RegisterArrayFuncs(*sys_);
  RegisterMathFuncs(*sys_);
  RegisterDateFuncs(*sys_);
  RegisterVarFuncs(*sys_);
  RegisterFileFuncs(*sys_);
  RegisterSceneSysValues(*vars_, *scene_);
  RegisterSceneFuncs(*sys_, *scene_);
  RegisterChoiceFuncs(*sys_);
  RegisterTableFuncs(*sys_, *tables_);
  RegisterCallValues(*vars_, *calls_);
  TShellValueSources s;
  s.screen_width = [this] { return project_->Settings().screen_width; };
  s.screen_height = [this] { return project_->Settings().screen_height; };
  s.clock = [this] { return game_clock_; };
  s.frame_count = [this] { return frame_count_; };
  s.title = [this] { return title_; };
  s.set_title = [this](const std::string& t) { SetTitle(t); };
  s.full_screen = [this] { return FullScreen(); };
  s.set_full_screen = [this](bool on) { SetFullScreen(on); };
  s.mode_count = [this] { return screen_ ? screen_->ModeCount() : 0; };
  s.mode_index = [this] { return screen_ ? screen_->BestMode : -1; };
  s.set_mode_index = [this](int32_t index) {
    // Only a listed mode (or none) can be chosen: any other index would name no mode at all.
    if (!screen_ || index < -1 || index >= screen_->ModeCount()) return;
    screen_->BestMode = index;
    ApplyDisplayMode();
  };
  RegisterShellValues(*vars_, std::move(s));
  RegisterDisplayModeFunc(*sys_, [this](int32_t index, platform::DisplayMode& out) {
    return screen_ && screen_->ModeAt(index, out);
  });
}

void TFormView::MakeScreen() {
  int32_t w = project_->Settings().screen_width, h = project_->Settings().screen_height;
  if (w <= 0 || h <= 0) return;  // no screen: nothing is stepped, as in the original
  if (!display_.Open(w, h)) throw EMiraError("DirectDrawを初期化できません");
  screen_ = std::make_unique<TScreenManager>(display_, w, h, project_->Settings().full_width,
                                             project_->Settings().full_height);
  scene_->SetSize(w, h);
  scene_->SetPresentationSurface(screen_->SceneSurface());
}

void TFormView::SetTitle(const std::string& title) {
  title_ = title;
  display_.SetTitle(Cp932ToUtf8(title));
}

void TFormView::Terminate() { terminated_ = true; }

void TFormView::Fail(const std::string& message) {
  platform::ShowMessageBox("警告", message, platform::MbButtons::Ok, platform::MbIcon::Warning);
  ended_on_error_ = true;
  Terminate();
}

bool TFormView::Idle() {
  if (terminated_ || !screen_) return false;
  uint32_t now = clock_.FrameStart();
  uint32_t diff = now - last_time_;
  if (diff > kMaxFrameGap) {
    last_time_ = now;
    return true;
  }
  game_clock_ += diff;
  frame_time_ = int32_t(diff);
  last_time_ = now;
  try {
    FrameStep();
  } catch (const std::exception& e) {
    platform::ShowMessageBox("警告", e.what(), platform::MbButtons::Ok, platform::MbIcon::Warning);
    if (stop_on_frame_error_) {
      ended_on_error_ = true;
      Terminate();
    }
  }
  MeasureFrameRate(now);
  UpdateTextInput();
  if (project_->Settings().sleep) {
    int64_t spent = int64_t(clock_.Now() - now);
    clock_.Sleep(uint32_t(std::max<int64_t>(2, target_interval - spent)));
  }
  return true;
}

// The input method is on only while an entry of the game takes text, its window at the caret.
void TFormView::UpdateTextInput() {
  TRect caret{};
  const bool on = scene_ && TextEntries().TextInputWanted(*scene_, caret);
  display_.SetTextInput(on, platform::PixelRect{caret.Left, caret.Top, caret.Right, caret.Bottom});
}

void TFormView::Reactivate() { last_time_ = clock_.Now(); }

bool TFormView::FullScreen() const { return screen_ && screen_->FullScreen(); }

// The scene's surfaces are plain memory and the display keeps the whole picture, so nothing is
// released or rebuilt around the switch.
void TFormView::SetFullScreen(bool on) {
  if (!screen_ || on == screen_->FullScreen()) return;
  if (on && screen_->BestMode < 0) return;
  screen_->SetMode(on ? screen_->BestMode : -1);
}

void TFormView::ApplyDisplayMode() {
  if (!screen_ || !screen_->FullScreen() || screen_->BestMode < 0 || screen_->BestMode == screen_->Mode()) return;
  screen_->SetMode(screen_->BestMode);
}

void TFormView::MeasureFrameRate(uint32_t now) {
  if (now - rate_start_ < kRateWindow) return;
  screen_->FrameRate = int32_t(now - rate_start_) > 0 ? screen_->FrameCount * double(kRateWindow) / (now - rate_start_) : 0;
  rate_start_ = now;
  screen_->FrameCount = 0;
}

void TFormView::FrameStep() {
  if (!running_) return;
  TVrFileManager::FlushWorkFiles();
  MediaLibrary().Update();
  MediaLibrary().DispatchEvents();
  vars_->NextFrame();
  TextEntries().Step(frame_time_);
  scene_->InputStep(frame_time_);
  calls_->RunFrame();
  if (terminated_) return;
  SetEffectTick(target_interval);  // particles move in ticks of the loop's target interval
  scene_->Update(frame_time_);
  ++frame_count_;
  // Requested loads and saves, a load first; after a load three frames go undrawn.
  if (saver_->PerformPending()) draw_skip_ = 3;
  if (terminated_) return;
  if (draw_skip_ > 0) {
    --draw_skip_;
    return;
  }
  divisor_counter_ = (divisor_counter_ + 1) % std::max(frame_divisor, 1);
  if (divisor_counter_ != 0) return;
  scene_->Draw();
  screen_->Present(*scene_);  // which clears both screens' dirty lists
}

}  // namespace mira
