// The nine-piece frame of list boxes and menus: corner pictures at their own size, edges and the
// centre stretched or tiled to fill what is left, by their alignments (0 stretches, any other
// value tiles).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "components/image_list.h"
#include "graphics/rect.h"

namespace mira {

class TCustomDIBX;
class TStream;

// Loads file into list; a file the game does not have, or cannot read, leaves the list empty.
void LoadListPicture(TMiraImageList& list, const std::string& file);

class TListFrame {
 public:
  // Pieces in the order of PR_BORDERSOURCETL … PR_BORDERSOURCEBR.
  enum : int32_t { TL, TC, TR, CL, CC, CR, BL, BC, BR, kPieces };
  // Alignments in the order of PR_BORDERHALIGNT … PR_BORDERVALIGNR.
  enum : int32_t { HT, HC, HB, VL, VC, VR, kAligns };

  explicit TListFrame(const void* owner);
  const std::string& Source(int32_t piece) const { return sources_[size_t(piece)]; }
  // A file the game does not have leaves the piece empty (0 x 0).
  void SetSource(int32_t piece, const std::string& file);
  int32_t Align(int32_t a) const { return aligns_[size_t(a)]; }
  void SetAlign(int32_t a, int32_t v) { aligns_[size_t(a)] = v; }

  int32_t PieceWidth(int32_t piece) const;
  int32_t PieceHeight(int32_t piece) const;
  // The widest of the three pictures on each side.
  int32_t LeftWidth() const;
  int32_t RightWidth() const;
  int32_t TopHeight() const;
  int32_t BottomHeight() const;

  void Draw(TCustomDIBX& surface, const TRect& bounds, int32_t alpha);
  void SaveToStream(TStream& s) const;
  void LoadFromStream(TStream& s);

 private:
  void DrawPiece(TCustomDIBX& surface, int32_t piece, const TRect& dest, bool tile, int32_t alpha);

  const void* owner_;
  std::array<std::string, kPieces> sources_;
  std::array<std::unique_ptr<TMiraImageList>, kPieces> lists_;
  std::array<int32_t, kAligns> aligns_{};
};

}  // namespace mira
