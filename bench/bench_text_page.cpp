// Pages of text: laying out and rendering a 1280 x 720 page of Japanese text with ruby and an
// outline through the glyph cache, beside FreeType rendering the same characters alone; and
// layout throughput of a 100,000-character text beside a 10,000-character one (it should be
// linear: variables, decorations and rows of a long text cost what a short one costs per
// character).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_ratio.h"
#include "common/cp932.h"
#include "platform/font_face.h"
#include "text/font_pixel.h"
#include "text/markup_word.h"
#include "text/text_page.h"

namespace {

using namespace mira;

// A paragraph of ordinary message text (CP932) with ruby on names and an outlined phrase.
std::string Paragraph() {
  return Utf8ToCp932(
      "<RUBY VALUE=ときとう>時任</RUBY>は窓の外を見た。雨はまだ止まない。「今日は帰れそうにないね」と"
      "<RUBY VALUE=みなせ>水瀬</RUBY>が言う。<FONT BORDER=1 BCOLOR=#402000>古い校舎の廊下</FONT>には、誰もいない。"
      "二人は黙って、灯りの消えた教室を順に見て回った。");
}

// Enough paragraphs to fill the page (the page takes what fits, the rest is laid out but not shown).
std::string PageText() {
  std::string t;
  for (int i = 0; i < 14; ++i) t += Paragraph() + "<BR>";
  return t;
}

void Setup(TTpWord& w) {
  w.SetWidth(1280);
  w.Height = 720;
  w.FontHeight = 24;
  w.FadeTime = 0;
  w.FontColor = 0xFFFFFF;
  w.Glyphs = &TFontPixelManager::Instance();
}

// The characters the first page shows, for the reference.
std::vector<char32_t> ShownCharacters() {
  TTpWord w;
  Setup(w);
  w.SetMarkup(PageText());
  std::vector<std::unique_ptr<TWdPage>> pages;
  w.Layout(pages, 0, -1);
  std::vector<char32_t> out;
  for (const auto& r : pages[0]->Rows)
    for (const TWdGlyph* g : r->Glyphs) {
      if (g->Class() != TWdClass::Char) continue;
      const uint16_t c = static_cast<const TWdChar*>(g)->Code;
      const char bytes[2] = {char(c >> 8), char(c & 0xFF)};
      const std::string u = Cp932ToUtf8(c > 0xFF ? std::string_view(bytes, 2) : std::string_view(bytes + 1, 1));
      const auto* p = reinterpret_cast<const unsigned char*>(u.data());
      out.push_back(u.size() == 3 ? (char32_t(p[0] & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F))
                                  : char32_t(p[0]));
    }
  return out;
}

void BM_PageRender(benchmark::State& state) {
  const std::string text = PageText();
  TTpWord w;
  Setup(w);
  for (auto _ : state) {
    w.SetMarkup(text);
    std::vector<std::unique_ptr<TWdPage>> pages;
    w.Layout(pages, 0, -1);
    pages[0]->Render(true);
    benchmark::DoNotOptimize(w.CoverageSurface.Lock(0, 0));
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ShownCharacters().size()));
}

void BM_FreeTypePage(benchmark::State& state) {
  std::string why;
  auto face = platform::FontFace::Open("IPAGothic", 24, 0, why);
  if (!face) {
    state.SkipWithError(why.c_str());
    return;
  }
  const std::vector<char32_t> chars = ShownCharacters();
  for (auto _ : state) {
    for (char32_t c : chars) {
      platform::GlyphBitmap g;
      benchmark::DoNotOptimize(face->Glyph(c, 64, g));
      benchmark::DoNotOptimize(g.levels.data());
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(chars.size()));
}

// A long message: paragraphs with line breaks, a variable every paragraph, looks changing often.
std::string LongText(int64_t chars) {
  const std::string para = Paragraph() + "<VAR NAME=name>さんは<FONT SIZE=28>そう</FONT>言った。<BR>";
  const int64_t per = 100;  // about that many characters a paragraph
  std::string t;
  for (int64_t n = 0; n < chars; n += per) t += para;
  return t;
}

void BM_Layout(benchmark::State& state) {
  const std::string text = LongText(state.range(0));
  TTpWord w;
  w.SetWidth(1280);
  w.Height = 720;
  w.FontHeight = 24;
  w.FrozenValues = {Utf8ToCp932("name=水瀬")};
  int64_t glyphs = 0;
  for (auto _ : state) {
    w.SetMarkup(text);
    w.ExpandVars(0, -1);
    std::vector<std::unique_ptr<TWdPage>> pages;
    w.Layout(pages, 0, -1);
    glyphs = w.Count();
    benchmark::DoNotOptimize(pages.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * glyphs);
}

BENCHMARK(BM_PageRender)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeTypePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Layout)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return mira::bench::RunAndReport(argc, argv,
                                   {{"text/page_render_vs_freetype", "BM_PageRender", "BM_FreeTypePage"},
                                    {"text/layout_100k_vs_10k", "BM_Layout/100000", "BM_Layout/10000"}});
}
