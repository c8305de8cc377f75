// Loading a 20,000-command page from a compressed archive entry: the inflate and the parse of
// the same page, so that parsing can be held against inflating.
#include <benchmark/benchmark.h>

#include "bench_ratio.h"
#include "data/zlib_codec.h"
#include "script/page.h"
#include "script/page_encoder.h"

namespace {

using namespace mira;

// A page of typical commands: calculations with several operations, Ifs, messages and
// component creators with a few properties each.
std::string MakePage() {
  std::string box_mask(20, '\0');
  box_mask[0] = char(0x1E);  // four properties
  test::Bytes b = test::PageHead(109, {{8, box_mask}});
  b.I32(20000);
  for (int i = 0; i < 20000; ++i) {
    switch (i % 4) {
      case 0:  // Calc: a = b + c * 2, three operations with temporaries
        b.Head(14, 1, 0, 1, i).I32(3);
        b.U8(5).Str("____1").I32(2).U8(0).Str("c").U8(1).I32(2);
        b.U8(3).Str("____2").I32(2).U8(0).Str("b").U8(0).Str("____1");
        b.U8(1).Str("a").I32(1).U8(0).Str("____2");
        break;
      case 1:
        b.Head(0, 0, 0, 1, i).I32(1).U8(13).Str("____arg").I32(2).U8(0).Str("flag").U8(1).I32(1);
        break;
      case 2:
        b.Head(20, 1, 0, 0, i).Str("\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD<br>message text of a line").StrExpr("mes")
            .IntExpr(1).IntExpr(1).IntExpr(0);
        break;
      default:
        b.Head(8, 1, 0, 1, i).IntExpr(10).IntExpr(20).IntExpr(300).IntExpr(200);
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
    TPage page;
    page.LoadFromStream(s, "bench.msb");
    benchmark::DoNotOptimize(page.Count());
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
