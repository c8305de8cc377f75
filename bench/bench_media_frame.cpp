// The frame loop with 32 streaming sounds against the same game without them: a 640 x 480 scene
// redrawn every frame, headless, the media library loaded by name with its refill thread on and
// the mix pulled by the null sink at wall-clock pace. Decoding and mixing run on their own
// threads, so the frame itself should barely notice the sounds. Frames are compared by the main
// thread's CPU time (the benchmark's default): on a shared machine the wall-clock time printed
// beside it also counts waiting for a core that the other threads hold.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "data/file_manager.h"
#include "game_builder.h"
#include "media/media_library.h"
#include "media/ogg_manager.h"
#include "media/sound_output.h"
#include "medialib/sound_files.h"
#include "platform/display.h"
#include "platform/frame_clock.h"
#include "scene/mira_base.h"
#include "scene/mira_base_list.h"
#include "shell/form_view.h"
#include "support/temp_dir.h"

namespace {

using namespace mira;

constexpr int kStreams = 32;

// A game whose start page makes 32 looping sounds of one long Ogg file (long enough to be streamed
// through the library's ring, not held whole) and a box covering the screen.
std::string BuildGame(const test::TempDir& dir) {
  const std::string music = test::MakeOgg(test::Tone(10 * 44100, 2, 44100, 330), 2, 44100);
  dir.Write("src/mira.mpt", "title \"bench\"\nscreen 640, 480\nstart \"start.msb\"\n");
  std::string page;
  for (int i = 0; i < kStreams; ++i)
    page += "Sound name=\"s" + std::to_string(i) + "\", source=\"music.ogg\", volume=500, repeat=true\n";
  page += "BoxNew name=\"bg\", width=640, height=480, color=$203040\n";
  page += "Label loop\nWait duration=1\nJump \"start.msb\", label=loop\n";
  dir.Write("src/start.mst", page);
  dir.Write("assets/music.ogg", music);
  build::TGameBuild b;
  b.source_dir = dir / "src";
  b.asset_dirs = {dir / "assets"};
  b.out_dir = dir / "loose";
  b.archive = dir / "game/game.dat";  // installed as a game is: the archive and install.dat
  std::ostringstream log;
  build::BuildGame(b, log);
  return dir / "game";
}

// The game runs once for both measurements (the process has one file manager): first with its
// sounds, then with them deleted.
struct TRunningGame {
  test::TempDir dir;
  TSoundOutput sound;  // outlives the game, whose sounds play into it
  platform::HeadlessDisplay display;
  platform::FixedStepClock clock{16};
  std::unique_ptr<TFormView> view;
  bool started = false;

  bool Start() {
    std::string message;
    if (!MediaLibrary().Load(MIRA_LIBRARY_DIR, message)) return false;
    sound.OpenNull();
    view = std::make_unique<TFormView>(VrFileManager(), display, clock);
    TFormViewSetup setup;
    setup.args = {BuildGame(dir)};
    setup.program_folder = setup.args[0] + "/";
    setup.sound_device = sound.Api();
    setup.media_thread = true;
    view->Create(setup);
    for (int i = 0; i < 10 && !view->Terminated(); ++i) view->Idle();
    return started = !view->Terminated() && view->Scene();
  }
  ~TRunningGame() { view.reset(); }
};

TRunningGame& Game() {
  static TRunningGame* game = nullptr;
  if (!game) {
    game = new TRunningGame;
    game->Start();
    // Registered once the game has made the process-wide objects it uses, so it goes before they do.
    std::atexit([] { delete game; });
  }
  return *game;
}

void RunFrames(benchmark::State& state, int sounds) {
  TRunningGame& game = Game();
  if (!game.started) {
    state.SkipWithError("the game did not start (is libmira.so built?)");
    return;
  }
  TMiraBaseList& scene = *game.view->Scene();
  if (sounds == 0) {
    for (int i = 0; i < kStreams; ++i)
      if (TMiraObject* o = scene.FindObject("s" + std::to_string(i))) scene.MarkForDeletion(o);
    game.view->FrameStep();
  }
  if (OggManager().Count() != sounds) {
    state.SkipWithError("the sounds are not as the measurement needs (run the one with sounds first)");
    return;
  }
  for (auto _ : state) {
    scene.ActiveScreen()->AddFullDirtyRect();
    game.view->FrameStep();
  }
  state.SetItemsProcessed(state.iterations());
}
void BM_FrameWith32Streams(benchmark::State& state) { RunFrames(state, kStreams); }
void BM_FrameWithoutStreams(benchmark::State& state) { RunFrames(state, 0); }

// Long enough for several refill passes (every 50 ms) to fall inside the timing.
BENCHMARK(BM_FrameWith32Streams)->MinTime(2.0);
BENCHMARK(BM_FrameWithoutStreams)->MinTime(2.0);

}  // namespace
