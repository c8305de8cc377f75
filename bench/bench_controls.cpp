// Captions: a 20-line label (200 distinct kanji at 24 px, quality level 3) rebuilt through the
// glyph cache into its surfaces, against FreeType rendering the same characters through the font
// layer, in the same run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_ratio.h"
#include "common/cp932.h"
#include "components/label.h"
#include "platform/font_face.h"
#include "scene/mira_base_list.h"

namespace {

using namespace mira;

// 200 characters as 20 lines of 10; kLines * kPerLine bounds both generating loops.
constexpr int kLines = 20, kPerLine = 10;

struct Caption {
  std::string text;                // CP932, lines joined with CR LF
  std::vector<char32_t> unicode;   // the same characters
  Caption() {
    // n counts the characters kept so far and decides both where to stop and where line breaks go.
    int n = 0;
    // First pass: one fixed lead byte with trail bytes 0x9F to 0xFC.
    for (int trail = 0x9F; trail <= 0xFC && n < kLines * kPerLine; ++trail) {
      const char bytes[2] = {char(0x88), char(trail)};
      const std::string utf8 = Cp932ToUtf8(std::string_view(bytes, 2));
      const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
      // Pairs whose UTF-8 form is not exactly three bytes are skipped, so every kept character can
      // be decoded by the three-byte rule below.
      if (utf8.size() != 3) continue;
      // A CR LF goes before every tenth character after the first, giving 20 lines with no leading
      // or trailing break.
      if (n > 0 && n % kPerLine == 0) text += "\r\n";
      text.append(bytes, 2);
      // Three-byte UTF-8 decoding: the low 4 bits of the first byte, then the low 6 of each of the
      // others, e.g. E4 B8 80 gives 0x4000 | 0xE00 | 0 = 0x4E00.
      unicode.push_back(char32_t(p[0] & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F));
      ++n;
    }
    // Second pass, run while fewer than 200 are kept: the following lead bytes with trail bytes
    // 0x40 to 0xFC, skipping 0x7F.
    for (int lead = 0x89; n < kLines * kPerLine; ++lead)
      for (int trail = 0x40; trail <= 0xFC && n < kLines * kPerLine; ++trail) {
        if (trail == 0x7F) continue;
        const char bytes[2] = {char(lead), char(trail)};
        const std::string utf8 = Cp932ToUtf8(std::string_view(bytes, 2));
        const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
        if (utf8.size() != 3) continue;
        if (n % kPerLine == 0) text += "\r\n";
        text.append(bytes, 2);
        unicode.push_back(char32_t(p[0] & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F));
        ++n;
      }
  }
};

// Built once; main calls it so the conversion happens before any timing.
const Caption& C() {
  static Caption c;
  return c;
}

void BM_LabelRender(benchmark::State& state) {
  TMiraBaseList scene(640, 480);
  TMiraLabel* label = scene.New<TMiraLabel>();
  label->SetFlagProp(PR_ANTIALIAS, true);
  label->SetStrProp(PR_FONTNAME, "ＭＳ ゴシック");
  label->SetIntProp(PR_FONTHEIGHT, 24);
  // The label gets the CP932 bytes, while BM_FreeTypeRender draws the matching code points.
  label->SetStrProp(PR_TEXT, C().text);
  // color alternates between 0x010101 and 0, so every iteration sets a value that differs from the
  // one before.
  int32_t color = 0;
  for (auto _ : state) {
    label->SetIntProp(PR_FONTCOLOR, color ^= 0x010101);  // a new colour renders every line again
    benchmark::DoNotOptimize(label->LineRects().data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(C().unicode.size()));
}

void BM_FreeTypeRender(benchmark::State& state) {
  std::string why;
  // If no face opens, the benchmark stops at once, reporting the reason Open left in why.
  auto face = platform::FontFace::Open("IPAGothic", 24, 0, why);
  if (!face) {
    state.SkipWithError(why.c_str());
    return;
  }
  for (auto _ : state) {
    for (char32_t c : C().unicode) {
      // A fresh GlyphBitmap per character; both the call's result and its level data are kept from
      // being optimised away.
      platform::GlyphBitmap g;
      benchmark::DoNotOptimize(face->Glyph(c, 64, g));
      benchmark::DoNotOptimize(g.levels.data());
    }
  }
  // One item per character, the same count BM_LabelRender reports.
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(C().unicode.size()));
}

BENCHMARK(BM_LabelRender);
BENCHMARK(BM_FreeTypeRender);

}  // namespace

int main(int argc, char** argv) {
  C();
  return mira::bench::RunAndReport(argc, argv,
                                   {{"controls/label_render_vs_freetype", "BM_LabelRender", "BM_FreeTypeRender"}});
}
