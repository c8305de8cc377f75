// A scene of 500 controls, 50 of them moving each frame. BM_Frame times the whole frame step
// (moving the 50, input, update, dirty-rectangle draw; its time is microseconds per frame); BM_DrawDirty times the drawing alone and BM_CopyDirty a
// memcpy of the same dirty rectangles, so that repainting can be held against copying the pixels
// it changes.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_dirty.h"
#include "bench_ratio.h"
#include "scene/mira_base_list.h"

namespace {

using namespace mira;

constexpr int32_t kWidth = 800, kHeight = 600, kControls = 500, kMoving = 50, kFrames = 64;

class TBenchBox : public TMiraControl {
 public:
  using TMiraControl::TMiraControl;
  uint8_t GetCompoType() const override { return LT_BOX; }
  void Draw() override {
    if (TCustomDIBX* s = GetSurface()) s->FillRect(GetBoundsRect(), uint32_t(Color()));
    TMiraControl::Draw();
  }
};

struct TBenchScene {
  TMiraBaseList scene{kWidth, kHeight};
  std::vector<TBenchBox*> boxes;
  uint32_t seed = 2024;
  int32_t frame = 0;

  uint32_t Next(uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  }
  TBenchScene() {
    for (int32_t i = 0; i < kControls; ++i) {
      TBenchBox* b = scene.New<TBenchBox>();
      b->SetParent(scene.ActiveScreen());
      b->SetBounds(int32_t(Next(kWidth - 32)), int32_t(Next(kHeight - 32)), 8 + int32_t(Next(40)),
                   8 + int32_t(Next(40)));
      b->SetIntProp(PR_COLOR, int32_t(Next(0x1000000)));
      b->SetIntProp(PR_PRIORITY, int32_t(Next(10)));
      boxes.push_back(b);
    }
    Settle();
  }
  // The same 50 controls move each frame, back and forth, so every run repeats the same frames.
  void Move() {
    const int32_t dx = (frame / 8) % 2 == 0 ? 3 : -3;
    for (int32_t i = 0; i < kMoving; ++i) {
      TBenchBox* b = boxes[size_t(i * (kControls / kMoving))];
      b->SetIntProp(PR_LEFT, b->Left() + dx);
      b->SetIntProp(PR_TOP, b->Top() + (i % 2 ? dx : -dx));
    }
    frame = (frame + 1) % kFrames;
  }
  void Settle() {
    scene.Draw();
    scene.ClearDirtyRects();
  }
};

TBenchScene& Scene() {
  static TBenchScene s;
  return s;
}

int64_t DirtyBytes(const TMiraBase& screen) { return bench::RectBytes(screen.DirtyRects.Rects()); }

void BM_Frame(benchmark::State& state) {
  TBenchScene& s = Scene();
  for (auto _ : state) {
    s.Move();
    s.scene.InputStep(16);
    s.scene.Update(16);
    s.scene.Draw();
    s.scene.ClearDirtyRects();
  }
  // The Time column is the frame time in microseconds.
}

// Drawing alone: moving the controls (which collects the dirty rectangles) is left out.
void BM_DrawDirty(benchmark::State& state) {
  TBenchScene& s = Scene();
  int64_t bytes = 0, rects = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.Move();
    bytes += DirtyBytes(*s.scene.ActiveScreen());
    rects += s.scene.ActiveScreen()->DirtyRects.Count();
    state.ResumeTiming();
    s.scene.Draw();
    state.PauseTiming();
    s.scene.ClearDirtyRects();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(bytes);
  state.counters["rects_per_frame"] = double(rects) / double(state.iterations());
  state.counters["kpixels_per_frame"] = double(bytes) / 4000.0 / double(state.iterations());
}

// The same dirty rectangles, copied row by row from one surface to another.
void BM_CopyDirty(benchmark::State& state) {
  TBenchScene& s = Scene();
  TDIBX from, to;
  from.SetSize(kWidth, kHeight, 32);
  to.SetSize(kWidth, kHeight, 32);
  int64_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.Move();
    const std::vector<TRect> rects = s.scene.ActiveScreen()->DirtyRects.Rects();
    s.scene.ClearDirtyRects();
    bytes += bench::RectBytes(rects);
    state.ResumeTiming();
    bench::CopyRects(to, from, rects);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(bytes);
}

BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawDirty)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyDirty)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  Scene();
  return mira::bench::RunAndReport(argc, argv,
                                   {{"scene/draw_vs_memcpy", "BM_DrawDirty", "BM_CopyDirty"}});
}
