/*
 * Draws a nine-piece frame from nine image lists, one per piece, and uses only the first frame of
 * each list. SetSource stores a piece's file name and reloads that piece's list. LoadFromStream
 * reads all nine names and the six alignments before it loads any picture. Draw sizes each side by
 * its largest piece and gives every piece a rectangle plus a stretch-or-tile choice. DrawPiece
 * then draws the piece clipped to that rectangle and restores the surface's previous clip
 * afterwards.
 */
#include "components/list_frame.h"

#include <algorithm>

#include "common/error.h"
#include "components/rime_collection.h"
#include "data/encodings.h"
#include "data/file_manager.h"
#include "data/stream.h"
#include "graphics/dibx.h"

namespace mira {

// Every list is created here, so lists_ never holds null and the size and draw methods dereference
// it without checks.
TListFrame::TListFrame(const void* owner) : owner_(owner) {
  for (auto& l : lists_) l = std::make_unique<TMiraImageList>(owner_);
}

// Clears first, so an empty name, an unknown file or a load that throws EMiraError all leave
// Count() at 0, which the size methods report as 0 x 0.
void LoadListPicture(TMiraImageList& list, const std::string& file) {
  list.Clear();
  if (file.empty() || !RimeCollection().Files().Exists(file)) return;
  try {
    list.Load(file, false, false);
  } catch (const EMiraError&) {
    list.Clear();
  }
}

// piece indexes both arrays unchecked and must lie in [0, kPieces); the name is stored even when
// loading leaves the list empty, so SaveToStream writes back exactly what was set.
void TListFrame::SetSource(int32_t piece, const std::string& file) {
  TMiraImageList& list = *lists_[size_t(piece)];
  sources_[size_t(piece)] = file;
  LoadListPicture(list, file);
}

// Only frame 0 gives the size; the const_cast reaches Data(0) through the const list.
int32_t TListFrame::PieceWidth(int32_t piece) const {
  const TMiraImageList& l = *lists_[size_t(piece)];
  return l.Count() > 0 ? const_cast<TMiraImageList&>(l).Data(0).Surface()->Width() : 0;
}

int32_t TListFrame::PieceHeight(int32_t piece) const {
  const TMiraImageList& l = *lists_[size_t(piece)];
  return l.Count() > 0 ? const_cast<TMiraImageList&>(l).Data(0).Surface()->Height() : 0;
}

// Example: left pieces 8, 12 and 10 wide give 12, and Draw then stretches the 8-wide TL and
// 10-wide BL corners to 12.
int32_t TListFrame::LeftWidth() const { return std::max({PieceWidth(TL), PieceWidth(CL), PieceWidth(BL)}); }
int32_t TListFrame::RightWidth() const { return std::max({PieceWidth(TR), PieceWidth(CR), PieceWidth(BR)}); }
int32_t TListFrame::TopHeight() const { return std::max({PieceHeight(TL), PieceHeight(TC), PieceHeight(TR)}); }
int32_t TListFrame::BottomHeight() const { return std::max({PieceHeight(BL), PieceHeight(BC), PieceHeight(BR)}); }

// Nothing is drawn for an empty list, an empty dest, a zero-sized picture or a dest wholly outside
// the current clip.
void TListFrame::DrawPiece(TCustomDIBX& surface, int32_t piece, const TRect& dest, bool tile, int32_t alpha) {
  TMiraImageList& l = *lists_[size_t(piece)];
  if (l.Count() == 0 || dest.Empty()) return;
  TMiraImageData& d = l.Data(0);
  TDIBX* pic = d.Surface();
  const int32_t w = pic->Width(), h = pic->Height();
  if (w <= 0 || h <= 0) return;
  const TRect src = Rect(0, 0, w, h);
  // The caller's clip is restored at the end, so the narrowed clip limits only this piece and
  // trims tiles that overrun dest.
  const TRect saved = surface.GetClipRect();
  const TRect clip = Intersect(saved, dest);
  if (clip.Empty()) return;
  surface.SetClipRect(clip);
  if (!tile) {
    if (d.Mask()) surface.StretchDrawMask(dest, pic, src, false, false, d.Mask(), alpha);
    else surface.StretchDraw(dest, pic, src, true, false, false, alpha);
  } else {
    // Only the tiles that meet the clipped area are drawn.
    const int32_t x0 = dest.Left + (clip.Left - dest.Left) / w * w;
    // Starts on the tile grid anchored at dest's corner: dest.Top 10, clip.Top 75 and h 32 give
    // (75-10)/32 = 2, so y0 = 10 + 64 = 74, the tile covering row 75.
    const int32_t y0 = dest.Top + (clip.Top - dest.Top) / h * h;
    // 64-bit counters let x + w and y + h pass INT32_MAX without wrapping before the bound test.
    for (int64_t y = y0; y < clip.Bottom; y += h)
      for (int64_t x = x0; x < clip.Right; x += w) {
        if (d.Mask()) surface.DrawAlphaMask(int(x), int(y), pic, src, false, false, d.Mask(), alpha);
        else surface.DrawAlpha(int(x), int(y), pic, src, true, false, false, alpha);
      }
  }
  surface.SetClipRect(saved);
}

void TListFrame::Draw(TCustomDIBX& surface, const TRect& b, int32_t alpha) {
  const int32_t l = LeftWidth(), r = RightWidth(), t = TopHeight(), bo = BottomHeight();
  // x2 and y2 never fall below x1 and y1: with width 20 and both sides 12, x2 equals x1, the
  // centre and top and bottom edges become empty and are skipped, and the right corners start at
  // x1.
  const int32_t x1 = b.Left + l, x2 = std::max(x1, b.Right - r), y1 = b.Top + t, y2 = std::max(y1, b.Bottom - bo);
  DrawPiece(surface, TL, Rect(b.Left, b.Top, x1, y1), false, alpha);
  // Edges keep their own thickness and lie against the outside; they fill only along their side.
  DrawPiece(surface, TC, Rect(x1, b.Top, x2, b.Top + PieceHeight(TC)), Align(HT) != 0, alpha);
  DrawPiece(surface, TR, Rect(x2, b.Top, b.Right, y1), false, alpha);
  // CL takes its own width, not LeftWidth, so a narrower edge leaves a gap beside it inside the
  // left column; CR, TC and BC likewise keep their own thickness.
  DrawPiece(surface, CL, Rect(b.Left, y1, b.Left + PieceWidth(CL), y2), Align(VL) != 0, alpha);
  // The centre stretches only when both HC and VC are 0.
  DrawPiece(surface, CC, Rect(x1, y1, x2, y2), Align(HC) != 0 || Align(VC) != 0, alpha);
  DrawPiece(surface, CR, Rect(b.Right - PieceWidth(CR), y1, b.Right, y2), Align(VR) != 0, alpha);
  DrawPiece(surface, BL, Rect(b.Left, y2, x1, b.Bottom), false, alpha);
  DrawPiece(surface, BC, Rect(x1, b.Bottom - PieceHeight(BC), x2, b.Bottom), Align(HB) != 0, alpha);
  DrawPiece(surface, BR, Rect(x2, y2, b.Right, b.Bottom), false, alpha);
}

// Nine names, then six alignments, the order LoadFromStream reads.
void TListFrame::SaveToStream(TStream& s) const {
  for (const std::string& n : sources_) StreamWriteStr(s, n);
  for (int32_t a : aligns_) StreamWriteInt(s, a);
}

void TListFrame::LoadFromStream(TStream& s) {
  std::array<std::string, kPieces> names;
  // The whole record is read before SetSource loads any picture.
  for (std::string& n : names) n = StreamReadStr(s);
  for (int32_t& a : aligns_) a = StreamReadInt(s);
  for (int32_t i = 0; i < kPieces; ++i) SetSource(i, names[size_t(i)]);
}

}  // namespace mira
