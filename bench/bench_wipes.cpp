// Transitions at 1280 x 720, 32 bits: one step of every effect beside a copy of the screen
// (memcpy of the same bytes). The timed steps swing between early and late times, so every step
// meets a new level and the mask effects rebuild and compose their masks each time (the worst
// case: a running flip meets many unchanged levels). The one-off work (effect creation with its
// tables, blurred copies, mask pictures) is timed apart. Throughput counters are pixels per
// second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_ratio.h"
#include "graphics/dibx.h"
#include "wipes/wipe.h"

namespace {

using mira::TDIBX;

constexpr int kW = 1280, kH = 720;
constexpr int32_t kDuration = 10000;  // 600 steps of a 60 fps flip
constexpr int32_t kStep = kDuration / 600;

const char* const kNames[] = {"fade",       "blindh",    "blindv",     "curtainh",  "curtainv", "scrollh",
                              "scrollv",    "grid",      "gridh",      "gridv",     "dither",   "white",
                              "black",      "flash",     "mosaic",     "sudareh",   "sudarev",  "spot",
                              "maskfade",   "maskwhite", "maskblack",  "small",     "big",      "ripple",
                              "blurwhite",  "blurblack", "twisth",     "twistv",    "crack",    "zoomin",
                              "clockhand"};

std::unique_ptr<TDIBX> Picture(uint32_t seed) {
  auto s = std::make_unique<TDIBX>();
  s->SetSize(kW, kH, 32);
  std::mt19937 rng(seed);
  for (int y = 0; y < kH; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(s->Lock(0, y));
    for (int x = 0; x < kW; ++x) row[x] = rng() & 0xFFFFFF;
  }
  return s;
}

struct Screens {
  std::unique_ptr<TDIBX> from = Picture(1), to = Picture(2), target = Picture(3);
};

Screens& Shared() {
  static Screens screens;
  return screens;
}

void Count(benchmark::State& state) { state.SetItemsProcessed(int64_t(state.iterations()) * kW * kH); }

std::unique_ptr<mira::TCustomWipe> Ready(int32_t code) {
  Screens& s = Shared();
  auto wipe = mira::CreateWipe(code, s.target.get(), s.from.get(), s.to.get());
  wipe->Duration = kDuration;
  wipe->Prepare();
  wipe->Elapsed = 0;
  wipe->Step();  // the first step makes what an effect keeps for the rest (blurred copies)
  return wipe;
}

void BM_Step(benchmark::State& state, int32_t code) {
  auto wipe = Ready(code);
  int32_t elapsed = kStep;
  bool late = false;
  for (auto _ : state) {
    wipe->Elapsed = late ? kDuration - elapsed : elapsed;
    Shared().target->ResetClipRect();
    wipe->Step();
    benchmark::ClobberMemory();
    late = !late;
    elapsed = elapsed + kStep < kDuration / 2 ? elapsed + kStep : kStep;
  }
  Count(state);
}

// Creation, preparation and the first step: the one-off cost of a flip.
void BM_Start(benchmark::State& state, int32_t code) {
  for (auto _ : state) {
    auto wipe = Ready(code);
    benchmark::DoNotOptimize(wipe.get());
  }
}

void BM_Memcpy(benchmark::State& state) {
  Screens& s = Shared();
  for (auto _ : state) {
    std::memcpy(s.target->Lock(0, 0), s.from->Lock(0, 0), size_t(kW) * kH * 4);
    benchmark::ClobberMemory();
  }
  Count(state);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<mira::bench::Comparison> comparisons;
  benchmark::RegisterBenchmark("BM_Memcpy", BM_Memcpy);
  for (int32_t code = 1; code <= mira::WP_LAST; ++code) {
    const std::string name = kNames[code - 1];
    benchmark::RegisterBenchmark(("BM_Step/" + name).c_str(), BM_Step, code);
    comparisons.push_back({"wipe/" + name + "_vs_memcpy", "BM_Step/" + name, "BM_Memcpy"});
  }
  for (int32_t code : {mira::WP_DITHER, mira::WP_SPOT, mira::WP_MASKFADE, mira::WP_RIPPLE, mira::WP_BLURWHITE,
                       mira::WP_CRACK, mira::WP_MOSAIC})
    benchmark::RegisterBenchmark((std::string("BM_Start/") + kNames[code - 1]).c_str(), BM_Start, code)
        ->Unit(benchmark::kMillisecond);
  return mira::bench::RunAndReport(argc, argv, comparisons);
}
