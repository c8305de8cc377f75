// Reveal steps, waits, fades and events of a page; variables from the store; hover and hits.
#include <gtest/gtest.h>

#include "expr/param_collection.h"
#include "markup_fixture.h"

namespace mira::test {
namespace {

// Alphas of the page's visible glyphs in order, as a text of digits: 0 hidden, 9 full, 5 between.
std::string Alphas(const TWdPage& p) {
  std::string out;
  for (const auto& r : p.Rows)
    for (const TWdGlyph* g : r->Glyphs) {
      // Glyphs that are not Visible add no digit, so the text's length counts only the visible
      // glyphs.
      if (!g->Visible()) continue;
      const int a = static_cast<const TWdReal*>(g)->Alpha();
      // Any alpha strictly between 0 and 255 becomes '5', so alpha 128 half way through a fade
      // reads the same as alpha 1.
      out += a == 0 ? '0' : (a == 255 ? '9' : '5');
    }
  return out;
}

// Records each text passed to OnEvent in the order it fires, so tests can check which events a
// given frame fired.
struct Reveal : MarkupLayout {
  std::vector<std::string> events;
  Reveal() : MarkupLayout(0, 100) {
    w.OnEvent = [this](TTpWord&, const std::string& t) { events.push_back(t); };
  }
  TWdPage& Page() { return *pages[0]; }
  // Hides every visible glyph on every page and then resets each page's reveal, so each test
  // watches the reveal start from a page showing nothing.
  void Start(const std::string& text) {
    Lay(text);
    for (auto& p : pages) {
      for (auto& r : p->Rows)
        for (TWdGlyph* g : r->Glyphs)
          if (g->Visible()) static_cast<TWdReal*>(g)->SetAlpha(0);
      p->ResetReveal();
    }
  }
};

TEST(PageReveal, AtOnceWithoutDelayOrFade) {
  Reveal r;
  r.w.FadeTime = 0;
  r.w.TextDelay = 0;
  r.Start("abc<BR>de");
  std::string shown;
  // Reveal returns false while it still shows something. With no delay and no fade, all five
  // characters appear in this one frame, and the line break adds nothing to shown; the next call
  // returns true.
  EXPECT_FALSE(r.Page().Reveal(16, &shown));
  EXPECT_EQ(shown, "abcde");
  EXPECT_EQ(Alphas(r.Page()), "99999");
  EXPECT_EQ(r.w.Caret, (TWdPoint{20, 10}));
  EXPECT_TRUE(r.Page().Reveal(16));
}

TEST(PageReveal, WaitsScaleWithTextDelay) {
  struct Case {
    int delay;
    std::vector<int> frames;
    std::vector<std::string> alphas;
  } cases[] = {
      // The first glyph shows at once; each then waits 50 ms x TextDelay / 256.
      {256, {16, 16, 16, 16, 16}, {"900", "900", "900", "900", "990"}},
      {512, {100, 50, 50}, {"900", "900", "990"}},
      {128, {25, 25, 25}, {"900", "990", "999"}},
  };
  for (const Case& c : cases) {
    Reveal r;
    r.w.FadeTime = 0;
    r.w.TextDelay = c.delay;
    r.Start("abc");
    // With delay 256 each wait is 50 ms. The first frame only shows a, so the next four 16 ms
    // frames sum to 16, 32, 48 and 64, and b appears on the fifth, the first sum past 50.
    for (size_t i = 0; i < c.frames.size(); ++i) {
      r.Page().Reveal(c.frames[i]);
      EXPECT_EQ(Alphas(r.Page()), c.alphas[i]) << c.delay << " frame " << i;
    }
  }
}

TEST(PageReveal, FadesInOverFadeTime) {
  Reveal r;
  r.w.FadeTime = 100;
  r.w.TextDelay = 0;
  r.Start("ab");
  r.Page().Reveal(16);  // consumes the reset only
  EXPECT_EQ(Alphas(r.Page()), "00");
  r.Page().Reveal(50);  // the first glyph's frame counts as 0 ms
  EXPECT_EQ(Alphas(r.Page()), "00");
  r.Page().Reveal(50);
  // The second call counted as 0 ms and the third added 50, so half of the 100 ms fade has passed,
  // giving alpha 128.
  EXPECT_EQ(static_cast<TWdReal*>(r.w.Glyph(0))->Alpha(), 128);
  // At 110 ms both glyphs are past the fade; with TextDelay 0, b started fading alongside a.
  r.Page().Reveal(60);
  EXPECT_EQ(Alphas(r.Page()), "99");
  EXPECT_TRUE(r.Page().Reveal(1));
}

TEST(PageReveal, LongWaitsDoNotOverflow) {
  Reveal r;
  r.w.FadeTime = 0;
  r.w.TextDelay = 1 << 30;
  r.Start("<WAIT VALUE=2000000000>ab");
  r.Page().Reveal(0);
  // With TextDelay 1 << 30 the waits before b total more than INT32_MAX ms, so even the largest
  // frame must leave b hidden; a wrapped product would show it early.
  r.Page().Reveal(INT32_MAX);
  EXPECT_EQ(Alphas(r.Page()), "90");
}

TEST(PageReveal, EventsFireInOrderOnceFadingEnds) {
  Reveal r;
  r.w.FadeTime = 0;
  r.w.TextDelay = 0;
  r.w.EventsEnabled = true;
  r.Start("a<EVENT VALUE=x><EVENT VALUE=y>b<EVENT VALUE=z>");
  // x and y follow a, so they fire in the frame that shows a; z follows b and waits for the next
  // frame.
  r.Page().Reveal(16);
  EXPECT_EQ(r.events, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(Alphas(r.Page()), "90");
  r.Page().Reveal(16);
  EXPECT_EQ(r.events, (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_EQ(Alphas(r.Page()), "99");

  Reveal off;
  off.w.FadeTime = 0;
  // EventsEnabled keeps its default here: no event is reported, and both glyphs show in a single
  // frame.
  off.Start("a<EVENT VALUE=x>b");
  off.Page().Reveal(16);
  EXPECT_TRUE(off.events.empty());
  EXPECT_EQ(Alphas(off.Page()), "99");
}

TEST(PageReveal, PausedAndScrollView) {
  Reveal r;
  r.w.FadeTime = 0;
  r.w.Paused = true;
  r.Start("ab");
  // A paused page reveals nothing, however long the frame.
  r.Page().Reveal(16);
  EXPECT_EQ(Alphas(r.Page()), "00");

  Reveal s;
  s.w.FadeTime = 0;
  s.w.Paging = false;
  s.w.Height = 15;
  s.Start("a<BR>b<BR>c");
  s.Page().Reveal(16);
  EXPECT_EQ(Alphas(s.Page()), "990");  // the third row starts below the view
  // Scrolling by 10 brings the third row into the 15-pixel-high view, so its glyph is revealed on
  // the next frame.
  s.Page().Scroll = 10;
  s.Page().Reveal(16);
  EXPECT_EQ(Alphas(s.Page()), "999");
  EXPECT_EQ(s.w.Caret, (TWdPoint{10, 10}));
}

TEST(PageReveal, ImagesShowAsStarsAndDrawWithImageAlpha) {
  struct Case {
    int image_alpha;
    uint32_t pixel;
  } cases[] = {{255, 0xFF0000}, {0, 0x000000}, {511, 0xFF0000}, {384, 0x7F0000}};
  for (const Case& c : cases) {
    Reveal r;
    r.w.FadeTime = 0;
    r.w.ImageAlpha = c.image_alpha;
    r.images.sizes["p"] = {4, 4};
    r.Start("a<IMG SRC=p>");
    std::string shown;
    r.Page().Reveal(16, &shown);
    EXPECT_EQ(shown, "a*");
    TDIBX target;
    target.SetSize(40, 20, 32);
    target.Fill(0);
    r.w.Target = &target;
    r.w.SetWidth(12);  // the picture is cut at the text area's right edge
    r.Page().Draw();
    // Only bits 16 to 23 of the pixel, the channel the table sets, are compared, allowing 3 for
    // blending rounding.
    EXPECT_NEAR(double(target.GetPixel(10, 9) >> 16), double(c.pixel >> 16), 3.0) << c.image_alpha;
    // Column 12 is where SetWidth(12) cuts the picture, so it stays black for every alpha.
    EXPECT_EQ(target.GetPixel(12, 9), 0u) << c.image_alpha;
  }
}

TEST(PageReveal, VariablesFromTheStore) {
  TParamCollection vars;
  vars.NewVariable("who", PT_STR)->Value()->SetString("Kei\rX");
  vars.text_delay = 30;
  Reveal r;
  r.w.Vars = &vars;
  r.Lay("<VAR NAME=who>!<VAR NAME=missing>a");
  // The carriage return in the value starts a new row, and the unknown variable inserts nothing
  // before a.
  EXPECT_EQ(r.Rows(), "^Kei~|X!^a");
  // The store's text_delay of 30 becomes the wait of glyph 1.
  EXPECT_EQ(static_cast<TWdChar*>(r.w.Glyph(1))->Wait, 30);
}

TEST(PageHover, LinkRunsAndHits) {
  MarkupLayout l(0, 100);
  l.Lay("x<A HREF=go>ab</A><A HREF=go2>c</A>");
  TWdPage& p = *l.pages[0];
  // (15, 5) lies in the box of a, glyph 1 after x; (15, 11) lies below it and hits nothing.
  EXPECT_EQ(p.HitTest(15, 5), l.w.Glyph(1));
  EXPECT_EQ(p.HitTest(15, 11), nullptr);
  // Hovering b reports the whole link run ab and marks a as hovered too.
  p.HoverAt(25, 5);
  EXPECT_EQ(p.HoverText(), "ab");
  EXPECT_TRUE(static_cast<TWdReal*>(l.w.Glyph(1))->Hover);
  // Moving into the second link switches the run and clears the hover flags of the first run.
  p.HoverAt(35, 5);
  EXPECT_EQ(p.HoverText(), "c");
  EXPECT_FALSE(static_cast<TWdReal*>(l.w.Glyph(1))->Hover);
  p.HoverAt(5, 5);
  EXPECT_EQ(p.HoverText(), "");
  // c is still fading, so the point on it hits nothing.
  static_cast<TWdReal*>(l.w.Glyph(3))->SetAlpha(100);  // a glyph still fading is not hit
  EXPECT_EQ(p.HitTest(35, 5), nullptr);
}

}  // namespace
}  // namespace mira::test
