// A menu of 200 items, 40 of them in view, whose hovered item moves by one each frame. BM_HoverFrame
// times such a frame (the hover change, the repaint of what it dirtied, the dirty list cleared);
// BM_CopyMenuRect copies the menu's whole rectangle, the least a repaint of the menu would cost.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_dirty.h"
#include "bench_ratio.h"
#include "components/menu.h"
#include "scene/mira_base_list.h"

namespace {

using namespace mira;

constexpr int32_t kWidth = 800, kHeight = 600, kItems = 200, kRows = 40;

struct TBenchMenu {
  TMiraBaseList scene{kWidth, kHeight};
  TMiraMenu* menu = nullptr;
  int32_t step = 0;

  TBenchMenu() {
    menu = scene.New<TMiraMenu>();
    menu->SetParent(scene.ActiveScreen());
    std::string text;
    for (int32_t i = 0; i < kItems; ++i) text += "Item number " + std::to_string(i) + "\r\n";
    menu->SetIntProp(PR_FONTHEIGHT, 12);
    menu->SetIntProp(PR_ROWCOUNT, kRows);
    menu->SetIntProp(PR_COLOR, 0x402010);
    menu->SetIntProp(PR_HOVERCOLOR, 0x806040);
    menu->SetStrProp(PR_TEXT, text);
    menu->SetOpenState(TMiraMenu::kOpen);
    scene.Update(16);
    scene.Draw();
    scene.ClearDirtyRects();
  }
  // Down through the rows in view and back up, so every run repeats the same frames.
  void MoveHover() {
    const int32_t span = 2 * (kRows - 1);
    const int32_t k = step % span;
    menu->SetHover(k < kRows ? k : span - k);
    ++step;
  }
};

TBenchMenu& Menu() {
  static TBenchMenu m;
  return m;
}

void BM_HoverFrame(benchmark::State& state) {
  TBenchMenu& m = Menu();
  for (auto _ : state) {
    m.MoveHover();
    m.scene.Draw();
    m.scene.ClearDirtyRects();
  }
}

void BM_CopyMenuRect(benchmark::State& state) {
  TBenchMenu& m = Menu();
  TDIBX from, to;
  from.SetSize(kWidth, kHeight, 32);
  to.SetSize(kWidth, kHeight, 32);
  const std::vector<TRect> rects = {Intersect(m.menu->GetBoundsRect(), Rect(0, 0, kWidth, kHeight))};
  for (auto _ : state) {
    bench::CopyRects(to, from, rects);
    benchmark::ClobberMemory();
  }
  state.counters["menu_kpixels"] = double(bench::RectBytes(rects)) / 4000.0;
}

BENCHMARK(BM_HoverFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyMenuRect)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  Menu();
  return mira::bench::RunAndReport(argc, argv,
                                   {{"menus/list_hover_frame_vs_memcpy", "BM_HoverFrame", "BM_CopyMenuRect"}});
}
