// A game that shows every kind of image component, built from PNG pictures by the game builder
// and run headless by the real program: each screenshot must hold exactly the pixels the drawing
// and composition formulas give, worked out here from the pictures themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image_codecs.h"
#include "platform/png_encoder.h"
#include "shell/player_run.h"

namespace mira::test {
namespace {

constexpr int32_t kScreenW = 128, kScreenH = 64;
constexpr int32_t kFrameMs = 20;

// Pixels as 0x00RRGGBB, row by row, with an optional alpha plane.
struct Picture {
  int32_t w = 0, h = 0;
  std::vector<uint32_t> px;
  std::vector<uint8_t> alpha;
  uint32_t& At(int32_t x, int32_t y) { return px[size_t(y * w + x)]; }
  uint32_t At(int32_t x, int32_t y) const { return px[size_t(y * w + x)]; }
  uint8_t A(int32_t x, int32_t y) const { return alpha[size_t(y * w + x)]; }
};

Picture Pattern(int32_t w, int32_t h, uint32_t seed) {
  Picture p;
  p.w = w, p.h = h;
  for (int32_t i = 0; i < w * h; ++i) p.px.push_back((uint32_t(i + 1) * 2654435761u + seed * 40503u) >> 8 & 0xFFFFFF);
  return p;
}

// Alpha values that cover the clear, the solid and the blended cases.
Picture WithAlpha(Picture p, uint32_t phase) {
  static const uint8_t kLevels[] = {0, 255, 37, 128, 250, 1, 200};
  for (int32_t y = 0; y < p.h; ++y)
    for (int32_t x = 0; x < p.w; ++x) p.alpha.push_back(kLevels[(uint32_t(x + 2 * y) + phase) % 7]);
  return p;
}

std::string Png(const Picture& p) {
  std::string out, error;
  const auto* rows = reinterpret_cast<const uint8_t*>(p.px.data());
  const bool ok = p.alpha.empty() ? platform::EncodePng(rows, p.w * 4, p.w, p.h, out, error)
                                  : platform::EncodePngWithAlpha(rows, p.w * 4, p.w, p.h, p.alpha.data(), p.w, out, error);
  EXPECT_TRUE(ok) << error;
  return out;
}

// ---- the formulas -------------------------------------------------------------------------

// Drawing on the screen: (a * src + (255 - a) * dst) >> 8 per channel; a source pixel equal to
// the screen's is left as it is.
uint32_t Blend(uint32_t s, uint32_t d, uint32_t a) {
  if (s == d) return d;
  uint32_t out = 0;
  for (int sh = 0; sh < 24; sh += 8) out |= ((a * (s >> sh & 255) + (255 - a) * (d >> sh & 255)) >> 8) << sh;
  return out;
}

// A masked image drawn with Alpha 1..255: the mask scales the strength unless it is solid.
uint32_t DrawMasked(uint32_t s, uint32_t d, uint32_t m, uint32_t alpha) {
  if (m == 0) return d;
  if (alpha == 255 && m == 255) return s;
  return Blend(s, d, m == 255 ? alpha : m * alpha >> 8);
}

// Composing layers of a 24-bit frame: a masked layer mixes by its mask (>> 8), a layer with an
// opacity mixes dividing by 255.
uint32_t ComposeMasked(uint32_t s, uint32_t d, uint32_t m) {
  if (m == 0) return d;
  if (m == 255) return s;
  uint32_t out = 0;
  for (int sh = 0; sh < 24; sh += 8) out |= (((255 - m) * (d >> sh & 255) + m * (s >> sh & 255)) >> 8) << sh;
  return out;
}
uint32_t ComposeOpacity(uint32_t s, uint32_t d, uint32_t a) {
  uint32_t out = 0;
  for (int sh = 0; sh < 24; sh += 8) out |= (((255 - a) * (d >> sh & 255) + a * (s >> sh & 255)) / 255) << sh;
  return out;
}

// Script colours are Windows colours, $BBGGRR.
uint32_t FromWindows(uint32_t c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }
int Mod(int v, int m) { return ((v % m) + m) % m; }

// ---- the game ------------------------------------------------------------------------------

constexpr uint32_t kScreenColour = 0x203040;  // Windows colour
constexpr uint32_t kBoxColour = 0x4080C0, kBorderColour = 0xF0E0D0;
constexpr int32_t kBoxAlpha = 128, kBorder = 2;
constexpr int32_t kAnimAlpha = 200, kAnimDelay = 100;
constexpr int32_t kTileScrollX = 3, kTileScrollY = 2;
constexpr int32_t kLayerOpacity = 100;

struct Pictures {
  std::vector<Picture> anim{WithAlpha(Pattern(8, 6, 1), 0), WithAlpha(Pattern(8, 6, 2), 3),
                            WithAlpha(Pattern(8, 6, 3), 5)};
  Picture tile = Pattern(5, 4, 4);
  Picture under = Pattern(12, 10, 5), over = WithAlpha(Pattern(12, 10, 6), 1), tint = Pattern(12, 10, 7);
  Picture small = Pattern(5, 4, 8);
};

const char* const kProject = R"(title "pictures"
screen 128, 64
start "start.msb"
image_key 48271
)";

// Everything is made in the first frame; the animation then runs by itself.
const char* const kStart = R"(SetProp "", property=PR_COLOR, value=$203040
BoxNew name="box", parent="", left=4, top=4, width=30, height=20, color=$4080C0, alpha=128, borderwidth=2, bordercolor=$F0E0D0
ImgNew name="anim", parent="", source="anim.rim", left=40, top=4, alpha=200
TileNew name="tile", parent="", source="tile.rim", left=4, top=30, width=25, height=18, scrollx=3, scrolly=2, offsetx=2, offsety=1
ImgNew name="layered", parent="", source="layered.rim", left=40, top=30
ImgNew name="flipped", parent="", source="small.rim", left=89, top=37, zoomx=512, zoomy=512, fliph=true, flipv=true
Wait
)";

// Each picture is stored differently: blocks, raw rows, shuffled by the project's key.
GameSources Game(const Pictures& p) {
  return {
      {"mira.mpt", kProject},
      {"start.mst", kStart},
      {"anim0.png", Png(p.anim[0])},
      {"anim1.png", Png(p.anim[1])},
      {"anim2.png", Png(p.anim[2])},
      {"anim.rimt", "blocks 4, 4\nframe delay=100\nlayer \"anim0.png\"\nframe delay=100\nlayer \"anim1.png\"\n"
                    "frame delay=100\nlayer \"anim2.png\"\n"},
      {"tile.png", Png(p.tile)},
      {"tile.rimt", "compression raw\nframe\nlayer \"tile.png\"\n"},
      {"under.png", Png(p.under)},
      {"over.png", Png(p.over)},
      {"tint.png", Png(p.tint)},
      {"layered.rimt", "shuffle\nframe\nlayer \"under.png\"\nlayer \"over.png\"\nlayer \"tint.png\", opacity=100\n"},
      {"small.png", Png(p.small)},
      {"small.rimt", "blocks 2, 3\nshuffle\nframe\nlayer \"small.png\"\n"},
  };
}

// The frame an image set shows after `frames` updates of kFrameMs: it starts with the first
// frame's delay, counts down each update and steps on when less than 1 ms is left; the last frame
// of a set that does not repeat stays.
int32_t AnimFrameAfter(int32_t frames, int32_t count) {
  int32_t index = 0, remaining = kAnimDelay;
  for (int32_t f = 0; f < frames; ++f) {
    if (remaining > 0) remaining -= kFrameMs;
    while (remaining < 1 && index < count - 1) {
      ++index;
      remaining += kAnimDelay;
    }
  }
  return index;
}

Picture Expected(const Pictures& p, int32_t frames) {
  Picture screen;
  screen.w = kScreenW, screen.h = kScreenH;
  screen.px.assign(size_t(kScreenW * kScreenH), FromWindows(kScreenColour));

  // The box: border and fill blended at its alpha.
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 30; ++x) {
      const bool edge = x < kBorder || y < kBorder || x >= 30 - kBorder || y >= 20 - kBorder;
      uint32_t& d = screen.At(4 + x, 4 + y);
      d = Blend(FromWindows(edge ? kBorderColour : kBoxColour), d, kBoxAlpha);
    }

  // The image set: its current frame through the frame's mask (the picture's alpha) and its alpha.
  const Picture& cell = p.anim[size_t(AnimFrameAfter(frames, 3))];
  for (int32_t y = 0; y < cell.h; ++y)
    for (int32_t x = 0; x < cell.w; ++x) {
      uint32_t& d = screen.At(40 + x, 4 + y);
      d = DrawMasked(cell.At(x, y), d, cell.A(x, y), kAnimAlpha);
    }

  // The tile: the texture repeated from its scroll position; its offsets do not move it.
  for (int32_t y = 0; y < 18; ++y)
    for (int32_t x = 0; x < 25; ++x)
      screen.At(4 + x, 30 + y) = p.tile.At(Mod(x + kTileScrollX, p.tile.w), Mod(y + kTileScrollY, p.tile.h));

  // The layered image: the opaque first layer, the second mixed by its alpha, the third at its
  // opacity; the result has no mask and is copied.
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 12; ++x) {
      uint32_t c = p.under.At(x, y);
      c = ComposeMasked(p.over.At(x, y), c, p.over.A(x, y));
      c = ComposeOpacity(p.tint.At(x, y), c, kLayerOpacity);
      screen.At(40 + x, 30 + y) = c;
    }

  // Flipped both ways and zoomed twice: a flipped image's anchor is its far edge, so it ends at
  // (Left, Top); the stretch walks the source from its far edge in 16.16 steps.
  const int32_t zw = p.small.w * 2, zh = p.small.h * 2;
  const int32_t sx = 89 - (zw - 1), sy = 37 - (zh - 1);
  for (int32_t y = 0; y < zh; ++y)
    for (int32_t x = 0; x < zw; ++x) {
      const int64_t u = (int64_t(p.small.w) * 65536 - 1 - int64_t(x) * 32768) >> 16;
      const int64_t v = (int64_t(p.small.h) * 65536 - 1 - int64_t(y) * 32768) >> 16;
      screen.At(sx + x, sy + y) = p.small.At(int32_t(u), int32_t(v));
    }
  return screen;
}

Picture FromScreenshot(const std::string& png) {
  platform::DecodedImage img;
  std::string error;
  EXPECT_TRUE(platform::DecodePng(reinterpret_cast<const uint8_t*>(png.data()), png.size(), img, error)) << error;
  Picture p;
  p.w = img.width, p.h = img.height;
  for (size_t i = 0; i + 2 < img.bgr.size(); i += 3)
    p.px.push_back(uint32_t(img.bgr[i + 2]) << 16 | uint32_t(img.bgr[i + 1]) << 8 | img.bgr[i]);
  return p;
}

// Where two pictures first differ, for failure messages.
std::string FirstDifference(const Picture& shown, const Picture& expected) {
  if (shown.w != expected.w || shown.h != expected.h) return "sizes differ";
  for (int32_t y = 0; y < shown.h; ++y)
    for (int32_t x = 0; x < shown.w; ++x)
      if (shown.At(x, y) != expected.At(x, y)) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "(%d,%d): shown %06X, expected %06X", x, y, shown.At(x, y), expected.At(x, y));
        return buf;
      }
  return "same";
}

TEST(GoldenScreenshots, ImageComponentsDrawExactlyAndTheSameOnEveryRun) {
  TempDir work;
  const Pictures pictures;
  const std::string game = BuildTestGame(work, Game(pictures));
  // Frames 3 and 7 lie well inside the first and second animation frames.
  ASSERT_EQ(AnimFrameAfter(3, 3), 0);
  ASSERT_EQ(AnimFrameAfter(7, 3), 1);
  for (int32_t frames : {3, 7}) {
    SCOPED_TRACE(::testing::Message() << frames << " frames");
    std::vector<std::string> shots;
    for (const char* run : {"a", "b"}) {
      const std::string name = std::to_string(frames) + run + ".png";
      PlayerResult r = RunPlayer(work, {"--headless", "--frames", std::to_string(frames), "--frame-ms",
                                        std::to_string(kFrameMs), "--screenshot", work / name, game});
      ASSERT_EQ(r.exit_code, 0) << r.err;
      shots.push_back(work.Read(name));
    }
    EXPECT_EQ(shots[0], shots[1]) << "two runs gave different screenshots";
    const Picture shown = FromScreenshot(shots[0]);
    const Picture expected = Expected(pictures, frames);
    EXPECT_TRUE(shown.px == expected.px) << FirstDifference(shown, expected);
  }
}

}  // namespace
}  // namespace mira::test
