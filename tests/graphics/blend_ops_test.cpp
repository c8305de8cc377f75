// Every drawing operation that runs through the row kernels, checked pixel for pixel against a
// reference built from the formulas' definitions: random pictures, random source and clip
// rectangles (also reaching outside the surfaces), odd widths, both flips, every kernel set.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

#include "graphics/clip_guard.h"
#include "graphics/dibx_wave.h"
#include "graphics/surface_access.h"
#include "surface_test_support.h"

namespace mira::test {
namespace {

// The source's colour key, also passed to FillRandom and to the kernels.
constexpr uint32_t kKey = 0x00FF00FF;

// New destination pixel from source s, destination d and mask value m.
using Rule = std::function<uint32_t(uint32_t s, uint32_t d, uint32_t m)>;
// Source pixel of destination (x, y), if any.
using Mapping = std::function<std::optional<std::pair<int, int>>(int x, int y)>;

// Plain copy: the source pixel replaces the destination.
Rule CopyRule() {
  return [](uint32_t s, uint32_t, uint32_t) { return s; };
}
// Key pixels leave the destination as it was.
Rule KeyedCopyRule() {
  return [](uint32_t s, uint32_t d, uint32_t) { return s == kKey ? d : s; };
}
// Equal source and destination, or a key pixel when keyed, skip the blend.
Rule AlphaRule(uint32_t a, bool keyed) {
  return [=](uint32_t s, uint32_t d, uint32_t) { return s == d || (keyed && s == kKey) ? d : RefBlend(s, d, a); };
}
// Mask 0 keeps the destination and 255 takes the source; other values blend with the mask as the
// weight.
Rule MaskRule() {
  return [](uint32_t s, uint32_t d, uint32_t m) { return m == 0 ? d : m == 255 ? s : s == d ? d : RefBlend(s, d, m); };
}
// Unlike MaskRule, there is no shortcut for mask 255; the weight combines mask and alpha through
// RefWeight.
Rule AlphaMaskRule(uint32_t a) {
  return [=](uint32_t s, uint32_t d, uint32_t m) { return m == 0 || s == d ? d : RefBlend(s, d, RefWeight(m, a)); };
}
// Additive, with only key pixels skipped, and only when keyed.
Rule AddRule(uint32_t a, bool keyed) {
  return [=](uint32_t s, uint32_t d, uint32_t) { return keyed && s == kKey ? d : RefAdd(s, d, a); };
}
Rule AddMaskRule(uint32_t a) {
  return [=](uint32_t s, uint32_t d, uint32_t m) { return m == 0 ? d : RefAdd(s, d, RefWeight(m, a)); };
}
// The rule of the operations taking Alpha 0..511.
Rule Rule511(int a, bool keyed, bool masked) {
  // Above 255 the operation adds with weight a - 256, so 300 adds with 44 and 511 with 255.
  if (a > 255) return masked ? AddMaskRule(uint32_t(a - 256)) : AddRule(uint32_t(a - 256), keyed);
  // Exactly 255 is a plain, keyed or masked copy.
  if (a == 255) return masked ? MaskRule() : keyed ? KeyedCopyRule() : CopyRule();
  return masked ? AlphaMaskRule(uint32_t(a)) : AlphaRule(uint32_t(a), keyed);
}

// One seed gives a reproducible set of destination, source and an 8-bit mask the size of the
// source, all filled from the same generator.
struct Fixture {
  std::mt19937 rng;
  std::unique_ptr<TDIBX> dst, src, mask;

  explicit Fixture(uint32_t seed) : rng(seed) {
    dst = MakeSurface(Odd(40, 90), Odd(20, 50));
    src = MakeSurface(Odd(10, 70), Odd(10, 40));
    mask = MakeSurface(src->Width(), src->Height(), 8);
    src->ColorKey = int32_t(kKey);
    FillRandom(*dst, rng, kKey);
    FillRandom(*src, rng, kKey);
    FillRandomMask(*mask, rng);
  }
  // Picks from lo to hi - 1 and sets the low bit, so the result is odd and may reach hi when hi is
  // odd.
  int Odd(int lo, int hi) { return (lo + int(rng() % uint32_t(hi - lo))) | 1; }
  // Both ends are included.
  int Between(int lo, int hi) { return lo + int(rng() % uint32_t(hi - lo + 1)); }
  TRect RandomSrcRect() {
    // The rectangle may start up to four pixels before the source and end up to four beyond it,
    // but is always at least one pixel wide and high.
    const int l = Between(-4, src->Width() - 1), t = Between(-4, src->Height() - 1);
    return Rect(l, t, Between(l + 1, src->Width() + 4), Between(t + 1, src->Height() + 4));
  }
  // No clip, a stored clip reaching beyond the surface, or an accumulated one.
  void RandomClip() {
    switch (rng() % 3) {
      case 0:
        dst->ResetClipRect();
        break;
      case 1:
        dst->SetClipRect(Rect(Between(-10, 30), Between(-10, 20), Between(31, 120), Between(21, 70)));
        break;
      default:
        dst->ResetClipRect();
        dst->AddClipRect(Rect(Between(0, 20), Between(0, 10), Between(21, 40), Between(11, 20)));
        dst->AddClipRect(Rect(Between(10, 30), Between(5, 15), Between(31, 80), Between(16, 40)));
    }
  }

  std::vector<uint32_t> Expected(const std::vector<uint32_t>& before, const Mapping& map, const Rule& rule,
                                 bool masked) {
    std::vector<uint32_t> out = before;
    // A stored clip may reach beyond the surface, so the reference also limits itself to the
    // surface.
    const TRect clip = Intersect(dst->GetClipRect(), Rect(0, 0, dst->Width(), dst->Height()));
    for (int y = clip.Top; y < clip.Bottom; ++y) {
      for (int x = clip.Left; x < clip.Right; ++x) {
        const auto at = map(x, y);
        if (!at) continue;
        const auto [sx, sy] = *at;
        // Source positions outside the surface draw nothing, which covers source rectangles
        // reaching outside.
        if (sx < 0 || sy < 0 || sx >= src->Width() || sy >= src->Height()) continue;
        uint32_t& d = out[size_t(y * dst->Width() + x)];
        // The mask is read at the source position; unmasked operations pass 0, which their rules
        // ignore.
        d = rule(src->GetPixel(sx, sy), d, masked ? mask->GetPixel(sx, sy) : 0);
      }
    }
    return out;
  }
};

// i and j are offsets into the source rectangle; a flip reads from the far edge, so with Left 2
// and width 5 a horizontal flip maps i = 0 to column 6.
Mapping OneToOne(int X, int Y, TRect sr, bool fh, bool fv) {
  return [=](int x, int y) -> std::optional<std::pair<int, int>> {
    const int i = x - X, j = y - Y;
    if (i < 0 || j < 0 || i >= sr.Width() || j >= sr.Height()) return std::nullopt;
    return std::pair{fh ? sr.Right - 1 - i : sr.Left + i, fv ? sr.Bottom - 1 - j : sr.Top + j};
  };
}

struct OneToOneOp {
  const char* name;
  bool masked;
  std::function<void(Fixture&, int X, int Y, TRect sr, bool fh, bool fv, int alpha)> draw;
  std::function<Rule(int alpha)> rule;
};

// Built once and kept for the rest of the run.
const std::vector<OneToOneOp>& OneToOneOps() {
  static const std::vector<OneToOneOp> ops = {
      {"Draw", false,
       [](Fixture& f, int X, int Y, TRect sr, bool fh, bool fv, int) {
         f.dst->Draw(X, Y, f.src.get(), sr, false, fh, fv);
       },
       [](int) { return CopyRule(); }},
      {"Draw keyed", false,
       [](Fixture& f, int X, int Y, TRect sr, bool fh, bool fv, int) {
         f.dst->Draw(X, Y, f.src.get(), sr, true, fh, fv);
       },
       [](int) { return KeyedCopyRule(); }},
      {"DrawAlpha", false,
       [](Fixture& f, int X, int Y, TRect sr, bool fh, bool fv, int a) {
         f.dst->DrawAlpha(X, Y, f.src.get(), sr, false, fh, fv, a);
       },
       [](int a) { return AlphaRule(uint32_t(a), false); }},
      {"DrawAlpha keyed", false,
       [](Fixture& f, int X, int Y, TRect sr, bool fh, bool fv, int a) {
         f.dst->DrawAlpha(X, Y, f.src.get(), sr, true, fh, fv, a);
       },
       [](int a) { return AlphaRule(uint32_t(a), true); }},
      {"DrawMask", true,
       [](Fixture& f, int X, int Y, TRect sr, bool fh, bool fv, int) {
         f.dst->DrawMask(X, Y, f.src.get(), sr, fh, fv, f.mask.get());
       },
       [](int) { return MaskRule(); }},
      {"DrawAlphaMask", true,
       [](Fixture& f, int X, int Y, TRect sr, bool fh, bool fv, int a) {
         f.dst->DrawAlphaMask(X, Y, f.src.get(), sr, fh, fv, f.mask.get(), a);
       },
       [](int a) { return AlphaMaskRule(uint32_t(a)); }},
      // Additive drawing skips key pixels even when Transparent is false.
      {"DrawAdd", false,
       [](Fixture& f, int X, int Y, TRect sr, bool fh, bool fv, int a) {
         f.dst->DrawAdd(X, Y, f.src.get(), sr, false, fh, fv, a);
       },
       [](int a) { return AddRule(uint32_t(a), true); }},
      {"DrawAddMask", true,
       [](Fixture& f, int X, int Y, TRect sr, bool fh, bool fv, int a) {
         f.dst->DrawAddMask(X, Y, f.src.get(), sr, fh, fv, f.mask.get(), a);
       },
       [](int a) { return AddMaskRule(uint32_t(a)); }},
  };
  return ops;
}

TEST(BlendOps, OneToOneDrawingMatchesTheFormulas) {
  for (KernelLevel level : AvailableLevels()) {
    KernelScope scope(level);
    for (const OneToOneOp& op : OneToOneOps()) {
      for (uint32_t seed = 1; seed <= 60; ++seed) {
        Fixture f(seed);
        // Masked operations keep their source rectangle inside the source, inset by up to 5
        // pixels; the others may reach outside it.
        const TRect sr = op.masked ? Rect(f.Between(0, 5), f.Between(0, 5), f.src->Width() - f.Between(0, 5),
                                          f.src->Height() - f.Between(0, 5))
                                   : f.RandomSrcRect();
        const int X = f.Between(-25, f.dst->Width()), Y = f.Between(-25, f.dst->Height());
        const bool fh = f.rng() % 2, fv = f.rng() % 2;
        // Every fifth seed uses alpha 255.
        const int alpha = seed % 5 == 0 ? 255 : f.Between(1, 255);
        f.RandomClip();
        const auto before = Pixels(*f.dst);
        op.draw(f, X, Y, sr, fh, fv, alpha);
        // The reference starts from the snapshot taken before drawing.
        const auto want = f.Expected(before, OneToOne(X, Y, sr, fh, fv), op.rule(alpha), op.masked);
        ASSERT_EQ(Pixels(*f.dst), want) << op.name << " kernels=" << LevelName(level) << " seed=" << seed;
      }
    }
  }
}

TEST(BlendOps, FillsMatchTheFormulas) {
  struct FillOp {
    const char* name;
    std::function<void(TDIBX&, TRect, uint32_t)> fill;
    std::function<uint32_t(uint32_t c, uint32_t d)> ref;
  };
  const uint32_t a = 77;
  // The random fill rectangles may have right below left or bottom below top, and then the
  // reference area is empty.
  const std::vector<FillOp> ops = {
      {"FillRect", [](TDIBX& s, TRect r, uint32_t c) { s.FillRect(r, c); }, [](uint32_t c, uint32_t) { return c; }},
      {"FillRectAlpha", [&](TDIBX& s, TRect r, uint32_t c) { s.FillRectAlpha(r, c, int(a)); },
       [&](uint32_t c, uint32_t d) { return c == d ? d : RefBlend(c, d, a); }},
      {"FillRectAdd", [](TDIBX& s, TRect r, uint32_t c) { s.FillRectAdd(r, c); },
       [](uint32_t c, uint32_t d) {
         uint32_t out = 0;
         // Each channel's sum is capped at that channel's mask, so no channel spills into the
         // next.
         for (uint32_t k : kChannels) out |= std::min(k, (d & k) + (c & k));
         return out;
       }},
      {"FillRectSub", [](TDIBX& s, TRect r, uint32_t c) { s.FillRectSub(r, c); },
       [](uint32_t c, uint32_t d) {
         uint32_t out = 0;
         // Each channel stops at zero rather than borrowing from the next.
         for (uint32_t k : kChannels) out |= (d & k) > (c & k) ? (d & k) - (c & k) : 0;
         return out;
       }},
  };
  for (KernelLevel level : AvailableLevels()) {
    KernelScope scope(level);
    for (const FillOp& op : ops) {
      for (uint32_t seed = 1; seed <= 40; ++seed) {
        Fixture f(seed);
        // Odd seeds use a fixed colour, even ones a random one.
        const uint32_t colour = seed % 2 ? 0x123456 : f.rng() & 0xFFFFFF;
        const TRect r = Rect(f.Between(-10, 40), f.Between(-10, 20), f.Between(0, 100), f.Between(0, 60));
        f.RandomClip();
        const auto before = Pixels(*f.dst);
        op.fill(*f.dst, r, colour);
        auto want = before;
        const TRect area = Intersect(Intersect(r, f.dst->GetClipRect()), Rect(0, 0, f.dst->Width(), f.dst->Height()));
        for (int y = area.Top; y < area.Bottom; ++y)
          for (int x = area.Left; x < area.Right; ++x) {
            uint32_t& d = want[size_t(y * f.dst->Width() + x)];
            d = op.ref(colour, d);
          }
        ASSERT_EQ(Pixels(*f.dst), want) << op.name << " kernels=" << LevelName(level) << " seed=" << seed;
      }
    }
  }
}

// The 16.16 mapping from the unclipped destination edge, as defined for stretching.
Mapping Stretched(TRect dr, TRect sr, bool fh, bool fv) {
  // Source size over destination size in 16.16, truncated; a source 10 wide over a destination 20
  // wide gives 32768, half a pixel per destination column. Positions are measured from the
  // unclipped destination edge, so clipping does not move the sampling.
  const int64_t step_x = int64_t(double(sr.Width()) / dr.Width() * 65536.0);
  const int64_t step_y = int64_t(double(sr.Height()) / dr.Height() * 65536.0);
  return [=](int x, int y) -> std::optional<std::pair<int, int>> {
    if (x < dr.Left || y < dr.Top || x >= dr.Right || y >= dr.Bottom) return std::nullopt;
    const int64_t i = x - dr.Left, j = y - dr.Top;
    // A flipped walk starts one unit below the right edge in 16.16 and moves left.
    const int64_t sx =
        fh ? (int64_t(sr.Right) * 65536 - 1 - i * step_x) >> 16 : (int64_t(sr.Left) * 65536 + i * step_x) >> 16;
    const int64_t sy =
        fv ? (int64_t(sr.Bottom) * 65536 - 1 - j * step_y) >> 16 : (int64_t(sr.Top) * 65536 + j * step_y) >> 16;
    // Rounding in the steps could land outside the source rectangle, and those pixels draw
    // nothing.
    if (sx < sr.Left || sx >= sr.Right || sy < sr.Top || sy >= sr.Bottom) return std::nullopt;
    return std::pair{int(sx), int(sy)};
  };
}

TEST(BlendOps, StretchingMatchesTheFormulas) {
  struct StretchOp {
    const char* name;
    bool masked;
    std::function<void(Fixture&, TRect dr, TRect sr, bool fh, bool fv, int alpha)> draw;
    std::function<Rule(int alpha)> rule;
  };
  const std::vector<StretchOp> ops = {
      {"StretchDraw", false,
       [](Fixture& f, TRect dr, TRect sr, bool fh, bool fv, int a) {
         f.dst->StretchDraw(dr, f.src.get(), sr, false, fh, fv, a);
       },
       [](int a) { return a == 255 ? CopyRule() : AlphaRule(uint32_t(a), false); }},
      {"StretchDraw keyed", false,
       [](Fixture& f, TRect dr, TRect sr, bool fh, bool fv, int a) {
         f.dst->StretchDraw(dr, f.src.get(), sr, true, fh, fv, a);
       },
       [](int a) { return a == 255 ? KeyedCopyRule() : AlphaRule(uint32_t(a), true); }},
      {"StretchDrawAdd", false,
       [](Fixture& f, TRect dr, TRect sr, bool fh, bool fv, int a) {
         f.dst->StretchDrawAdd(dr, f.src.get(), sr, false, fh, fv, a);
       },
       [](int a) { return AddRule(uint32_t(a), false); }},
      {"StretchDrawAdd keyed", false,
       [](Fixture& f, TRect dr, TRect sr, bool fh, bool fv, int a) {
         f.dst->StretchDrawAdd(dr, f.src.get(), sr, true, fh, fv, a);
       },
       [](int a) { return AddRule(uint32_t(a), true); }},
      {"StretchDrawMask", true,
       [](Fixture& f, TRect dr, TRect sr, bool fh, bool fv, int a) {
         f.dst->StretchDrawMask(dr, f.src.get(), sr, fh, fv, f.mask.get(), a);
       },
       [](int a) { return a == 255 ? MaskRule() : AlphaMaskRule(uint32_t(a)); }},
      {"StretchDrawAddMask", true,
       [](Fixture& f, TRect dr, TRect sr, bool fh, bool fv, int a) {
         f.dst->StretchDrawAddMask(dr, f.src.get(), sr, fh, fv, f.mask.get(), a);
       },
       [](int a) { return AddMaskRule(uint32_t(a)); }},
  };
  for (KernelLevel level : AvailableLevels()) {
    KernelScope scope(level);
    for (const StretchOp& op : ops) {
      for (uint32_t seed = 1; seed <= 40; ++seed) {
        Fixture f(seed);
        const TRect sr =
            Rect(f.Between(0, 4), f.Between(0, 4), f.src->Width() - f.Between(0, 4), f.src->Height() - f.Between(0, 4));
        const int l = f.Between(-30, 60), t = f.Between(-20, 40);
        // Destination sizes from 1 to 150 both shrink and enlarge the source.
        const TRect dr = Rect(l, t, l + f.Between(1, 150), t + f.Between(1, 90));
        const bool fh = f.rng() % 2, fv = f.rng() % 2;
        const int alpha = seed % 3 == 0 ? 255 : f.Between(1, 255);
        f.RandomClip();
        const auto before = Pixels(*f.dst);
        op.draw(f, dr, sr, fh, fv, alpha);
        const auto want = f.Expected(before, Stretched(dr, sr, fh, fv), op.rule(alpha), op.masked);
        ASSERT_EQ(Pixels(*f.dst), want) << op.name << " kernels=" << LevelName(level) << " seed=" << seed;
      }
    }
  }
}

// Rotation as defined: corners to a bounding box, then 16.16 inverse steps from the pivot.
Mapping Rotated(const TDIBX& dst, int cx, int cy, int zx, int zy, TRect sr, int px, int py, int angle, bool fh,
                bool fv) {
  // 256 angle units make a full turn, and a zoom of 256 is scale 1. The four steps are inverse:
  // how far the source position moves per destination pixel in x and in y. For angle 0 and zx 512,
  // dsx is 32768, half a source pixel.
  const double th = angle * 2.0 * M_PI / 256.0;
  const int64_t dsx = int64_t(std::cos(th) / (zx / 256.0) * 65536.0),
                dsy = int64_t(-std::sin(th) / (zy / 256.0) * 65536.0);
  const int64_t dsx2 = int64_t(std::sin(th) / (zx / 256.0) * 65536.0),
                dsy2 = int64_t(std::cos(th) / (zy / 256.0) * 65536.0);
  // The surface's own RotatedBounds limits the pixels considered.
  const TRect box = dst.RotatedBounds(cx, cy, px, py, angle, sr, zx, zy, 0, 0, false, false);
  return [=](int x, int y) -> std::optional<std::pair<int, int>> {
    if (x < box.Left || y < box.Top || x >= box.Right || y >= box.Bottom) return std::nullopt;
    // Walks from the pivot in the source, scaled by the destination's distance from the centre cx,
    // cy.
    const int64_t sx = int64_t(px) * 65536 + (x - cx) * dsx + (y - cy) * dsx2;
    const int64_t sy = int64_t(py) * 65536 + (x - cx) * dsy + (y - cy) * dsy2;
    // Negative positions are excluded before the shift, since >> 16 of a negative value would
    // round down to a column inside.
    if (sx < 0 || sy < 0) return std::nullopt;
    int64_t ix = sx >> 16, iy = sy >> 16;
    // The flip is applied after sampling, within the source rectangle.
    if (fh) ix = sr.Right - ix - 1;
    if (fv) iy = sr.Bottom - iy - 1;
    if (ix < sr.Left || ix >= sr.Right || iy < sr.Top || iy >= sr.Bottom) return std::nullopt;
    return std::pair{int(ix), int(iy)};
  };
}

TEST(BlendOps, RotationMatchesTheFormulas) {
  for (KernelLevel level : AvailableLevels()) {
    KernelScope scope(level);
    for (bool masked : {false, true}) {
      for (uint32_t seed = 1; seed <= 80; ++seed) {
        Fixture f(seed);
        const TRect sr = Rect(0, 0, f.src->Width(), f.src->Height());
        const int cx = f.Between(-10, 90), cy = f.Between(-10, 50);
        // Every fourth seed uses equal zooms.
        const int zx = f.Between(64, 700), zy = seed % 4 == 0 ? zx : f.Between(64, 700);
        const int px = f.Between(0, sr.Right), py = f.Between(0, sr.Bottom), angle = f.Between(-300, 300);
        const bool fh = f.rng() % 2, fv = f.rng() % 2, keyed = f.rng() % 2;
        // The four choices cover every branch of Rule511; Between is called even when not chosen,
        // which keeps the generator sequence the same for every seed.
        const int alpha = std::array{255, 300, 511, f.Between(1, 254)}[seed % 4];
        f.RandomClip();
        const auto before = Pixels(*f.dst);
        if (masked)
          f.dst->DrawRotateMask(cx, cy, zx, zy, f.src.get(), sr, px, py, angle, fh, fv, f.mask.get(), alpha);
        else
          f.dst->DrawRotate(cx, cy, zx, zy, f.src.get(), sr, px, py, angle, keyed, fh, fv, alpha);
        const auto want = f.Expected(before, Rotated(*f.dst, cx, cy, zx, zy, sr, px, py, angle, fh, fv),
                                     Rule511(alpha, keyed && !masked, masked), masked);
        ASSERT_EQ(Pixels(*f.dst), want) << "masked=" << masked << " kernels=" << LevelName(level) << " seed=" << seed;
      }
    }
  }
}

// The row kernels themselves, at every row length up to a few vector widths and at unaligned
// starts, so that the vector bodies, their shortcuts and the plain tails all meet the formulas.
TEST(BlendOps, RowKernelsMatchTheFormulasAtEveryLength) {
  struct KernelCase {
    const char* name;
    std::function<void(const BlendKernels&, uint32_t* d, const uint32_t* s, const uint8_t* m, int n)> run;
    Rule rule;
  };
  const uint32_t a = 150;
  const std::vector<KernelCase> cases = {
      {"copy_key",
       [](const BlendKernels& k, uint32_t* d, const uint32_t* s, const uint8_t*, int n) { k.copy_key(d, s, n, kKey); },
       KeyedCopyRule()},
      {"alpha",
       [&](const BlendKernels& k, uint32_t* d, const uint32_t* s, const uint8_t*, int n) {
         k.alpha(d, s, n, a, false, kKey);
       },
       AlphaRule(a, false)},
      {"alpha keyed",
       [&](const BlendKernels& k, uint32_t* d, const uint32_t* s, const uint8_t*, int n) {
         k.alpha(d, s, n, a, true, kKey);
       },
       AlphaRule(a, true)},
      {"mask",
       [](const BlendKernels& k, uint32_t* d, const uint32_t* s, const uint8_t* m, int n) { k.mask(d, s, m, n); },
       MaskRule()},
      {"alpha_mask",
       [&](const BlendKernels& k, uint32_t* d, const uint32_t* s, const uint8_t* m, int n) {
         k.alpha_mask(d, s, m, n, a);
       },
       AlphaMaskRule(a)},
      {"add",
       [&](const BlendKernels& k, uint32_t* d, const uint32_t* s, const uint8_t*, int n) {
         k.add(d, s, n, a, false, kKey);
       },
       AddRule(a, false)},
      {"add keyed",
       [&](const BlendKernels& k, uint32_t* d, const uint32_t* s, const uint8_t*, int n) {
         k.add(d, s, n, a, true, kKey);
       },
       AddRule(a, true)},
      {"add_mask",
       [&](const BlendKernels& k, uint32_t* d, const uint32_t* s, const uint8_t* m, int n) {
         k.add_mask(d, s, m, n, a);
       },
       AddMaskRule(a)},
      {"fill", [](const BlendKernels& k, uint32_t* d, const uint32_t* s, const uint8_t*, int n) { k.fill(d, n, s[0]); },
       nullptr},
  };
  std::mt19937 rng(7);
  for (KernelLevel level : AvailableLevels()) {
    KernelScope scope(level);
    for (const KernelCase& c : cases) {
      // Lengths 0 to 70 at a start offset of 0 to 7; the buffers hold one extra element past the
      // row, which must stay untouched because want keeps it.
      for (int n = 0; n <= 70; ++n) {
        const int at = int(rng() % 8);
        std::vector<uint32_t> src(size_t(at + n + 1)), dst(size_t(at + n + 1));
        std::vector<uint8_t> mask(size_t(at + n + 1));
        // Frequent shared values make key pixels, black, white and source equal to destination
        // common.
        const uint32_t shared[] = {kKey, 0x000000, 0xFFFFFF, 0x123456};
        for (auto* v : {&src, &dst})
          for (uint32_t& p : *v) p = rng() % 2 ? shared[rng() % 4] : rng() & 0xFFFFFF;
        // Runs of 0, 255 and mixed mask values, so whole vector blocks can hit the clear and solid
        // shortcuts.
        for (size_t i = 0; i < mask.size();) {  // runs of clear, solid and soft values
          const uint32_t kind = rng() % 3;
          for (size_t r = 1 + rng() % 12; r > 0 && i < mask.size(); --r, ++i)
            mask[i] = uint8_t(kind == 0 ? 0 : kind == 1 ? 255 : rng() % 256);
        }
        std::vector<uint32_t> want = dst;
        for (int i = 0; i < n; ++i) {
          const size_t j = size_t(at + i);
          // A fill has no rule: every pixel of the row becomes the first source pixel.
          want[j] = c.rule ? c.rule(src[j], dst[j], mask[j]) : src[size_t(at)];
        }
        c.run(ActiveKernels(), dst.data() + at, src.data() + at, mask.data() + at, n);
        ASSERT_EQ(dst, want) << c.name << " kernels=" << LevelName(level) << " n=" << n;
      }
    }
  }
}

TEST(BlendOps, FillKernelsMatchTheFormulasAtEveryLength) {
  struct FillCase {
    const char* name;
    std::function<void(const BlendKernels&, uint32_t* d, int n, uint32_t c)> run;
    std::function<uint32_t(uint32_t c, uint32_t d)> rule;
  };
  const std::vector<FillCase> cases = {
      {"fill_alpha", [](const BlendKernels& k, uint32_t* d, int n, uint32_t c) { k.fill_alpha(d, n, c, 99); },
       [](uint32_t c, uint32_t d) { return c == d ? d : RefBlend(c, d, 99); }},
      {"fill_add", [](const BlendKernels& k, uint32_t* d, int n, uint32_t c) { k.fill_add(d, n, c); },
       [](uint32_t c, uint32_t d) { return RefAdd(c, d, 256); }},
      {"fill_sub", [](const BlendKernels& k, uint32_t* d, int n, uint32_t c) { k.fill_sub(d, n, c); },
       [](uint32_t c, uint32_t d) {
         uint32_t out = 0;
         for (uint32_t k : kChannels) out |= (d & k) > (c & k) ? (d & k) - (c & k) : 0;
         return out;
       }},
  };
  std::mt19937 rng(8);
  for (KernelLevel level : AvailableLevels()) {
    KernelScope scope(level);
    for (const FillCase& c : cases) {
      for (int n = 0; n <= 40; ++n) {
        const uint32_t colour = rng() & 0xFFFFFF;
        // The row starts at element 1 and leaves two elements after it, so both sides check that
        // nothing outside the row is written.
        std::vector<uint32_t> dst(size_t(n) + 3);
        // About a third of the pixels equal the colour, for the equal-pixel shortcut of
        // fill_alpha.
        for (uint32_t& p : dst) p = rng() % 3 == 0 ? colour : rng() & 0xFFFFFF;
        std::vector<uint32_t> want = dst;
        for (int i = 0; i < n; ++i) want[size_t(i + 1)] = c.rule(colour, dst[size_t(i + 1)]);
        c.run(ActiveKernels(), dst.data() + 1, n, colour);
        ASSERT_EQ(dst, want) << c.name << " kernels=" << LevelName(level) << " n=" << n;
      }
    }
  }
}

// The gathering walk of rotation: every kernel set picks the same pixels, mirrored or not, also
// for walks whose accumulators pass 2^31.
TEST(BlendOps, AffineGatherPicksThePixelsOfTheWalk) {
  auto src = MakeSurface(37, 23);
  std::mt19937 rng(9);
  FillRandom(*src, rng, kKey);
  detail::LockedRows rows(src.get());
  std::vector<uint32_t> got(64);
  for (KernelLevel level : AvailableLevels()) {
    KernelScope scope(level);
    for (int trial = 0; trial < 300; ++trial) {
      const int n = 1 + int(rng() % 60);
      // Steps within (-2, 2) pixels; the start chosen so that the whole walk stays inside.
      const int64_t dx = int64_t(rng() % 262144) - 131072, dy = int64_t(rng() % 262144) - 131072;
      const int64_t span_x = int64_t(37) << 16, span_y = int64_t(23) << 16;
      // Bounds the start so that start + (n - 1) * step stays within [0, span) on each axis.
      const int64_t lo_x = std::max<int64_t>(0, -dx * (n - 1)), hi_x = span_x - std::max<int64_t>(0, dx * (n - 1));
      const int64_t lo_y = std::max<int64_t>(0, -dy * (n - 1)), hi_y = span_y - std::max<int64_t>(0, dy * (n - 1));
      // No start fits, so the trial is skipped.
      if (lo_x >= hi_x || lo_y >= hi_y) continue;
      const bool fh = rng() % 2, fv = rng() % 2;
      // Flipped axes start from column 36 or row 22 and count backwards, matching the expected
      // positions computed below.
      AffineWalk w{lo_x + int64_t(rng() % uint64_t(hi_x - lo_x)),
                   lo_y + int64_t(rng() % uint64_t(hi_y - lo_y)),
                   dx,
                   dy,
                   fh ? 36 : 0,
                   fh ? -1 : 1,
                   fv ? 22 : 0,
                   fv ? -1 : 1};
      // Far accumulators: a source rectangle reaching far right of a flipped picture.
      const bool far = trial % 5 == 0 && fh;
      // 40000 << 16 is 2621440000, above 2^31; moving the base by the same 40000 columns picks the
      // same pixels.
      const int64_t shift = far ? int64_t(40000) << 16 : 0;
      if (far) w.sx += shift, w.base_x += 40000;
      ActiveKernels().gather_affine(got.data(), n, rows.Row(0), src->Pitch(), w);
      for (int i = 0; i < n; ++i) {
        // The expected walk removes the shift again.
        const int64_t sx = w.sx + i * dx - shift, sy = w.sy + i * dy;
        const int x = fh ? 36 - int(sx >> 16) : int(sx >> 16), y = fv ? 22 - int(sy >> 16) : int(sy >> 16);
        ASSERT_EQ(got[size_t(i)], src->GetPixel(x, y)) << LevelName(level) << " trial=" << trial << " i=" << i;
      }
    }
  }
}

TEST(BlendOps, PatternFillsMatchTheFormulas) {
  for (KernelLevel level : AvailableLevels()) {
    KernelScope scope(level);
    for (int kind = 0; kind < 3; ++kind) {
      for (uint32_t seed = 1; seed <= 40; ++seed) {
        Fixture f(seed);
        const int l = f.Between(-20, 50), t = f.Between(-20, 30);
        const TRect dr = Rect(l, t, l + f.Between(1, 90), t + f.Between(1, 60));
        const int ox = f.Between(-100, 100), oy = f.Between(-100, 100);
        const int zx = f.Between(40, 800), zy = seed % 4 == 0 ? zx : f.Between(40, 800);
        const bool fh = f.rng() % 2, fv = f.rng() % 2, keyed = f.rng() % 2;
        const int alpha = std::array{255, 300, 511, f.Between(1, 254)}[seed % 4];
        const int pw = f.src->Width(), ph = f.src->Height();
        f.RandomClip();
        const auto before = Pixels(*f.dst);
        Mapping map;
        Rule rule;
        if (kind == 0) {
          f.dst->PatternFill(dr, f.src.get(), ox, oy, fh, fv);
          map = [=](int x, int y) -> std::optional<std::pair<int, int>> {
            if (x < dr.Left || y < dr.Top || x >= dr.Right || y >= dr.Bottom) return std::nullopt;
            // The pattern position is the distance from dr's corner plus the offset, wrapped by
            // the pattern size.
            const int px = int(detail::Mod(x - dr.Left + ox, pw)), py = int(detail::Mod(y - dr.Top + oy, ph));
            return std::pair{fh ? pw - 1 - px : px, fv ? ph - 1 - py : py};
          };
          rule = CopyRule();
        } else {
          if (kind == 1)
            f.dst->PatternFillZoom(dr, zx, zy, f.src.get(), ox, oy, keyed, fh, fv, alpha);
          else
            f.dst->PatternFillZoomMask(dr, zx, zy, f.src.get(), ox, oy, fh, fv, f.mask.get(), alpha);
          // 16.16 steps of 256 / Zoom, at most one pattern width, from the offset's pattern point.
          auto at = [](int64_t i, int zoom, int size, int offset) {
            const int64_t limit = int64_t(size) << 16;
            // 256 / zoom source pixels per destination pixel, in 16.16 and capped at one pattern
            // width; zoom 512 gives half a pixel, so each pattern pixel covers two destination
            // pixels.
            const int64_t step = std::min<int64_t>(int64_t(256.0 / zoom * 65536.0), limit);
            // Starts at the offset wrapped into the pattern and moved to 16.16, then wraps the
            // walk by the pattern width.
            return int(detail::Mod((detail::Mod(offset, size) << 16) + i * step, limit) >> 16);
          };
          map = [=](int x, int y) -> std::optional<std::pair<int, int>> {
            if (x < dr.Left || y < dr.Top || x >= dr.Right || y >= dr.Bottom) return std::nullopt;
            const int px = at(x - dr.Left, zx, pw, ox), py = at(y - dr.Top, zy, ph, oy);
            return std::pair{fh ? pw - 1 - px : px, fv ? ph - 1 - py : py};
          };
          // Keying applies only to the unmasked zoom, the mask only to the masked one.
          rule = Rule511(alpha, keyed && kind == 1, kind == 2);
        }
        const auto want = f.Expected(before, map, rule, kind == 2);
        ASSERT_EQ(Pixels(*f.dst), want) << "kind=" << kind << " kernels=" << LevelName(level) << " seed=" << seed;
      }
    }
  }
}

// Tiles the size of sr repeat with gaps gx and gy between them, shifted by the offsets; pixels in
// the gaps keep the destination. These run with the active kernel set only.
TEST(BlendOps, TilingMatchesTheFormulas) {
  struct TileOp {
    const char* name;
    bool masked;
    std::function<void(Fixture&, TRect dr, int gx, int gy, TRect sr, int alpha, int ox, int oy)> draw;
    Rule (*rule)(int alpha);
  };
  const std::vector<TileOp> ops = {
      {"TileDraw", false,
       [](Fixture& f, TRect dr, int gx, int gy, TRect sr, int, int ox, int oy) {
         f.dst->TileDraw(dr, gx, gy, f.src.get(), sr, true, ox, oy);
       },
       [](int) { return KeyedCopyRule(); }},
      {"TileDrawAlpha", false,
       [](Fixture& f, TRect dr, int gx, int gy, TRect sr, int a, int ox, int oy) {
         f.dst->TileDrawAlpha(dr, gx, gy, f.src.get(), sr, false, a, ox, oy);
       },
       [](int a) { return AlphaRule(uint32_t(a), false); }},
      {"TileDrawAdd", false,
       [](Fixture& f, TRect dr, int gx, int gy, TRect sr, int a, int ox, int oy) {
         f.dst->TileDrawAdd(dr, gx, gy, f.src.get(), sr, false, a, ox, oy);
       },
       [](int a) { return AddRule(uint32_t(a), true); }},
      {"TileDrawMask", true,
       [](Fixture& f, TRect dr, int gx, int gy, TRect sr, int, int ox, int oy) {
         f.dst->TileDrawMask(dr, gx, gy, f.src.get(), sr, f.mask.get(), ox, oy);
       },
       [](int) { return MaskRule(); }},
      {"TileDrawAlphaMask", true,
       [](Fixture& f, TRect dr, int gx, int gy, TRect sr, int a, int ox, int oy) {
         f.dst->TileDrawAlphaMask(dr, gx, gy, f.src.get(), sr, f.mask.get(), a, ox, oy);
       },
       [](int a) { return AlphaMaskRule(uint32_t(a)); }},
      {"TileDrawAddMask", true,
       [](Fixture& f, TRect dr, int gx, int gy, TRect sr, int a, int ox, int oy) {
         f.dst->TileDrawAddMask(dr, gx, gy, f.src.get(), sr, f.mask.get(), a, ox, oy);
       },
       [](int a) { return AddMaskRule(uint32_t(a)); }},
  };
  for (const TileOp& op : ops) {
    for (uint32_t seed = 1; seed <= 30; ++seed) {
      Fixture f(seed);
      const int sl = f.Between(0, 4), st = f.Between(0, 4);
      const TRect sr = Rect(sl, st, sl + f.Between(1, 9), st + f.Between(1, 7));
      const int l = f.Between(-20, 40), t = f.Between(-20, 20);
      const TRect dr = Rect(l, t, l + f.Between(1, 90), t + f.Between(1, 60));
      const int gx = f.Between(0, 4), gy = f.Between(0, 4), ox = f.Between(-50, 50), oy = f.Between(-50, 50);
      const int alpha = f.Between(1, 255);
      f.RandomClip();
      // Tiling must leave the clip rectangle as it found it.
      const TRect clip_before = f.dst->ClipRect;
      const auto before = Pixels(*f.dst);
      op.draw(f, dr, gx, gy, sr, alpha, ox, oy);
      const int pw = sr.Width(), ph = sr.Height();
      // The first tile's edge lies before dr by the offset wrapped into the tile size; with a tile
      // width of 5 and ox 7 it starts 2 pixels before dr.Left.
      const int64_t x0 = dr.Left - detail::Mod(ox, pw), y0 = dr.Top - detail::Mod(oy, ph);
      const Mapping map = [=](int x, int y) -> std::optional<std::pair<int, int>> {
        if (x < dr.Left || y < dr.Top || x >= dr.Right || y >= dr.Bottom) return std::nullopt;
        // Tiles repeat every tile width plus gap.
        const int u = int(detail::Mod(x - x0, pw + gx)), v = int(detail::Mod(y - y0, ph + gy));
        if (u >= pw || v >= ph) return std::nullopt;  // in a gap
        return std::pair{sr.Left + u, sr.Top + v};
      };
      const auto want = f.Expected(before, map, op.rule(alpha), op.masked);
      ASSERT_EQ(Pixels(*f.dst), want) << op.name << " seed=" << seed;
      ASSERT_EQ(f.dst->ClipRect, clip_before) << op.name << " seed=" << seed;
    }
  }
}

// A wave draws each run of rows with one offset as the target would draw it shifted by that
// offset and clipped to those rows; rows outside the wave stay untouched.
TEST(BlendOps, WaveForwardsEveryRowShiftedByItsOffset) {
  using Draw = std::function<void(TCustomDIBX & to, Fixture & f, int dx)>;
  // For each row of the wave, the reference draws the same operation shifted by that row's offset
  // and clipped to that row alone; the two surfaces must end up identical.
  struct WaveOp {
    const char* name;
    Draw draw;
  };
  const std::vector<WaveOp> ops = {
      {"DrawAlpha", [](TCustomDIBX& to, Fixture& f,
                       int dx) { to.DrawAlpha(3 + dx, -2, f.src.get(), Rect(1, 0, 9, 30), true, true, false, 140); }},
      {"DrawAddMask",
       [](TCustomDIBX& to, Fixture& f, int dx) {
         to.DrawAddMask(-1 + dx, 4, f.src.get(), Rect(0, 0, 9, 9), false, true, f.mask.get(), 90);
       }},
      {"StretchDraw",
       [](TCustomDIBX& to, Fixture& f, int dx) {
         to.StretchDraw(Rect(-5 + dx, 1, 40 + dx, 33), f.src.get(), Rect(0, 0, 9, 9), false, true, false, 255);
       }},
      {"DrawRotate",
       [](TCustomDIBX& to, Fixture& f, int dx) {
         to.DrawRotate(20 + dx, 15, 300, 200, f.src.get(), Rect(0, 0, 9, 9), 4, 4, 21, false, false, true, 200);
       }},
      {"PatternFillZoomMask",
       [](TCustomDIBX& to, Fixture& f, int dx) {
         to.PatternFillZoomMask(Rect(2 + dx, 3, 30 + dx, 25), 384, 512, f.src.get(), 1, 2, false, false, f.mask.get(),
                                300);
       }},
      {"FillRectSub",
       [](TCustomDIBX& to, Fixture&, int dx) { to.FillRectSub(Rect(5 + dx, 0, 25 + dx, 40), 0x302010); }},
  };
  for (const WaveOp& op : ops) {
    for (uint32_t seed = 1; seed <= 10; ++seed) {
      Fixture f(seed);
      auto reference = MakeSurface(f.dst->Width(), f.dst->Height());
      // The reference starts as an exact copy of the destination.
      reference->Assign(f.dst.get());
      TDIBXWave wave;
      wave.SetTarget(f.dst.get());
      // The wave may start above the surface; the rows above it are skipped by the loop bounds.
      wave.OriginY = f.Between(-5, 10);
      wave.SetSize(f.dst->Width(), f.Between(1, 30), 32);
      // Every third seed uses one offset for all rows.
      for (int32_t& o : wave.RowOffsets) o = seed % 3 == 0 ? 2 : f.Between(-3, 3);
      // Drawn through the wave with no extra shift; the wave applies the row offsets itself.
      op.draw(wave, f, 0);
      // Only rows inside both the wave and the surface are redrawn in the reference.
      for (int y = std::max(0, wave.OriginY); y < std::min(f.dst->Height(), wave.OriginY + wave.Height()); ++y) {
        reference->SetClipRect(Rect(0, y, reference->Width(), y + 1));
        op.draw(*reference, f, wave.RowOffsets[size_t(y - wave.OriginY)]);
      }
      ASSERT_EQ(Pixels(*f.dst), Pixels(*reference)) << op.name << " seed=" << seed;
      ASSERT_EQ(f.dst->ClipRect.Right, 0) << op.name;  // the target's clip rectangle is restored
    }
  }
}

}  // namespace
}  // namespace mira::test
