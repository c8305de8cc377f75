// Focused behaviour of the surfaces: clip rectangle, colour key, the alpha edge cases, rotation,
// wide stretching, tiling and pattern fills.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "common/error.h"
#include "graphics/color_convert.h"
#include "graphics/dibx_wave.h"
#include "surface_test_support.h"

namespace mira::test {
namespace {

// A w x h picture whose pixel (x, y) is 0x00xxyy01, so every position is recognisable.
std::unique_ptr<TDIBX> Numbered(int w, int h) {
  // Draws onto a fresh surface of the default 32-bit format from MakeSurface.
  auto s = MakeSurface(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s->SetPixel(x, y, uint32_t(x) << 16 | uint32_t(y) << 8 | 1);
  return s;
}
// The value Numbered stores at (x, y), used to check where a source pixel ended up.
uint32_t At(int x, int y) { return uint32_t(x) << 16 | uint32_t(y) << 8 | 1; }

TEST(Surface, NewSurfaceAndFormats) {
  // A surface that has not been sized yet is 1 pixel wide and reports 15 bits, stored in 16.
  TDIBX s;
  EXPECT_EQ(s.Width(), 1);
  EXPECT_EQ(s.BitCount(), 15);
  EXPECT_EQ(s.StoredBitCount(), 16);
  s.SetSize(3, 2, 16);
  // 16-bit is 5-6-5: green starts at bit 5 and red at bit 11.
  EXPECT_EQ(s.GShift(), 5);
  EXPECT_EQ(s.RShift(), 11);
  s.SetSize(3, 2, 32);
  // Three 32-bit pixels make a 12-byte row.
  EXPECT_EQ(s.Pitch(), 12);
  EXPECT_EQ(s.RShift(), 16);
  // 12 bits is not an accepted depth; the next two lines show that a very large or negative size
  // is refused too.
  EXPECT_THROW(s.SetSize(3, 2, 12), EDataError);
  EXPECT_THROW(s.SetSize(100000, 100000, 32), EDataError);
  EXPECT_THROW(s.SetSize(-1, 2, 32), EDataError);
  s.Release();
  EXPECT_TRUE(s.IsEmpty());
}

TEST(Surface, ColorToPixelPerFormat) {
  TDIBX s;
  s.SetSize(1, 1, 32);
  // The red byte sits lowest in a colour, so the 32-bit pixel swaps the red and blue bytes.
  EXPECT_EQ(s.ColorToPixel(0x00332211), 0x00112233);
  // Any negative colour turns into -1.
  EXPECT_EQ(s.ColorToPixel(-5), -1);
  s.SetSize(1, 1, 16);
  EXPECT_EQ(s.ColorToPixel(0x00FFFFFF), 0xFFFF);
  // 0xFF is red in colour order and lands in the top five bits, 0xF800.
  EXPECT_EQ(s.ColorToPixel(0x000000FF), 0xF800);
  s.SetSize(1, 1, 15);
  EXPECT_EQ(s.ColorToPixel(0x0000FF00), 0x03E0);
  s.SetSize(1, 1, 8);
  // At 8 bits a colour passes through unchanged.
  EXPECT_EQ(s.ColorToPixel(0x00123456), 0x00123456);
  BuildColorTables(16);
  EXPECT_EQ(ColorTables().Grey16[255], 0xFFFF);
  // Grey 8 gives 8 >> 3 = 1 for red and blue and 8 >> 2 = 2 for green.
  EXPECT_EQ(ColorTables().Grey16[8], (1 << 11) | (2 << 5) | 1);
  EXPECT_EQ(ColorTables().Grey32[0x80], 0x808080u);
  BuildColorTables(15);
  // Rebuilding for 15 bits changes the grey table to 5-5-5, so white is 0x7FFF.
  EXPECT_EQ(ColorTables().Grey16[255], 0x7FFF);
}

TEST(Surface, AddClipRectGrowsWithinTheSurface) {
  auto s = MakeSurface(100, 50);
  // Right = 0 means no clip; a rectangle wholly off the surface leaves it that way.
  s->AddClipRect(Rect(200, 200, 300, 300));  // outside: unchanged
  EXPECT_EQ(s->ClipRect.Right, 0);
  s->AddClipRect(Rect(-10, 10, 20, 20));
  EXPECT_EQ(s->ClipRect, Rect(0, 10, 20, 20));
  s->AddClipRect(Rect(50, 40, 150, 45));
  // The new rectangle is joined to the old one, and its right edge of 150 is held at the surface
  // width of 100.
  EXPECT_EQ(s->ClipRect, Rect(0, 10, 100, 45));
  s->AddClipRect(Rect(500, 0, 600, 10));
  EXPECT_EQ(s->ClipRect, Rect(0, 10, 100, 45));

  s->Fill(0);
  s->FillRect(Rect(0, 0, 100, 50), 7);
  // FillRect keeps to the clip, so row 5, above the clip top of 10, stays 0.
  EXPECT_EQ(s->GetPixel(5, 5), 0u);
  EXPECT_EQ(s->GetPixel(5, 15), 7u);
  s->ResetClipRect();
  EXPECT_EQ(s->GetClipRect(), Rect(0, 0, 100, 50));
  s->Fill(9);
  for (uint32_t p : Pixels(*s)) ASSERT_EQ(p, 9u);
}

TEST(Surface, AlphaEdgeCases) {
  auto dst = MakeSurface(2, 1), src = MakeSurface(2, 1), mask = MakeSurface(2, 1, 8);
  src->Fill(0xFFFFFF);
  mask->Fill(255);
  dst->Fill(0);
  dst->DrawAlpha(0, 0, src.get(), Rect(0, 0, 2, 1), false, false, false, 255);
  // Alpha 255 is not fully opaque: white over black gives 254 per channel.
  EXPECT_EQ(dst->GetPixel(0, 0), 0xFEFEFEu);  // (255 * 255) >> 8
  dst->Fill(0);
  dst->DrawMask(0, 0, src.get(), Rect(0, 0, 2, 1), false, false, mask.get());
  // A mask value of 255 gives the source in full, unlike alpha 255 above.
  EXPECT_EQ(dst->GetPixel(0, 0), 0xFFFFFFu);
  // Equal pixels are left alone by alpha fills.
  dst->SetPixel(0, 0, 0x102030);
  dst->SetPixel(1, 0, 0x000000);
  dst->FillRectAlpha(Rect(0, 0, 2, 1), 0x102030, 128);
  EXPECT_EQ(dst->GetPixel(0, 0), 0x102030u);
  // Black under 0x102030 at 128: 0x10 * 128 >> 8 = 0x08, 0x20 gives 0x10 and 0x30 gives 0x18.
  EXPECT_EQ(dst->GetPixel(1, 0), 0x081018u);
  // Alpha 0 draws nothing; over-range alpha is held to the operation's range.
  dst->Fill(0x010101);
  dst->DrawAlpha(0, 0, src.get(), Rect(0, 0, 2, 1), false, false, false, 0);
  EXPECT_EQ(dst->GetPixel(0, 0), 0x010101u);
  dst->DrawAdd(0, 0, src.get(), Rect(0, 0, 2, 1), false, false, false, 1000);
  // Alpha 1000 is held to the additive range, and white added to 0x010101 saturates at 0xFFFFFF.
  EXPECT_EQ(dst->GetPixel(0, 0), 0xFFFFFFu);
}

TEST(Surface, ColorKey) {
  auto dst = MakeSurface(3, 1), src = MakeSurface(3, 1);
  src->SetPixel(0, 0, 0xFFFFFFFF);  // equals -1 as a signed value, but a key of -1 means none
  src->SetPixel(1, 0, 0x00FF00);
  src->SetPixel(2, 0, 0x000010);
  dst->Fill(0x000001);
  dst->Draw(0, 0, src.get(), Rect(0, 0, 3, 1), true, false, false);
  // With no key set, Transparent draws every pixel, 0xFFFFFFFF included.
  EXPECT_EQ(Pixels(*dst), (std::vector<uint32_t>{0xFFFFFFFF, 0x00FF00, 0x000010}));
  src->ColorKey = 0x00FF00;
  dst->Fill(0x000001);
  dst->Draw(0, 0, src.get(), Rect(0, 0, 3, 1), true, false, false);
  EXPECT_EQ(dst->GetPixel(1, 0), 0x000001u);
  dst->DrawAdd(0, 0, src.get(), Rect(0, 0, 3, 1), false, false, false, 255);
  EXPECT_EQ(dst->GetPixel(1, 0), 0x000001u);
  // Pixel 2 holds 0x10 from the previous Draw, and 0x10 + 0x0F = 0x1F.
  EXPECT_EQ(dst->GetPixel(2, 0), 0x00001Fu);  // 0x10 + (255 * 0x10 >> 8)
}

TEST(Surface, FlippedDrawClippedOnTheLeftLosesRightSourceColumns) {
  auto src = Numbered(5, 1), dst = MakeSurface(10, 1);
  dst->SetClipRect(Rect(2, 0, 10, 1));
  // The clip starts at x = 2, so only destination columns 2 to 4 are drawn.
  dst->Draw(0, 0, src.get(), Rect(0, 0, 5, 1), false, true, false);
  // Destination 0..4 would show source 4..0; the clip removes source columns 4 and 3.
  EXPECT_EQ(dst->GetPixel(1, 0), 0u);
  EXPECT_EQ(dst->GetPixel(2, 0), At(2, 0));
  EXPECT_EQ(dst->GetPixel(4, 0), At(0, 0));
}

TEST(Surface, SourceRectangleBeyondTheSourceIsLimitedToItsPixels) {
  auto src = Numbered(4, 4), dst = MakeSurface(10, 10);
  // The rectangle starts at (-2, -1), so source (0, 0) lands at (2 + 2, 2 + 1) = (4, 3).
  dst->Draw(2, 2, src.get(), Rect(-2, -1, 8, 8), false, false, false);
  EXPECT_EQ(dst->GetPixel(4, 3), At(0, 0));
  EXPECT_EQ(dst->GetPixel(3, 3), 0u);
  // The last source pixel, (3, 3), lands at (7, 6); the source ends there, so (8, 6) stays empty.
  EXPECT_EQ(dst->GetPixel(7, 6), At(3, 3));
  EXPECT_EQ(dst->GetPixel(8, 6), 0u);
}

TEST(Surface, DrawingOntoItselfReadsTheOriginalPicture) {
  auto s = Numbered(6, 6);
  auto expected = Numbered(6, 6);
  auto copy = Numbered(6, 6);
  expected->Draw(1, 1, copy.get(), Rect(0, 0, 5, 5), false, false, false);
  // The source and destination overlap by a shift of one pixel; the result must match drawing from
  // a separate copy.
  s->Draw(1, 1, s.get(), Rect(0, 0, 5, 5), false, false, false);
  EXPECT_EQ(Pixels(*s), Pixels(*expected));
}

TEST(Surface, WrongFormatsAreRefused) {
  auto dst = MakeSurface(4, 4), src = MakeSurface(4, 4), m32 = MakeSurface(4, 4), s16 = MakeSurface(4, 4, 16);
  // A mask must be an 8-bit surface, so a 32-bit one is refused.
  EXPECT_THROW(dst->DrawMask(0, 0, src.get(), Rect(0, 0, 4, 4), false, false, m32.get()), EDataError);
  // A 16-bit source cannot be drawn onto a 32-bit surface.
  EXPECT_THROW(dst->Draw(0, 0, s16.get(), Rect(0, 0, 4, 4), false, false, false), EDataError);
  // A mask smaller than the source rectangle draws nothing.
  auto small = MakeSurface(2, 2, 8);
  small->Fill(255);
  src->Fill(0x55);
  // The mask is 2 x 2 while the source rectangle is 4 x 4, so even pixel (0, 0), which the mask
  // covers, stays 0.
  dst->DrawMask(0, 0, src.get(), Rect(0, 0, 4, 4), false, false, small.get());
  EXPECT_EQ(dst->GetPixel(0, 0), 0u);
}

TEST(Surface, RotationSpecialCases) {
  auto src = Numbered(5, 3);
  auto a = MakeSurface(20, 20), b = MakeSurface(20, 20);
  // Zoom 256 is 100 %, the pivot is the top-left corner and the angle is 0, so this must equal a
  // plain Draw at (4, 6).
  a->DrawRotate(4, 6, 256, 256, src.get(), Rect(0, 0, 5, 3), 0, 0, 0, false, false, false, 255);
  b->Draw(4, 6, src.get(), Rect(0, 0, 5, 3), false, false, false);
  EXPECT_EQ(Pixels(*a), Pixels(*b));
  // A quarter turn clockwise: the top source row becomes the right column, left to right
  // turning into top to bottom.
  auto q = MakeSurface(20, 20);
  // Angle 64 is a quarter turn; the checks below show source (x, y) landing at (10 - y, 10 + x).
  q->DrawRotate(10, 10, 256, 256, src.get(), Rect(0, 0, 5, 3), 0, 0, 64, false, false, false, 255);
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y < 3; ++y) EXPECT_EQ(q->GetPixel(10 - y, 10 + x), At(x, y)) << x << "," << y;
  // Pixel (11, 10), to the right of the pivot, gets no source pixel.
  EXPECT_EQ(q->GetPixel(11, 10), 0u);
  // Alpha 300 adds with strength 44.
  auto one = MakeSurface(1, 1), d = MakeSurface(4, 4);
  one->Fill(0xFFFFFF);
  d->Fill(0x101010);
  // Alpha 300 adds at strength 300 - 256 = 44.
  d->DrawRotate(1, 1, 256, 256, one.get(), Rect(0, 0, 1, 1), 0, 0, 0, false, false, false, 300);
  EXPECT_EQ(d->GetPixel(1, 1), 0x101010u + 0x2B2B2Bu);  // (44 * 255) >> 8 = 43
  // Zero zoom draws nothing.
  d->DrawRotate(1, 1, 0, 256, one.get(), Rect(0, 0, 1, 1), 0, 0, 0, false, false, false, 255);
  // The pixel keeps 0x101010 + 0x2B2B2B from the previous call.
  EXPECT_EQ(d->GetPixel(1, 1), 0x3B3B3Bu);
}

TEST(Surface, StretchWiderThanTheColumnTableDrawsEveryColumn) {
  auto src = Numbered(100, 2), dst = MakeSurface(2000, 4);
  // The destination starts at -100, so the visible column x takes source column (x + 100) * step
  // >> 16.
  dst->StretchDraw(Rect(-100, 0, 1900, 4), src.get(), Rect(0, 0, 100, 2), false, false, false, 255);
  // 100 / 2000 * 65536 = 3276.8, truncated to 3276; for x = 1899 this gives 1999 * 3276 >> 16 =
  // 99.
  const int64_t step = int64_t(100.0 / 2000.0 * 65536.0);  // truncated 16.16 step
  for (int x = 0; x < 1900; ++x) ASSERT_EQ(dst->GetPixel(x, 3), At(int((x + 100) * step >> 16), 1)) << x;
  // Column 1900 lies at the rectangle's right edge and is not drawn.
  EXPECT_EQ(dst->GetPixel(1900, 0), 0u);
  // Flipped: the same columns in mirror order.
  dst->StretchDraw(Rect(0, 0, 2000, 4), src.get(), Rect(0, 0, 100, 2), false, true, false, 255);
  EXPECT_EQ(dst->GetPixel(0, 0), At(99, 0));
  EXPECT_EQ(dst->GetPixel(1999, 0), At(0, 0));
}

TEST(Surface, TilingWithGapsAndOffsets) {
  auto src = Numbered(3, 2), dst = MakeSurface(20, 10);
  const uint32_t bg = 0x777777;
  dst->Fill(bg);
  dst->SetClipRect(Rect(0, 0, 18, 10));
  // The arguments give gaps of 2 and 1 and a pattern offset of (4, -1); the clip set above ends
  // the tiling at x = 18 instead of 19.
  dst->TileDraw(Rect(1, 1, 19, 9), 2, 1, src.get(), Rect(0, 0, 3, 2), false, 4, -1);
  // Period 5 x 3; the first tile starts with pattern point (4 mod 3, -1 mod 2) = (1, 1).
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 20; ++x) {
      uint32_t want = bg;
      if (x >= 1 && x < 18 && y >= 1 && y < 9) {
        // px 3 and 4 fall in the horizontal gap and py 2 in the vertical one, which keep the
        // background; at x = 1, px = 1.
        const int px = (x - 1 + 1) % 5, py = (y - 1 + 1) % 3;
        if (px < 3 && py < 2) want = At(px, py);
      }
      ASSERT_EQ(dst->GetPixel(x, y), want) << x << "," << y;
    }
  }
  EXPECT_EQ(dst->ClipRect, Rect(0, 0, 18, 10));  // restored
}

TEST(Surface, TileStretchPlacesZoomedTiles) {
  auto src = Numbered(2, 2), dst = MakeSurface(12, 4);
  // Zoom 200 %: tiles 4 x 4 every 6 pixels (step 3 at 200 %), offset 3 -> remainder 3.
  dst->TileStretch(Rect(0, 0, 12, 4), 3, 2, 512, 512, src.get(), Rect(0, 0, 2, 2), false, false, false, 255, 3, 0);
  // At 200 % each source pixel is 2 wide, so -3 and -2 show source column 0 and -1 and 0 show
  // column 1.
  EXPECT_EQ(dst->GetPixel(0, 0), At(1, 0));  // tile starting at -3 covers -3..0
  EXPECT_EQ(dst->GetPixel(1, 0), 0u);        // gap
  // The next tile's first two columns, 3 and 4, show source column 0.
  EXPECT_EQ(dst->GetPixel(3, 0), At(0, 0));  // next tile at 3
  EXPECT_EQ(dst->GetPixel(6, 2), At(1, 1));
  EXPECT_EQ(dst->GetPixel(9, 0), At(0, 0));
}

TEST(Surface, PatternFills) {
  auto pat = Numbered(3, 2), dst = MakeSurface(10, 6);
  // The offset (2, 1) makes destination (1, 1) show pattern point (2, 1).
  dst->PatternFill(Rect(1, 1, 9, 5), pat.get(), 2, 1, false, false);
  for (int y = 1; y < 5; ++y)
    for (int x = 1; x < 9; ++x) ASSERT_EQ(dst->GetPixel(x, y), At((x - 1 + 2) % 3, (y - 1 + 1) % 2));
  EXPECT_EQ(dst->GetPixel(0, 0), 0u);
  dst->PatternFill(Rect(0, 0, 10, 6), pat.get(), 0, 0, true, true);
  // Flipping both ways puts the last pattern pixel, (2, 1), at the origin.
  EXPECT_EQ(dst->GetPixel(0, 0), At(2, 1));
  // Zoom 200 %: each pattern pixel covers two destination pixels.
  dst->PatternFillZoom(Rect(0, 0, 10, 6), 512, 512, pat.get(), 0, 0, false, false, false, 255);
  EXPECT_EQ(dst->GetPixel(1, 1), At(0, 0));
  EXPECT_EQ(dst->GetPixel(2, 3), At(1, 1));
  // Zoom 512 halves the coordinates: (7, 4) gives pattern (3 mod 3, 2 mod 2) = (0, 0).
  EXPECT_EQ(dst->GetPixel(7, 4), At(0, 0));
  // Frames: four strips.
  auto f = MakeSurface(6, 6);
  // The strips are 2 wide and coloured 5, so the centre (2, 2) stays 0 while (1, 3) in the left
  // strip and (3, 5) in the bottom strip are set.
  f->FrameRect(Rect(0, 0, 6, 6), 2, 5);
  EXPECT_EQ(f->GetPixel(2, 2), 0u);
  EXPECT_EQ(f->GetPixel(1, 3), 5u);
  EXPECT_EQ(f->GetPixel(3, 5), 5u);
}

TEST(Surface, EightBitSurfacesFillAndCopy) {
  auto m = MakeSurface(5, 3, 8), n = MakeSurface(5, 3, 8);
  // An 8-bit pixel keeps only the low byte, 0xAB.
  m->Fill(0x1AB);
  EXPECT_EQ(m->GetPixel(4, 2), 0xABu);
  m->SetPixel(1, 1, 3);
  m->ColorKey = 0xAB;
  // Every pixel but (1, 1) matches the key and is skipped; FlipH moves (1, 1) to (3, 1).
  n->Draw(0, 0, m.get(), Rect(0, 0, 5, 3), true, true, false);
  EXPECT_EQ(n->GetPixel(3, 1), 3u);
  EXPECT_EQ(n->GetPixel(0, 0), 0u);
  n->Assign(m.get());
  EXPECT_EQ(Pixels(*n), Pixels(*m));
}

// Positions, sizes and zooms come from scripts: extreme values draw what lies on the surface (or
// nothing) without overflowing the arithmetic or looping for long.
TEST(Surface, ExtremeArgumentsStayWithinTheSurface) {
  auto src = Numbered(4, 4), mask = MakeSurface(4, 4, 8), dst = MakeSurface(16, 8);
  mask->Fill(128);
  // The width and height of this rectangle do not fit in 32 bits.
  const TRect huge = Rect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  const TRect all = Rect(0, 0, 4, 4);
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"Draw far", [&] { dst->Draw(INT32_MAX, INT32_MIN, src.get(), all, false, true, true); }},
      {"Draw huge source", [&] { dst->DrawAlpha(-3, -3, src.get(), huge, false, true, false, 100); }},
      {"FillRect huge", [&] { dst->FillRectAdd(huge, 0x010101); }},
      {"FrameRect huge", [&] { dst->FrameRect(huge, INT32_MAX, 1); }},
      {"StretchDraw huge", [&] { dst->StretchDraw(huge, src.get(), all, false, true, true, 255); }},
      {"StretchDrawMask huge source",
       [&] { dst->StretchDrawAddMask(Rect(0, 0, 16, 8), src.get(), huge, false, false, mask.get(), 9); }},
      {"DrawRotate huge zoom",
       [&] { dst->DrawRotate(8, 4, INT32_MAX, 1, src.get(), all, 2, 2, 77, false, true, false, 300); }},
      {"DrawRotate far",
       [&] {
         dst->DrawRotate(INT32_MIN, INT32_MAX, 256, 256, src.get(), all, INT32_MAX, 0, 3, false, false, false, 255);
       }},
      {"TileDraw huge",
       [&] { dst->TileDraw(huge, INT32_MAX, INT32_MIN, src.get(), all, false, INT32_MIN, INT32_MAX); }},
      {"TileStretch huge zoom",
       [&] {
         dst->TileStretch(huge, INT32_MAX, 1, INT32_MAX, 1, src.get(), all, false, false, false, 255, INT32_MIN,
                          INT32_MAX);
       }},
      {"PatternFillZoom huge",
       [&] { dst->PatternFillZoom(huge, INT32_MAX, 1, src.get(), INT32_MIN, INT32_MAX, false, true, true, 511); }},
      {"PatternFill huge offsets", [&] { dst->PatternFill(huge, src.get(), INT32_MIN, INT32_MAX, false, false); }},
      {"DrawRotateMask far pivot",
       [&] {
         dst->DrawRotateMask(0, 0, 256, 256, src.get(), all, INT32_MIN, INT32_MAX, 64, true, true, mask.get(), 200);
       }},
      {"RotatedBounds far pivot",
       [&] { (void)dst->RotatedBounds(0, 0, INT32_MIN, INT32_MIN, 9, huge, INT32_MAX, 1, 0, 0, true, true); }},
      {"DrawMonoGlyph huge source",
       [&] {
         auto bits = MakeSurface(8, 8, 1);
         dst->DrawMonoGlyph(INT32_MIN, INT32_MAX, bits.get(), all, 5, true, true, 255, 4);
       }},
      {"FrameRectPattern huge", [&] { dst->FrameRectPattern(huge, INT32_MIN, src.get(), INT32_MAX, 0); }},
      {"DrawCoverage far", [&] { dst->DrawCoverage(INT32_MAX, INT32_MAX, mask.get(), all, true, true, 5, 200); }},
      {"DrawIndexedAdd huge source",
       [&] { dst->DrawIndexedAdd(INT32_MIN, 0, mask.get(), huge, 0, true, true, 255, std::vector<uint32_t>(256, 1)); }},
      {"StretchIndexedAdd huge",
       [&] { dst->StretchIndexedAdd(huge, mask.get(), all, 0, true, false, 255, std::vector<uint32_t>(256, 1)); }},
      {"TileStretchMask huge zoom",
       [&] {
         dst->TileStretchMask(huge, 1, INT32_MAX, 1, INT32_MAX, src.get(), all, mask.get(), true, true, 400, INT32_MAX,
                              INT32_MIN);
       }},
      {"wave far offsets",
       [&] {
         TDIBXWave wave;
         wave.SetTarget(dst.get());
         wave.OriginY = 0;
         wave.SetSize(16, 8, 32);
         wave.RowOffsets = {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, 1, 2, 3, 4};
         wave.AddClipRect(huge);
         wave.Draw(INT32_MAX, 0, src.get(), all, false, false, false);
         wave.StretchDraw(huge, src.get(), all, false, false, false, 255);
       }},
  };
  // SCOPED_TRACE puts the call's name on any failure inside this iteration.
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    // Resets the clip each time, since the wave call sets a clip on dst through AddClipRect.
    dst->ResetClipRect();
    EXPECT_NO_THROW(call());
  }
}

}  // namespace
}  // namespace mira::test
