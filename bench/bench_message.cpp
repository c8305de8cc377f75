// The message history and read marks: saving and loading 10,000 history entries and 10,000 read
// marks beside copying the same bytes; and one frame of revealing a 1280 x 720 page (the glyphs
// that change drawn into the screen) beside copying the rectangles that changed.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_ratio.h"
#include "common/cp932.h"
#include "components/message_history.h"
#include "components/read_marks.h"
#include "data/stream.h"
#include "graphics/dibx.h"
#include "text/font_pixel.h"
#include "text/markup_word.h"
#include "text/text_page.h"

namespace {

using namespace mira;

constexpr int kEntries = 10000;

struct Records {
  TMiraNewHistory history;
  TMiraReadList marks;
  Records() {
    for (int i = 0; i < kEntries; ++i) {
      // Pages of 100 commands each, as a long script gives them.
      const std::string page = "scene" + std::to_string(i / 100) + ".msb";
      history.SetPending("mes", page, "", i % 3, 0, 0, i % 100, 600, 140);
      history.Flush("mes");
      marks.SetPending("mes", page, i % 3, i % 100 + i / 100 * 1000);
      marks.Commit("mes", page, i % 100 + i / 100 * 1000, i % 3);
    }
  }
  int64_t Bytes() const {
    TMemoryStream s;
    history.SaveToStream(s);
    marks.SaveToStream(s);
    return s.GetSize();
  }
};

void BM_SaveLoad(benchmark::State& state) {
  Records r;
  for (auto _ : state) {
    TMemoryStream s;
    r.history.SaveToStream(s);
    r.marks.SaveToStream(s);
    s.SetPosition(0);
    TMiraNewHistory h;
    TMiraReadList m;
    h.LoadFromStream(s, 128);
    m.LoadFromStream(s);
    benchmark::DoNotOptimize(h.Count());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * r.Bytes());
}

void BM_CopySaveBytes(benchmark::State& state) {
  const int64_t n = Records().Bytes();
  std::vector<char> from(static_cast<size_t>(n), 1), to(static_cast<size_t>(n));
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), size_t(n));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * n);
}

// A page of message text filling 1280 x 720, revealed a character per 16 ms frame.
struct RevealPage {
  TDIBX screen;
  TTpWord w;
  std::vector<std::unique_ptr<TWdPage>> pages;
  RevealPage() {
    screen.SetSize(1280, 720, 32);
    w.SetWidth(1280);
    w.Height = 720;
    w.FontHeight = 24;
    w.FadeTime = 0;
    w.FontColor = 0xFFFFFF;
    w.Glyphs = &TFontPixelManager::Instance();
    w.Target = &screen;
    std::string text = "<WAIT VALUE=16>";
    for (int i = 0; i < 20; ++i)
      text += Utf8ToCp932("雨はまだ止まない。「今日は帰れそうにないね」と<RUBY VALUE=みなせ>水瀬</RUBY>が言う。<BR>");
    w.SetMarkup(text);
    w.Layout(pages, 0, -1);
    Restart();
  }
  void Restart() {
    pages[0]->Render(true);
    pages[0]->ResetReveal();
    pages[0]->Draw();
    pages[0]->TakeChanged();
  }
  // One frame: the reveal step and the rectangles it changed.
  std::vector<TRect> Frame() {
    if (pages[0]->Reveal(16)) Restart();
    return pages[0]->TakeChanged();
  }
};

int64_t Area(const std::vector<TRect>& rects) {
  int64_t a = 0;
  for (const TRect& r : rects) a += int64_t(r.Width()) * r.Height();
  return a;
}

void BM_FrameReveal(benchmark::State& state) {
  RevealPage p;
  int64_t pixels = 0;
  for (auto _ : state) pixels += Area(p.Frame());
  state.SetBytesProcessed(pixels * 4);
}

// Copying the same rectangles: the least a frame that shows them costs.
void BM_CopyRects(benchmark::State& state) {
  RevealPage p;
  std::vector<std::vector<TRect>> frames;
  for (int i = 0; i < 200; ++i) frames.push_back(p.Frame());
  TDIBX back;
  back.SetSize(1280, 720, 32);
  int64_t pixels = 0;
  size_t k = 0;
  for (auto _ : state) {
    for (const TRect& r : frames[k++ % frames.size()]) {
      for (int32_t y = std::max(r.Top, 0); y < std::min(r.Bottom, 720); ++y) {
        const int32_t x0 = std::max(r.Left, 0), x1 = std::min(r.Right, 1280);
        if (x1 <= x0) continue;
        std::memcpy(back.Lock(x0, y), p.screen.Lock(x0, y), size_t(x1 - x0) * 4);
      }
      pixels += int64_t(r.Width()) * r.Height();
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(pixels * 4);
}

BENCHMARK(BM_SaveLoad);
BENCHMARK(BM_CopySaveBytes);
BENCHMARK(BM_FrameReveal);
BENCHMARK(BM_CopyRects);

}  // namespace

int main(int argc, char** argv) {
  return mira::bench::RunAndReport(argc, argv,
                                   {{"message/save_load_10k_vs_memcpy", "BM_SaveLoad", "BM_CopySaveBytes"},
                                    {"message/frame_reveal_vs_memcpy", "BM_FrameReveal", "BM_CopyRects"}});
}
