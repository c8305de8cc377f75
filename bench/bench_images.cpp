// Decoding a 1280x720 layered image stored zlib-compressed and with JPEG colour data, beside
// libpng and libjpeg-turbo decoding the same picture as a PNG and a JPEG in the same run.
#include <benchmark/benchmark.h>
#include <png.h>
#include <turbojpeg.h>

#include <cmath>

#include "bench_ratio.h"
#include "graphics/rime_image.h"
#include "images/rime_encoder.h"

namespace {

using namespace mira;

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
        uint32_t r = uint32_t(128 + 100 * std::sin(x * 0.01)), g = uint32_t(y * 255 / kH),
                 b = uint32_t((x ^ y) & 63) + 64;
        px[size_t(y) * kW + x] = r << 16 | g << 8 | b;
        uint8_t* p = &rgb[(size_t(y) * kW + x) * 3];
        p[0] = uint8_t(r), p[1] = uint8_t(g), p[2] = uint8_t(b);
      }
    std::string rows = test::Rows24(px, kW, kH);

    test::RimeFileSpec f;
    f.compression = 0;
    test::RimeLayerSpec l;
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
  s.Write(file.data(), int64_t(file.size()));
  for (auto _ : state) {
    s.SetPosition(0);
    TRimeFrameList list;
    list.LoadFromStream(s, false);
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
    png_image_begin_read_from_memory(&img, F().png.data(), F().png.size());
    img.format = PNG_FORMAT_BGR;
    png_image_finish_read(&img, nullptr, out.data(), 0, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}

void BM_TurboJpeg(benchmark::State& state) {
  std::vector<uint8_t> out(size_t(kW) * kH * 3);
  tjhandle tj = tjInitDecompress();
  for (auto _ : state) {
    tjDecompress2(tj, reinterpret_cast<const unsigned char*>(F().jpeg.data()), F().jpeg.size(), out.data(), kW,
                  kW * 3, kH, TJPF_BGR, 0);
    benchmark::DoNotOptimize(out.data());
  }
  tjDestroy(tj);
  state.SetItemsProcessed(state.iterations() * kW * kH);
}

BENCHMARK(BM_RimeZlib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RimeJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurboJpeg)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  F();
  return mira::bench::RunAndReport(argc, argv,
                                   {{"images/rime_zlib_vs_libpng", "BM_RimeZlib", "BM_LibPng"},
                                    {"images/rime_jpeg_vs_turbojpeg", "BM_RimeJpeg", "BM_TurboJpeg"}});
}
