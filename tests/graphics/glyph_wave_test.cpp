// Glyphs, coverage, indexed drawing and the wave surface's forwarding.
#include <gtest/gtest.h>

#include <array>

#include "common/error.h"
#include "graphics/dibx_wave.h"
#include "surface_test_support.h"

namespace mira::test {
namespace {

// With a source rectangle 8 wide and the last argument 4, only two destination pixels receive
// blocks, so pixel 2 is a control that must stay black; a last argument of 0 is rejected further
// down.
TEST(Glyph, MonoGlyphCountsInkPerFourByFourBlock) {
  // 8 x 4 bits: the left block all ink (0-bits), the right block with 4 ink bits.
  auto src = MakeSurface(8, 4, 1);
  // In this 1-bit glyph a 1-bit is background, so after this fill only the pixels cleared below
  // count as ink.
  src->Fill(1);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) src->SetPixel(x, y, 0);
  // Column 5 in each of the four rows gives the right block exactly four ink bits out of sixteen.
  for (int y = 0; y < 4; ++y) src->SetPixel(5, y, 0);
  auto dst = MakeSurface(3, 1);
  dst->Fill(0x000000);
  dst->DrawMonoGlyph(0, 0, src.get(), Rect(0, 0, 8, 4), 0xFFFFFF, false, false, 255, 4);
  // The expression reduces to 0xFFFFFF: the shifts clear the low nibble and OR-ing 0x0F0F0F puts
  // it back, so a full block at alpha 255 gives the full colour.
  EXPECT_EQ(dst->GetPixel(0, 0), 0xFFFFFFu >> 4 << 4 | 0x0F0F0F);  // 255 * 16 >> 4 per channel
  EXPECT_EQ(dst->GetPixel(1, 0), 0x3F3F3Fu);                       // 255 * 4 >> 4
  EXPECT_EQ(dst->GetPixel(2, 0), 0u);                              // outside SrcRect / 4
  // Flipped: the blocks swap places; Alpha scales the count: (128 * 16) >> 8 = 8.
  dst->Fill(0);
  // FlipH mirrors the blocks, so output pixel 1 now holds the full left block and pixel 0 the
  // sparse right one.
  dst->DrawMonoGlyph(0, 0, src.get(), Rect(0, 0, 8, 4), 0xFFFFFF, true, false, 128, 4);
  // Sixteen ink bits at alpha 128 count as (128 * 16) >> 8 = 8, and 255 * 8 >> 4 = 127 = 0x7F per
  // channel.
  EXPECT_EQ(dst->GetPixel(1, 0), 0x7F7F7Fu);
  EXPECT_EQ(dst->GetPixel(0, 0), 0x1F1F1Fu);  // (128 * 4) >> 8 = 2 -> 255 * 2 >> 4
  EXPECT_THROW(dst->DrawMonoGlyph(0, 0, src.get(), Rect(0, 0, 8, 4), 0, false, false, 255, 0), EDataError);
  // A source rectangle outside the 1-bit picture draws nothing.
  dst->Fill(5);
  // A 12-wide rectangle reaches past the 8-wide bit picture, and the call leaves pixel 0 at its
  // fill value.
  dst->DrawMonoGlyph(0, 0, src.get(), Rect(0, 0, 12, 4), 0, false, false, 255, 4);
  EXPECT_EQ(dst->GetPixel(0, 0), 5u);
}

// Codes in the 4-bit glyph: 1 picks colours[0], 2 colours[1], 3 colours[2], and 0 leaves the
// destination's share.
TEST(Glyph, CodedGlyphMixesBodyEdgeAndShadow) {
  auto src = MakeSurface(8, 4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) src->SetPixel(x, y, 1);  // left block: all body
  // Right block: 8 edge, 4 shadow, 4 empty.
  for (int y = 0; y < 4; ++y)
    for (int x = 4; x < 8; ++x) src->SetPixel(x, y, y < 2 ? 2 : x < 6 ? 3 : 0);
  const std::array<uint32_t, 3> colours{0x0000FF, 0x00FF00, 0xFF0000};
  auto dst = MakeSurface(2, 1);
  dst->Fill(0x808080);
  dst->DrawCodedGlyph(0, 0, src.get(), Rect(0, 0, 8, 4), colours, false, false, 255, 4);
  EXPECT_EQ(dst->GetPixel(0, 0), 0x0000FFu);
  // Weights 8 * 256 (edge), 4 * 256 (shadow), 4 * 256 (destination) out of 4096.
  const uint32_t r = (4 * 256 * 255 + 4 * 256 * 0x80) >> 12, g = (8 * 256 * 255 + 4 * 256 * 0x80) >> 12,
                 b = (4 * 256 * 0x80) >> 12;
  EXPECT_EQ(dst->GetPixel(1, 0), r << 16 | g << 8 | b);
  // Additive: the destination keeps its weight and channels saturate.
  dst->Fill(0xF0F0F0);
  // At alpha 511 the body colour 0x0000FF is added to 0xF0F0F0, so blue saturates at 0xFF while
  // red and green keep 0xF0.
  dst->DrawCodedGlyph(0, 0, src.get(), Rect(0, 0, 8, 4), colours, false, false, 511, 4);
  EXPECT_EQ(dst->GetPixel(0, 0), 0xF0F0FFu);
}

TEST(Glyph, CoverageAndIndexedDrawing) {
  auto cov = MakeSurface(3, 1, 8);
  cov->SetPixel(0, 0, 255);
  cov->SetPixel(1, 0, 128);
  auto dst = MakeSurface(3, 1);
  // The third coverage value is 0, so that pixel stays black in both calls.
  dst->DrawCoverage(0, 0, cov.get(), Rect(0, 0, 3, 1), false, false, 0xFFFFFF, 255);
  EXPECT_EQ(Pixels(*dst), (std::vector<uint32_t>{0xFEFEFE, 0x7F7F7F, 0}));
  dst->Fill(0);
  dst->DrawCoverage(0, 0, cov.get(), Rect(0, 0, 3, 1), false, false, 0xFFFFFF, 128);
  EXPECT_EQ(Pixels(*dst), (std::vector<uint32_t>{0x7F7F7F, 0x3F3F3F, 0}));

  auto idx = MakeSurface(3, 1, 4);
  idx->SetPixel(0, 0, 1);
  idx->SetPixel(1, 0, 2);
  idx->SetPixel(2, 0, 3);
  // Index 3 becomes the key; pixel 2 shows that it is never drawn.
  idx->ColorKey = 3;
  std::array<uint32_t, 16> colours{};
  colours[1] = 0x102030;
  colours[2] = 0xFFFFFF;
  dst->Fill(0xFFFFFF);
  dst->SetPixel(0, 0, 0x010101);
  // Alpha 511 adds colours[1] at strength 255: 0x10 * 255 >> 8 = 0x0F, 0x20 gives 0x1F, 0x30 gives
  // 0x2F.
  dst->DrawIndexed4(0, 0, idx.get(), Rect(0, 0, 3, 1), false, false, 256 + 255, colours);
  // Additive skips white destinations; the key index is never drawn.
  EXPECT_EQ(Pixels(*dst), (std::vector<uint32_t>{0x010101 + 0x0F1F2F, 0xFFFFFF, 0xFFFFFF}));
  // FlipH sends key index 3 to output pixel 0, which keeps 0x102030 from the first call; index 1
  // lands on pixel 2.
  dst->DrawIndexed4(0, 0, idx.get(), Rect(0, 0, 3, 1), true, false, 255, colours);
  EXPECT_EQ(Pixels(*dst), (std::vector<uint32_t>{0x102030, 0xFFFFFF, 0x102030}));
  // Four entries cannot cover the sixteen values a 4-bit index can take, and the call throws
  // EDataError.
  EXPECT_THROW(dst->DrawIndexed4(0, 0, idx.get(), Rect(0, 0, 3, 1), false, false, 255, std::span(colours).first(4)),
               EDataError);

  auto fire = MakeSurface(2, 1, 8);
  fire->SetPixel(0, 0, 10);
  fire->SetPixel(1, 0, 200);
  std::array<uint32_t, 256> ramp{};
  for (int i = 0; i < 256; ++i) ramp[size_t(i)] = uint32_t(i) << 16;
  dst->Fill(0x000001);
  // Index 10 leaves its pixel at 0x000001 with the 100 passed here; index 200 adds ramp[200] at
  // alpha 255, 200 * 255 >> 8 = 199 = 0xC7 red.
  dst->DrawIndexedAdd(0, 0, fire.get(), Rect(0, 0, 2, 1), 100, false, false, 255, ramp);
  EXPECT_EQ(Pixels(*dst), (std::vector<uint32_t>{0x000001, 0xC70001, 0x000001}));
  auto wide = MakeSurface(4, 1);
  // Stretching 2 columns to 4 gives each source pixel two destination columns; the blue low byte
  // is 0 because this surface was never filled.
  wide->StretchIndexedAdd(Rect(0, 0, 4, 1), fire.get(), Rect(0, 0, 2, 1), 100, false, false, 255, ramp);
  EXPECT_EQ(Pixels(*wide), (std::vector<uint32_t>{0, 0, 0xC70000, 0xC70000}));
}

// Counts the calls it receives from a wave.
class CountingTarget : public TDIBX {
 public:
  // Number of DrawAlpha calls that reached this surface.
  int calls = 0;
  void DrawAlpha(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, bool Transparent, bool FlipH, bool FlipV,
                 int Alpha) override {
    ++calls;
    // Forwards to the base class so the pixels are still drawn and can be checked.
    TDIBX::DrawAlpha(X, Y, Source, SrcRect, Transparent, FlipH, FlipV, Alpha);
  }
};

TEST(Wave, EqualOffsetsForwardOneShiftedCall) {
  CountingTarget target;
  target.SetSize(30, 20, 32);
  auto src = MakeSurface(5, 5);
  src->Fill(0xFFFFFF);
  TDIBXWave wave;
  wave.SetTarget(&target);
  wave.SetSize(30, 20, 32);
  // With every row offset equal, the test expects the wave to pass on a single shifted call
  // instead of one per row.
  std::fill(wave.RowOffsets.begin(), wave.RowOffsets.end(), 3);
  wave.DrawAlpha(2, 2, src.get(), Rect(0, 0, 5, 5), false, false, false, 128);
  EXPECT_EQ(target.calls, 1);
  // The image drawn at x = 2 appears at x = 5 after the shift of 3; 255 * 128 >> 8 = 127 = 0x7F.
  EXPECT_EQ(target.GetPixel(5, 2), 0x7F7F7Fu);
  EXPECT_EQ(target.GetPixel(4, 2), 0u);
  // Right = 0 is the unset clip a new surface starts with, as the surface tests show.
  EXPECT_EQ(target.ClipRect.Right, 0);  // the target's clip is restored
}

TEST(Wave, RowsShiftByTheirOffsetsAndOnlyTheWavesRowsAreDrawn) {
  auto target = MakeSurface(20, 12);
  auto src = MakeSurface(4, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 4; ++x) src->SetPixel(x, y, uint32_t(y + 1) << 8 | uint32_t(x + 1));
  TDIBXWave wave;
  wave.SetTarget(target.get());
  wave.OriginY = 2;
  wave.SetSize(20, 5, 32);  // rows 2..6 of the target
  wave.RowOffsets = {0, 1, 1, -1, 2};
  // The last argument flips vertically, so target row y shows source row 7 - y.
  wave.Draw(5, 0, src.get(), Rect(0, 0, 4, 8), false, false, true);  // flipped vertically
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 20; ++x) {
      uint32_t want = 0;
      if (y >= 2 && y < 7) {
        // Row y of the target uses the wave row y - OriginY, and its offset moves the image to the
        // right.
        const int sx = x - 5 - wave.RowOffsets[size_t(y - 2)], sy = 7 - y;
        if (sx >= 0 && sx < 4) want = uint32_t(sy + 1) << 8 | uint32_t(sx + 1);
      }
      ASSERT_EQ(target->GetPixel(x, y), want) << x << "," << y;
    }
  }
  // Clip rectangles: clamped to the wave's area and passed on to the target.
  wave.AddClipRect(Rect(-5, 0, 3, 4));
  // The left edge is held at 0 and the top at the wave's first target row, 2, since the wave
  // covers rows 2 to 6.
  EXPECT_EQ(wave.ClipRect, Rect(0, 2, 3, 4));
  EXPECT_EQ(target->ClipRect, Rect(0, 2, 3, 4));
  wave.ResetClipRect();
  EXPECT_EQ(target->ClipRect.Right, 0);
}

TEST(Wave, StretchAndTilesFollowTheOffsets) {
  auto target = MakeSurface(16, 4), plain = MakeSurface(16, 4);
  auto src = MakeSurface(2, 2);
  src->SetPixel(0, 0, 1), src->SetPixel(1, 0, 2), src->SetPixel(0, 1, 3), src->SetPixel(1, 1, 4);
  TDIBXWave wave;
  wave.SetTarget(target.get());
  wave.SetSize(16, 4, 32);
  wave.RowOffsets = {2, 2, 2, 2};
  // Constant offsets of 2 must give exactly a plain tiling whose rectangle is moved 2 pixels to
  // the right.
  wave.TileDraw(Rect(0, 0, 8, 4), 0, 0, src.get(), Rect(0, 0, 2, 2), false, 0, 0);
  plain->TileDraw(Rect(2, 0, 10, 4), 0, 0, src.get(), Rect(0, 0, 2, 2), false, 0, 0);
  EXPECT_EQ(Pixels(*target), Pixels(*plain));
}

}  // namespace
}  // namespace mira::test
