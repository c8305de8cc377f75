// Glyphs: taking a cached glyph (400 distinct kanji at 24 px, quality level 3) against loading and
// rendering the same glyph with FreeType through the font layer, in the same run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_ratio.h"
#include "common/cp932.h"
#include "platform/font_face.h"
#include "text/font_pixel.h"

namespace {

using namespace mira;

constexpr int kKanji = 400;
constexpr int kHalf = kKanji / 2;  // the cache holds 256 glyphs: work on 200 at a time
const std::string kFace = "ＭＳ ゴシック";

struct Kanji {
  std::vector<uint16_t> codes;      // CP932
  std::vector<char32_t> unicode;
  Kanji() {
    // The first kanji of the first level, row by row (trail bytes 0x40..0x7E, 0x80..0xFC).
    for (int lead = 0x88; lead <= 0x89 && int(codes.size()) < kKanji; ++lead)
      for (int trail = 0x40; trail <= 0xFC && int(codes.size()) < kKanji; ++trail) {
        if (trail == 0x7F || (lead == 0x88 && trail < 0x9F)) continue;
        const char bytes[2] = {char(lead), char(trail)};
        const std::string utf8 = Cp932ToUtf8(std::string_view(bytes, 2));
        const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
        if (utf8.size() != 3) continue;
        codes.push_back(uint16_t(lead << 8 | trail));
        unicode.push_back(char32_t(p[0] & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F));
      }
  }
};

const Kanji& K() {
  static Kanji k;
  return k;
}

void Warm(TFontPixelManager& m, int half) {
  for (int i = 0; i < kHalf; ++i) m.GlyphFor(K().codes[size_t(half * kHalf + i)], kFace, 24, 0);
}

void BM_GlyphHit(benchmark::State& state) {
  TFontPixelManager& m = TFontPixelManager::Instance();
  m.SetQuality(3);
  int half = 0, passes = 0;
  Warm(m, half);
  for (auto _ : state) {
    for (int i = 0; i < kHalf; ++i) {
      const TFontPixel& g = m.GlyphFor(K().codes[size_t(half * kHalf + i)], kFace, 24, 0);
      benchmark::DoNotOptimize(g.Bitmap.data());
    }
    if (++passes % 64 == 0) {  // the other 200 kanji, rasterised outside the timing
      state.PauseTiming();
      half ^= 1;
      Warm(m, half);
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kHalf);
}

void BM_FreeTypeGlyph(benchmark::State& state) {
  std::string why;
  auto face = platform::FontFace::Open("IPAGothic", 24, 0, why);
  if (!face) {
    state.SkipWithError(why.c_str());
    return;
  }
  size_t i = 0;
  for (auto _ : state) {
    platform::GlyphBitmap g;
    benchmark::DoNotOptimize(face->Glyph(K().unicode[i], 64, g));
    benchmark::DoNotOptimize(g.levels.data());
    i = (i + 1) % K().unicode.size();
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}

BENCHMARK(BM_GlyphHit);
BENCHMARK(BM_FreeTypeGlyph);

}  // namespace

int main(int argc, char** argv) {
  K();
  return mira::bench::RunAndReport(argc, argv, {{"text/glyph_hit_vs_freetype", "BM_GlyphHit", "BM_FreeTypeGlyph"}});
}
