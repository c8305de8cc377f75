// The player's frame loop on the demo's title scene (its busiest: background, picture, captions
// and menu), headless. BM_DemoFrame steps frames as the game runs them, BM_DemoFrameRedrawn with
// the whole screen redrawn and presented every frame; both report the share of the screen
// manager's Present in the frame time. BM_CopyScreen is a memcpy of the picture a frame presents,
// the reference the frame is held against. BM_StartToFirstFrame runs the real program for one
// frame: process start to the first presented frame (and the exit after it).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <cstring>
#include <vector>

#include "bench_ratio.h"
#include "data/file_manager.h"
#include "platform/display.h"
#include "platform/frame_clock.h"
#include "scene/mira_base.h"
#include "scene/mira_base_list.h"
#include "shell/form_view.h"

extern char** environ;

namespace {

using namespace mira;
// Seconds on the monotonic clock (<chrono> does not build with the CP932 execution charset).
double Now() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The headless display, with the time spent presenting counted.
class TTimedDisplay final : public platform::Display {
 public:
  bool Open(int32_t w, int32_t h) override { return inner.Open(w, h); }
  void SetTitle(const std::string& t) override { inner.SetTitle(t); }
  void Present(const platform::PictureView& p, const std::vector<platform::PixelRect>& rects) override {
    double start = Now();
    inner.Present(p, rects);
    in_present += Now() - start;
  }
  std::vector<platform::DisplayMode> Modes() override { return inner.Modes(); }
  int32_t DesktopBitCount() override { return inner.DesktopBitCount(); }
  bool SetFullScreen(bool on) override { return inner.SetFullScreen(on); }

  platform::HeadlessDisplay inner;
  double in_present = 0;  // seconds
};

// The demo, started and stepped past its first frames so that the title stands.
struct TDemo {
  TVrFileManager files;
  TTimedDisplay display;
  platform::FixedStepClock clock{16};
  TFormView view{files, display, clock};

  bool Start() {
    TFormViewSetup setup;
    setup.args = {MIRA_DEMO_GAME};
    setup.program_folder = std::string(MIRA_DEMO_GAME) + "/";
    view.Create(setup);
    for (int i = 0; i < 10 && !view.Terminated(); ++i) view.Idle();
    return !view.Terminated() && view.Scene();
  }
};

void RunFrames(benchmark::State& state, bool redraw) {
  TDemo demo;
  if (!demo.Start()) {
    state.SkipWithError("the demo did not start (is it built?)");
    return;
  }
  TMiraBaseList& scene = *demo.view.Scene();
  demo.display.in_present = 0;
  double in_frames = 0;
  for (auto _ : state) {
    if (redraw) scene.ActiveScreen()->AddFullDirtyRect();
    double start = Now();
    // The frame step alone: the idle handler around it only reads the clock (and may sleep).
    demo.view.FrameStep();
    in_frames += Now() - start;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["present_share"] = in_frames > 0 ? demo.display.in_present / in_frames : 0;
}

void BM_DemoFrame(benchmark::State& state) { RunFrames(state, false); }
void BM_DemoFrameRedrawn(benchmark::State& state) { RunFrames(state, true); }

// What a redrawn frame presents: the whole 640 x 480 picture, copied once.
void BM_CopyScreen(benchmark::State& state) {
  std::vector<uint32_t> from(640 * 480, 0x402010), to(640 * 480);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * 4);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

// The program started for one headless frame of the demo, to its exit.
void BM_StartToFirstFrame(benchmark::State& state) {
  const char* argv[] = {MIRAPLAYER_PATH, "--headless", "--frames", "1", MIRA_DEMO_GAME, nullptr};
  for (auto _ : state) {
    pid_t pid = 0;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      state.SkipWithError("cannot start miraplayer");
      return;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("miraplayer did not run the demo");
      return;
    }
  }
}

}  // namespace

BENCHMARK(BM_DemoFrame);
BENCHMARK(BM_DemoFrameRedrawn);
BENCHMARK(BM_CopyScreen);
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv) {
  return mira::bench::RunAndReport(argc, argv,
                                   {{"shell/redrawn_frame_vs_memcpy", "BM_DemoFrameRedrawn", "BM_CopyScreen"}});
}
