// The main window's work without the window: creating the game (data sources, variable store,
// system functions, scene, project, interpreter, screen), the idle handler that measures frame
// times, and the frame step (input, script, update, drawing, presentation). A windowed or a
// headless run drives it through the same calls with its own display and clock.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/game_ini.h"

struct MiraMixerApi;

namespace mira {
namespace platform {
class AudioMixer;
}

class TCallMan;
class TGameSaver;
class TDBManager;
class TMiraBaseList;
class TParamCollection;
class TProject;
class TScreenManager;
class TSysFuncMan;
class TVrFileManager;

namespace platform {
class Display;
class FrameClock;
}  // namespace platform

struct TFormViewSetup {
  std::vector<std::string> args;    // host paths: the game folder (or a program file), more folders
  std::vector<std::string> cdrom;   // roots standing in for CD-ROM drives
  std::string save_dir;             // host folder of save.dat; "" decides by the game folder
  std::string program_folder;       // where install.dat may lie
  TSoundSettings sound;
  uint32_t random_seed = 0;
  std::function<void(const std::string&)> trace;  // trace lines (CP932); empty: none
  // A headless run ends on an exception escaping a frame; a window shows it and goes on.
  bool stop_on_frame_error = false;
  // The run has a desktop of its own that scripts may change (SetWallPaper); a headless run
  // never touches the user's desktop.
  bool desktop = false;
  // The process's mixer, handed to the media library; nullptr: the library opens its own.
  const MiraMixerApi* sound_device = nullptr;
  // The same mixer, for the player's own engines (MIDI).
  platform::AudioMixer* mixer = nullptr;
  // The library refills its streams on its own thread; off, the frame loop does it once a frame
  // (a mix rendered by the game clock must not depend on how fast a thread runs).
  bool media_thread = true;
};

// The game folder and the archives: a program file given first brings the archive in its
// resources and the one appended to it; every folder given may hold a game.dat. True when the
// first argument is a program file.
bool AddGameDataSources(TVrFileManager& files, const std::vector<std::string>& args);

class TFormView {
 public:
  static constexpr uint32_t kMaxFrameGap = 3000;  // a longer pause is not game time
  static constexpr uint32_t kRateWindow = 2000;

  TFormView(TVrFileManager& files, platform::Display& display, platform::FrameClock& clock);
  ~TFormView();  // frees the game in its shutdown order
  TFormView(const TFormView&) = delete;
  TFormView& operator=(const TFormView&) = delete;

  // Creation; any failure is shown in a message box and leaves the view terminated.
  void Create(const TFormViewSetup& setup);
  // One invocation of the idle handler: false when there is nothing to run any more.
  bool Idle();
  void FrameStep();
  // The application comes back from the background: the time away is not game time.
  void Reactivate();
  // Full screen needs a chosen mode (BestMode >= 0); a display that refuses stays windowed.
  void SetFullScreen(bool on);
  bool FullScreen() const;
  // After @DisplayModeIndex changed: in full screen, takes the newly chosen mode.
  void ApplyDisplayMode();

  bool Terminated() const { return terminated_; }
  // True when the game ended because something failed (not by its own Terminate).
  bool EndedOnError() const { return ended_on_error_; }
  TMiraBaseList* Scene() const { return scene_.get(); }
  TParamCollection* Vars() const { return vars_.get(); }
  TScreenManager* Screen() const { return screen_.get(); }
  const TSoundSettings& Sound() const { return sound_; }
  uint32_t GameClock() const { return game_clock_; }
  int32_t FrameTime() const { return frame_time_; }
  int32_t FrameCount() const { return frame_count_; }

  int32_t target_interval = 16;  // ms between frames when the project asks for sleeping
  int32_t frame_divisor = 1;     // draw every n-th frame

 private:
  void AddDataSources(const TFormViewSetup& setup);
  void Initialise(const TFormViewSetup& setup);
  void MakeInterpreter(const TFormViewSetup& setup);
  void MakeScreen();
  void RegisterValues();
  void Terminate();
  void Fail(const std::string& message);
  void SetTitle(const std::string& title);
  void MeasureFrameRate(uint32_t now);
  void UpdateTextInput();

  TVrFileManager& files_;
  platform::Display& display_;
  platform::FrameClock& clock_;
  TSoundSettings sound_;
  bool stop_on_frame_error_ = false;

  std::unique_ptr<TParamCollection> vars_;
  std::unique_ptr<TSysFuncMan> sys_;
  std::unique_ptr<TDBManager> tables_;
  std::unique_ptr<TMiraBaseList> scene_;
  std::unique_ptr<TProject> project_;
  std::unique_ptr<TCallMan> calls_;
  std::unique_ptr<TGameSaver> saver_;
  std::unique_ptr<TScreenManager> screen_;
  std::string title_ = "MiraPlayer";

  bool terminated_ = false;
  bool ended_on_error_ = false;
  bool running_ = false;  // the project loaded and its start page started
  uint32_t last_time_ = 0;
  uint32_t game_clock_ = 0;
  int32_t frame_time_ = 0;
  int32_t frame_count_ = 0;
  int32_t draw_skip_ = 0;
  int32_t divisor_counter_ = 0;
  uint32_t rate_start_ = 0;
};

}  // namespace mira
