// Decoding a 1280x720 layered image stored zlib-compressed and with JPEG colour data, beside
// libpng and libjpeg-turbo decoding the same picture as a PNG and a JPEG in the same run.
// Drawing 50 animated, partly transparent image sets through the scene each frame (update and
// dirty-rectangle draw; the Time column is microseconds per frame), beside a memcpy of the same
// dirty rectangles.
#include <benchmark/benchmark.h>
#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "bench_dirty.h"
#include "bench_ratio.h"
#include "components/custom_images.h"
#include "components/register.h"
#include "components/rime_collection.h"
#include "data/file_manager.h"
#include "graphics/rime_image.h"
#include "images/rime_encoder.h"
#include "scene/mira_base_list.h"
#include "support/temp_dir.h"

namespace {

using namespace mira;

// Size of the decoded picture; every decode benchmark counts kW * kH = 921,600 pixels an
// iteration.
constexpr int32_t kW = 1280, kH = 720;

struct Fixture {
  std::vector<uint8_t> rgb;  // the picture as R, G, B
  std::string rime_zlib, rime_jpeg, png, jpeg;

  Fixture() {
    // A smooth picture with some detail, like a game background.
    std::vector<uint32_t> px(size_t(kW) * kH);
    rgb.resize(px.size() * 3);
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) {
        // r runs about 28 to 228 along x, g from 0 at the top to 254 at the bottom, and b 64 to
        // 127 in a pattern from x ^ y; e.g. y = 360 gives g = 91,800 / 720 = 127.
        uint32_t r = uint32_t(128 + 100 * std::sin(x * 0.01)), g = uint32_t(y * 255 / kH),
                 b = uint32_t((x ^ y) & 63) + 64;
        // The same colour packed into one word for the layer rows and written byte by byte for the
        // reference encoders.
        px[size_t(y) * kW + x] = r << 16 | g << 8 | b;
        uint8_t* p = &rgb[(size_t(y) * kW + x) * 3];
        p[0] = uint8_t(r), p[1] = uint8_t(g), p[2] = uint8_t(b);
      }
    std::string rows = test::Rows24(px, kW, kH);

    test::RimeFileSpec f;
    f.compression = 0;
    test::RimeLayerSpec l;
    // First file: the rows zlib-compressed as the layer data.
    l.data = test::Zlib(rows);
    test::RimeFrameSpec fr;
    fr.width = kW;
    fr.height = kH;
    fr.layers = {l};
    f.frames = {fr};
    rime_zlib = test::EncodeRime(f);

    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Quality 90 with 4:2:0 chroma subsampling; the same JPEG bytes serve as the reference and, as
    // layer data, inside rime_jpeg, so both decode identical streams.
    tjCompress2(tj, rgb.data(), kW, kW * 3, kH, TJPF_RGB, &out, &size, TJSAMP_420, 90, 0);
    jpeg.assign(reinterpret_cast<char*>(out), size);
    tjFree(out);
    tjDestroy(tj);
    f.compression = 2;
    f.frames[0].layers[0].data = jpeg;
    rime_jpeg = test::EncodeRime(f);

    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = kW;
    img.height = kH;
    img.format = PNG_FORMAT_RGB;
    png_alloc_size_t png_size = 0;
    // libpng's simplified API: a first call with no buffer only reports the size, the second
    // writes into a buffer that large, and the resize trims to the final length.
    png_image_write_to_memory(&img, nullptr, &png_size, 0, rgb.data(), 0, nullptr);
    png.resize(png_size);
    png_image_write_to_memory(&img, png.data(), &png_size, 0, rgb.data(), 0, nullptr);
    png.resize(png_size);
  }
};

Fixture& F() {
  static Fixture f;
  return f;
}

void DecodeRime(benchmark::State& state, const std::string& file) {
  TMemoryStream s;
  // The file is written to the stream once; each iteration rewinds it and decodes into a new frame
  // list.
  s.Write(file.data(), int64_t(file.size()));
  for (auto _ : state) {
    s.SetPosition(0);
    TRimeFrameList list;
    list.LoadFromStream(s, false);
    // Reading row 0 of frame 0 keeps the decode from being discarded.
    benchmark::DoNotOptimize(list.Frame(0).picture.Row(0));
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}

void BM_RimeZlib(benchmark::State& state) { DecodeRime(state, F().rime_zlib); }
void BM_RimeJpeg(benchmark::State& state) { DecodeRime(state, F().rime_jpeg); }

void BM_LibPng(benchmark::State& state) {
  std::vector<uint8_t> out(size_t(kW) * kH * 3);
  for (auto _ : state) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    // Header parsing is inside the loop too, so each iteration is a whole decode from memory.
    png_image_begin_read_from_memory(&img, F().png.data(), F().png.size());
    // Both references decode to BGR, three bytes a pixel, into one buffer reused across
    // iterations.
    img.format = PNG_FORMAT_BGR;
    png_image_finish_read(&img, nullptr, out.data(), 0, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}

void BM_TurboJpeg(benchmark::State& state) {
  std::vector<uint8_t> out(size_t(kW) * kH * 3);
  // The decompressor handle is made once, outside the timing.
  tjhandle tj = tjInitDecompress();
  for (auto _ : state) {
    tjDecompress2(tj, reinterpret_cast<const unsigned char*>(F().jpeg.data()), F().jpeg.size(), out.data(), kW,
                  kW * 3, kH, TJPF_BGR, 0);
    benchmark::DoNotOptimize(out.data());
  }
  tjDestroy(tj);
  state.SetItemsProcessed(state.iterations() * kW * kH);
}

// ---- drawing image components ------------------------------------------------------------

constexpr int32_t kSceneW = 640, kSceneH = 480, kImages = 50, kCellW = 64, kCellH = 48, kCells = 4;
constexpr int32_t kFrameMs = 16;

// Four cells of 16 ms each, so that every image shows a new cell every frame; the mask runs
// from clear to solid across each cell, so most pixels blend.
std::string AnimatedRime(uint32_t seed) {
  test::RimeFileSpec f;
  f.compression = 1;
  std::vector<uint8_t> mask;
  for (int32_t y = 0; y < kCellH; ++y)
    for (int32_t x = 0; x < kCellW; ++x) mask.push_back(uint8_t(std::min(255, (x + y) * 255 / (kCellW + kCellH - 40))));
  for (int32_t c = 0; c < kCells; ++c) {
    std::vector<uint32_t> px;
    // A hashed colour that differs per picture (seed) and per cell (c); the shift leaves 24
    // significant bits.
    for (int32_t i = 0; i < kCellW * kCellH; ++i) px.push_back((uint32_t(i) * 2654435761u + seed * 977u + uint32_t(c) * 31u) >> 8);
    test::RimeLayerSpec l;
    l.data = test::Rows24(px, kCellW, kCellH);
    l.alpha = 1;
    l.mask = test::Rows8(mask, kCellW, kCellH);
    test::RimeFrameSpec fr;
    fr.width = kCellW;
    fr.height = kCellH;
    fr.delay = kFrameMs;
    fr.layers = {l};
    f.frames.push_back(fr);
  }
  return test::EncodeRime(f);
}

struct TImageScene {
  test::TempDir dir;
  TVrFileManager files;
  std::unique_ptr<TMiraBaseList> scene;

  TImageScene() {
    RegisterImageComponents();
    files.SetFolder(dir.Path() + "/");
    RimeCollection().SetFiles(files);
    scene = std::make_unique<TMiraBaseList>(kSceneW, kSceneH);
    scene->ActiveScreen()->SetIntProp(PR_COLOR, 0x402010);
    // A fixed seed places the images the same way on every run.
    uint32_t r = 2024;
    auto next = [&](uint32_t n) {
      r = r * 1103515245u + 12345u;
      // (r >> 8) % n lies in 0 to n - 1, so with n = 576 and 432 every 64 x 48 image stays wholly
      // inside 640 x 480.
      return int32_t((r >> 8) % n);
    };
    // Five pictures shared by ten images each, as a game shows the same sprite many times.
    for (int32_t k = 0; k < 5; ++k) dir.Write("a" + std::to_string(k) + ".rim", AnimatedRime(uint32_t(k)));
    for (int32_t i = 0; i < kImages; ++i) {
      TMiraImages* img = scene->New<TMiraImages>();
      img->SetParent(scene->ActiveScreen());
      img->SetFlagProp(PR_REPEAT, true);
      // i % 5 picks the picture, so each of the five files backs ten images.
      img->SetStrProp(PR_SOURCE, "a" + std::to_string(i % 5) + ".rim");
      img->SetIntProp(PR_LEFT, next(kSceneW - kCellW));
      img->SetIntProp(PR_TOP, next(kSceneH - kCellH));
      img->SetIntProp(PR_ALPHA, i % 2 ? 255 : 180);  // the mask alone, and the mask at a strength
      img->SetFlagProp(PR_VISIBLE, true);
    }
    // One full draw, then the dirty list is cleared, so timed frames count only what changes.
    scene->Draw();
    scene->ClearDirtyRects();
  }
  ~TImageScene() {
    // The scene is destroyed before the shared collection is emptied and pointed back at
    // VrFileManager().
    scene.reset();
    RimeCollection().Clear();
    RimeCollection().SetFiles(VrFileManager());
  }
};

TImageScene& Images() {
  // Built on first use; both drawing benchmarks call it before their loops, so setup is untimed
  // and they advance the same scene.
  static TImageScene s;
  return s;
}

// Bytes the screen's dirty rectangles cover at 4 bytes a pixel.
int64_t DirtyBytes(const TMiraBase& screen) { return bench::RectBytes(screen.DirtyRects.Rects()); }

void BM_ImageFrame(benchmark::State& state) {
  TMiraBaseList& scene = *Images().scene;
  int64_t bytes = 0;
  for (auto _ : state) {
    scene.Update(kFrameMs);
    // Measured after Update and before Draw, while the list holds what this frame must repaint.
    bytes += DirtyBytes(*scene.ActiveScreen());
    scene.Draw();
    scene.ClearDirtyRects();
  }
  state.SetBytesProcessed(bytes);
  // bytes / 4 is pixels and a further / 1000 thousands of them, per frame; e.g. 400,000 bytes a
  // frame gives 100 kpixels.
  state.counters["kpixels_per_frame"] = double(bytes) / 4000.0 / double(state.iterations());
}

// The same dirty rectangles copied row by row from one surface to another.
void BM_CopyImageDirty(benchmark::State& state) {
  TMiraBaseList& scene = *Images().scene;
  TDIBX from, to;
  from.SetSize(kSceneW, kSceneH, 32);
  to.SetSize(kSceneW, kSceneH, 32);
  int64_t bytes = 0;
  for (auto _ : state) {
    // Advancing the scene and collecting its rectangles is untimed; only the copies are measured.
    state.PauseTiming();
    scene.Update(kFrameMs);
    // A copy by value, so clearing the scene's list next cannot change what is copied.
    const std::vector<TRect> rects = scene.ActiveScreen()->DirtyRects.Rects();
    scene.ClearDirtyRects();
    bytes += bench::RectBytes(rects);
    state.ResumeTiming();
    // Copies exactly the area BM_ImageFrame repaints for a frame, with no blending.
    bench::CopyRects(to, from, rects);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(bytes);
}

BENCHMARK(BM_RimeZlib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RimeJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurboJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyImageDirty)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Only the decode fixture is built here; the drawing scene is built by the first benchmark that
  // uses it.
  F();
  return mira::bench::RunAndReport(argc, argv,
                                   {{"images/rime_zlib_vs_libpng", "BM_RimeZlib", "BM_LibPng"},
                                    {"images/rime_jpeg_vs_turbojpeg", "BM_RimeJpeg", "BM_TurboJpeg"},
                                    {"images/draw_50_vs_memcpy", "BM_ImageFrame", "BM_CopyImageDirty"}});
}
