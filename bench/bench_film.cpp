// One SetFrame of a film of 30 tracks (moving, fading, zooming pictures and boxes) in a 640 x 480
// scene, held against copying that screen with memcpy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench_ratio.h"
#include "cinema/film_manager.h"
#include "components/register.h"
#include "components/rime_collection.h"
#include "data/file_manager.h"
#include "images/rime_encoder.h"
#include "scene/mira_base.h"
#include "scene/mira_base_list.h"
#include "support/temp_dir.h"

namespace {

using namespace mira;

// kLength is the frame count of every track; BM_SetFrame cycles through frames 0 to 599.
constexpr int32_t kW = 640, kH = 480, kTracks = 30, kLength = 600;

std::string Picture() {
  test::RimeFileSpec f;
  for (uint32_t k = 0; k < 3; ++k) {
    std::vector<uint32_t> px(32 * 32);
    // Each of the 3 frames gets a hash-scattered pattern, with k shifting every value so frames
    // differ.
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint32_t(i) * 2654435761u + k;
    test::RimeLayerSpec l;
    l.data = test::Rows24(px, 32, 32);
    test::RimeFrameSpec fr;
    fr.width = fr.height = 32;
    fr.delay = 50;
    fr.layers = {l};
    f.frames.push_back(fr);
  }
  return test::EncodeRime(f);
}

struct TFilmScene {
  test::TempDir dir;
  TVrFileManager files;
  std::unique_ptr<TMiraBaseList> scene;
  TFilmManager film;
  int32_t frame = 0;

  TFilmScene() {
    RegisterImageComponents();
    files.SetFolder(dir.Path() + "/");
    // The shared RimeCollection reads from this folder until the destructor resets it.
    RimeCollection().SetFiles(files);
    dir.Write("pic.rim", Picture());
    scene = std::make_unique<TMiraBaseList>(kW, kH);
    TFilmFile f;
    f.header.width = kW, f.header.height = kH;
    for (int32_t i = 0; i < kTracks; ++i) {
      TFilmTrackRecord t;
      // Odd tracks are boxes and even ones pictures, 15 of each.
      t.kind = i % 2 ? FT_BOX : FT_IMAGE;
      t.length = kLength;
      // Positions are multiples of i wrapped to the screen size, e.g. track 3 moves from (111,
      // 159) to (273, 87).
      t.pos_start = {(i * 37) % kW, (i * 53) % kH};
      t.pos_end = {(i * 91) % kW, (i * 29) % kH};
      // The easing values, each 0 to 2, differ between the two axes of a track.
      t.ease_x = uint8_t(i % 3), t.ease_y = uint8_t((i + 1) % 3);
      t.alpha_start = 255, t.alpha_end = 64;
      t.size_start = {40, 30}, t.size_end = {20, 60};
      t.fill_start = 0x102030, t.fill_end = 0xC0A080;
      t.zoom_x_start = t.zoom_y_start = 1, t.zoom_x_end = t.zoom_y_end = 1.5;
      t.file = "pic.rim";
      f.tracks.push_back(t);
    }
    film.SetTargetScene(scene.get());
    film.Load(std::move(f), "film.mmt");
    // Load, Start and SetFrame(0) run once here, and the dirty rectangles they leave are cleared
    // so timing starts with none.
    film.Start();
    film.SetFrame(0);
    scene->ClearDirtyRects();
  }
  ~TFilmScene() {
    // The film is cleared before the scene it targets is destroyed.
    film.Clear();
    scene.reset();
    RimeCollection().Clear();
    RimeCollection().SetFiles(VrFileManager());
  }
};

TFilmScene& Film() {
  static TFilmScene s;
  return s;
}

void BM_SetFrame(benchmark::State& state) {
  TFilmScene& s = Film();
  for (auto _ : state) {
    // Wraps at kLength, so frame 599 is followed by frame 0.
    s.frame = (s.frame + 1) % kLength;
    s.film.SetFrame(s.frame);
    // Clearing dirty rectangles stays out of the timing; only SetFrame is measured.
    state.PauseTiming();
    s.scene->ClearDirtyRects();
    state.ResumeTiming();
  }
}

void BM_CopyScreen(benchmark::State& state) {
  std::vector<uint32_t> from(size_t(kW) * kH, 0x123456), to(size_t(kW) * kH);
  for (auto _ : state) {
    // Copies the full screen, 1,228,800 bytes.
    std::memcpy(to.data(), from.data(), to.size() * 4);
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_SetFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Builds the scene before timing begins.
  Film();
  return mira::bench::RunAndReport(argc, argv, {{"film/setframe_vs_memcpy", "BM_SetFrame", "BM_CopyScreen"}});
}
