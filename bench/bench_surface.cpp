// Surface drawing at 1280 x 720, 32 bits, beside pixman doing the nearest equivalent work and
// memcpy of the same bytes. Throughput counters are pixels per second.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>

#include "bench_ratio.h"
#include "graphics/dibx.h"

namespace {

using mira::Rect;
using mira::TDIBX;

// Every surface is 1280 x 720, so each pass of a full-surface benchmark covers 921,600 pixels.
constexpr int kW = 1280, kH = 720;

// Fills a 32-bit surface from a seeded mt19937, so each run gets the same picture for a given
// seed; masking with 0xFFFFFF leaves the top byte zero.
std::unique_ptr<TDIBX> Picture(int w, int h, uint32_t seed) {
  auto s = std::make_unique<TDIBX>();
  s->SetSize(w, h, 32);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s->SetPixel(x, y, rng() & 0xFFFFFF);
  return s;
}

// Masks as pictures have them: runs of clear, solid and soft values.
std::unique_ptr<TDIBX> Mask(int w, int h) {
  auto m = std::make_unique<TDIBX>();
  m->SetSize(w, h, 8);
  std::mt19937 rng(3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w;) {
      // Each run picks one kind for 1 to 40 pixels (0 clear, 1 solid 255, 2 a fresh random value
      // per pixel); the x < w test cuts a run at the row's end, and the next row starts a new run.
      const int kind = int(rng() % 3), run = 1 + int(rng() % 40);
      for (int i = 0; i < run && x < w; ++i, ++x) m->SetPixel(x, y, kind == 0 ? 0 : kind == 1 ? 255 : rng() % 256);
    }
  return m;
}

// pixman gets the surface's own pixel memory, with its pitch as the row stride in bytes, so
// whatever pixman composites lands in the same buffer the mira benchmarks draw into.
pixman_image_t* Wrap(TDIBX& s, pixman_format_code_t format) {
  return pixman_image_create_bits(format, s.Width(), s.Height(), reinterpret_cast<uint32_t*>(s.Lock(0, 0)),
                                  int(s.Pitch()));
}

// Every benchmark reaches these surfaces through Shared(), so dst is never reset and each
// benchmark starts from what the one before left; half is the quarter-size source for the 2x
// stretch.
struct Scene {
  std::unique_ptr<TDIBX> src = Picture(kW, kH, 1), dst = Picture(kW, kH, 2), mask = Mask(kW, kH);
  std::unique_ptr<TDIBX> half = Picture(kW / 2, kH / 2, 4);
};

Scene& Shared() {
  static Scene scene;
  return scene;
}

// Items are destination pixels: 20 iterations report 20 x 921,600 = 18,432,000.
void Count(benchmark::State& state) { state.SetItemsProcessed(int64_t(state.iterations()) * kW * kH); }

const mira::TRect kAll = Rect(0, 0, kW, kH);

void BM_DrawAlpha(benchmark::State& state) {
  Scene& s = Shared();
  for (auto _ : state) s.dst->DrawAlpha(0, 0, s.src.get(), kAll, false, false, false, 128);
  Count(state);
}

void BM_DrawMask(benchmark::State& state) {
  Scene& s = Shared();
  for (auto _ : state) s.dst->DrawMask(0, 0, s.src.get(), kAll, false, false, s.mask.get());
  Count(state);
}

void BM_DrawAlphaMask(benchmark::State& state) {
  Scene& s = Shared();
  for (auto _ : state) s.dst->DrawAlphaMask(0, 0, s.src.get(), kAll, false, false, s.mask.get(), 200);
  Count(state);
}

void BM_DrawAdd(benchmark::State& state) {
  Scene& s = Shared();
  for (auto _ : state) {
    s.dst->DrawAdd(0, 0, s.src.get(), kAll, false, false, false, 40);
    benchmark::ClobberMemory();
  }
  Count(state);
}

void BM_DrawKeyed(benchmark::State& state) {
  Scene& s = Shared();
  // Pixels that match the colour of pixel (0,0) become the key; it is set back to -1 afterwards
  // because src is shared with every other benchmark.
  s.src->ColorKey = int32_t(s.src->GetPixel(0, 0));
  for (auto _ : state) s.dst->Draw(0, 0, s.src.get(), kAll, true, false, false);
  s.src->ColorKey = -1;
  Count(state);
}

void BM_Draw(benchmark::State& state) {
  Scene& s = Shared();
  for (auto _ : state) s.dst->Draw(0, 0, s.src.get(), kAll, false, false, false);
  Count(state);
}

void BM_Stretch2x(benchmark::State& state) {
  Scene& s = Shared();
  // A 640 x 360 source is drawn into the whole 1280 x 720 target, doubling each axis; Count still
  // reports target pixels.
  for (auto _ : state) s.dst->StretchDraw(kAll, s.half.get(), Rect(0, 0, kW / 2, kH / 2), false, false, false, 255);
  Count(state);
}

void BM_RotateZoom(benchmark::State& state) {
  Scene& s = Shared();
  for (auto _ : state)
    s.dst->DrawRotate(kW / 2, kH / 2, 300, 300, s.src.get(), kAll, kW / 2, kH / 2, 14, false, false, false, 255);
  Count(state);
}

void BM_Fill(benchmark::State& state) {
  Scene& s = Shared();
  for (auto _ : state) s.dst->Fill(0x123456);
  Count(state);
}

void BM_Memcpy(benchmark::State& state) {
  Scene& s = Shared();
  for (auto _ : state) {
    // One block copy of 1280 x 720 x 4 = 3,686,400 bytes; ClobberMemory keeps the compiler from
    // dropping or merging copies whose results nothing reads.
    std::memcpy(s.dst->Lock(0, 0), s.src->Lock(0, 0), size_t(kW) * kH * 4);
    benchmark::ClobberMemory();
  }
  Count(state);
}

// pixman: the same surfaces wrapped as x8r8g8b8 images.
struct PixmanScene {
  // These images are made on the first call to Pix(), and they wrap the same buffers Shared()
  // holds, so pixman and mira work on identical pixels.
  pixman_image_t* src = Wrap(*Shared().src, PIXMAN_x8r8g8b8);
  pixman_image_t* dst = Wrap(*Shared().dst, PIXMAN_x8r8g8b8);
  pixman_image_t* mask = Wrap(*Shared().mask, PIXMAN_a8);
  pixman_image_t* half = Wrap(*Shared().half, PIXMAN_x8r8g8b8);
};

PixmanScene& Pix() {
  static PixmanScene scene;
  return scene;
}

// Composites the whole surface with zero offsets for source, mask and destination, always into the
// shared dst.
void Composite(pixman_op_t op, pixman_image_t* src, pixman_image_t* mask) {
  pixman_image_composite32(op, src, mask, Pix().dst, 0, 0, 0, 0, 0, 0, kW, kH);
}

void BM_PixmanOverSolidMask(benchmark::State& state) {
  // A solid mask of alpha 0x8080 out of 0xFFFF is about one half, so OVER of the opaque x8r8g8b8
  // source mixes src and dst near 50/50, the counterpart of DrawAlpha with 128.
  const pixman_color_t half{0, 0, 0, 0x8080};
  pixman_image_t* solid = pixman_image_create_solid_fill(&half);
  for (auto _ : state) Composite(PIXMAN_OP_OVER, Pix().src, solid);
  pixman_image_unref(solid);
  Count(state);
}

void BM_PixmanOverA8Mask(benchmark::State& state) {
  for (auto _ : state) Composite(PIXMAN_OP_OVER, Pix().src, Pix().mask);
  Count(state);
}

void BM_PixmanAdd(benchmark::State& state) {
  for (auto _ : state) Composite(PIXMAN_OP_ADD, Pix().src, nullptr);
  Count(state);
}

void BM_PixmanSrc(benchmark::State& state) {
  for (auto _ : state) Composite(PIXMAN_OP_SRC, Pix().src, nullptr);
  Count(state);
}

void BM_PixmanScaledSrc(benchmark::State& state) {
  pixman_transform_t t;
  // A pixman transform maps destination to source coordinates, so a 0.5 scale makes each pixel of
  // the 1280 x 720 destination read from the 640 x 360 half picture, as a 2x stretch does.
  pixman_transform_init_scale(&t, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
  pixman_image_set_transform(Pix().half, &t);
  pixman_image_set_filter(Pix().half, PIXMAN_FILTER_NEAREST, nullptr, 0);
  for (auto _ : state) Composite(PIXMAN_OP_SRC, Pix().half, nullptr);
  // The transform is cleared so that later uses of the shared half image are untransformed.
  pixman_image_set_transform(Pix().half, nullptr);
  Count(state);
}

void BM_PixmanTransformedSrc(benchmark::State& state) {
  // The inverse of DrawRotate's mapping: rotate by 14/256 of a turn and zoom to 300/256 about
  // the centre.
  pixman_f_transform_t f;
  pixman_f_transform_init_translate(&f, -kW / 2.0, -kH / 2.0);
  // Each call composes onto the matrix so far: centre to origin, rotate back, shrink by 256/300,
  // then back to the centre.
  pixman_f_transform_rotate(&f, nullptr, std::cos(-14 * 2 * M_PI / 256), std::sin(-14 * 2 * M_PI / 256));
  pixman_f_transform_scale(&f, nullptr, 256.0 / 300, 256.0 / 300);
  pixman_f_transform_translate(&f, nullptr, kW / 2.0, kH / 2.0);
  pixman_transform_t t;
  pixman_transform_from_pixman_f_transform(&t, &f);
  pixman_image_set_transform(Pix().src, &t);
  pixman_image_set_filter(Pix().src, PIXMAN_FILTER_NEAREST, nullptr, 0);
  for (auto _ : state) Composite(PIXMAN_OP_SRC, Pix().src, nullptr);
  pixman_image_set_transform(Pix().src, nullptr);
  Count(state);
}

void BM_PixmanFill(benchmark::State& state) {
  TDIBX& d = *Shared().dst;
  for (auto _ : state)
    pixman_fill(reinterpret_cast<uint32_t*>(d.Lock(0, 0)), int(d.Pitch() / 4), 32, 0, 0, kW, kH, 0x123456);
  Count(state);
}

BENCHMARK(BM_DrawAlpha);
BENCHMARK(BM_PixmanOverSolidMask);
BENCHMARK(BM_DrawMask);
BENCHMARK(BM_DrawAlphaMask);
BENCHMARK(BM_PixmanOverA8Mask);
BENCHMARK(BM_DrawAdd);
BENCHMARK(BM_PixmanAdd);
BENCHMARK(BM_DrawKeyed);
BENCHMARK(BM_Draw);
BENCHMARK(BM_PixmanSrc);
BENCHMARK(BM_Memcpy);
BENCHMARK(BM_Stretch2x);
BENCHMARK(BM_PixmanScaledSrc);
BENCHMARK(BM_RotateZoom);
BENCHMARK(BM_PixmanTransformedSrc);
BENCHMARK(BM_Fill);
BENCHMARK(BM_PixmanFill);

}  // namespace

int main(int argc, char** argv) {
  // Each entry names a result and the two benchmarks it sets side by side; BM_PixmanOverA8Mask and
  // BM_PixmanSrc each serve two entries, and BM_Draw is held against both pixman and memcpy.
  return mira::bench::RunAndReport(argc, argv,
                                   {
                                       {"surface/alpha_blend_vs_pixman", "BM_DrawAlpha", "BM_PixmanOverSolidMask"},
                                       {"surface/mask_blend_vs_pixman", "BM_DrawMask", "BM_PixmanOverA8Mask"},
                                       {"surface/alpha_mask_blend_vs_pixman", "BM_DrawAlphaMask", "BM_PixmanOverA8Mask"},
                                       {"surface/add_blend_vs_pixman", "BM_DrawAdd", "BM_PixmanAdd"},
                                       {"surface/keyed_copy_vs_pixman", "BM_DrawKeyed", "BM_PixmanSrc"},
                                       {"surface/copy_vs_pixman", "BM_Draw", "BM_PixmanSrc"},
                                       {"surface/copy_vs_memcpy", "BM_Draw", "BM_Memcpy"},
                                       {"surface/stretch2x_vs_pixman", "BM_Stretch2x", "BM_PixmanScaledSrc"},
                                       {"surface/rotate_zoom_vs_pixman", "BM_RotateZoom", "BM_PixmanTransformedSrc"},
                                       {"surface/fill_vs_pixman", "BM_Fill", "BM_PixmanFill"},
                                   });
}
