// Loading a 20,000-command page from a compressed archive entry: the inflate and the parse of
// the same page, so that parsing can be held against inflating.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_ratio.h"
#include "data/zlib_codec.h"
#include "script/page.h"
#include "script/page_encoder.h"

namespace {

using namespace mira;

// A page of typical commands: calculations with several operations, Ifs, messages and
// component creators with a few properties each. Names, numbers and message texts vary as in a
// written game, so that the compressed entry is not unrealistically small and quick to inflate.
std::string MakePage() {
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  auto name = [&](const char* prefix) { return prefix + std::to_string(next(400)); };
  auto text = [&]() {
    std::string t;
    for (uint32_t i = 0, n = 8 + next(40); i < n; ++i) {
      t += char(0x82);
      t += char(0x9F + next(83));  // hiragana
    }
    return t + "<br>" + std::to_string(next(100000));
  };
  std::string box_mask(20, '\0');
  box_mask[0] = char(0x1E);  // four properties
  test::Bytes b = test::PageHead(109, {{8, box_mask}});
  b.I32(20000);
  for (int i = 0; i < 20000; ++i) {
    switch (i % 4) {
      case 0: {  // Calc: a = b + c * 2, three operations with temporaries
        b.Head(14, 1, 0, 1, i).I32(3);
        b.U8(5).Str("____1").I32(2).U8(0).Str(name("c")).U8(1).I32(int32_t(next(1000)));
        b.U8(3).Str("____2").I32(2).U8(0).Str(name("b")).U8(0).Str("____1");
        b.U8(1).Str(name("a")).I32(1).U8(0).Str("____2");
        break;
      }
      case 1:
        b.Head(0, 0, 0, 1, i).I32(1).U8(13).Str("____arg").I32(2).U8(0).Str(name("flag")).U8(1).I32(int32_t(next(9)));
        break;
      case 2:
        b.Head(20, 1, 0, 0, i).Str(text()).StrExpr(name("mes")).IntExpr(1).IntExpr(1).IntExpr(0);
        break;
      default:
        b.Head(8, 1, 0, 1, i).IntExpr(int32_t(next(640))).IntExpr(int32_t(next(480))).IntExpr(300).IntExpr(200);
        break;
    }
  }
  return b.str();
}

struct Fixture {
  std::string page = MakePage();
  std::vector<uint8_t> packed =
      ZlibCompress(reinterpret_cast<const uint8_t*>(page.data()), page.size());
};

Fixture& F() {
  static Fixture f;
  return f;
}

void BM_Inflate(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<uint8_t> out = ZlibInflate(F().packed.data(), F().packed.size(), F().page.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(F().page.size()));
}

void BM_Parse(benchmark::State& state) {
  TMemoryStream s;
  s.Write(F().page.data(), int64_t(F().page.size()));
  for (auto _ : state) {
    s.SetPosition(0);
    auto page = std::make_unique<TPage>();
    page->LoadFromStream(s, "bench.msb");
    benchmark::DoNotOptimize(page->Count());
    state.PauseTiming();  // freeing the page is not part of loading it
    page.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(F().page.size()));
}

BENCHMARK(BM_Inflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  F();
  return mira::bench::RunAndReport(argc, argv, {{"pages/parse_vs_inflate", "BM_Parse", "BM_Inflate"}});
}
