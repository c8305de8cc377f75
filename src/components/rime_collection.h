// The frame cache of pictures: every layered image (and PNG or BMP) that a control shows is read
// once and its frames are shared by all controls showing the same file with the same suffixes.
// Items nobody uses stay cached, oldest first, within a memory budget.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/hash_collection.h"
#include "graphics/dibx.h"

namespace mira {

class TStream;
class TVrFileManager;

struct TRimeItemFrame {
  TDIBX Surface;                     // ColorKey is the native pixel of KeyColor
  std::unique_ptr<TDIBX> Mask;       // 8 bits, or none
  int32_t KeyColor = -1;             // Windows colour, -1 = none
  int32_t Delay = 1;                 // ms, at least 1
  int32_t OffsetX = 0, OffsetY = 0;  // where a trimmed frame lay in the picture
  bool HasAlpha = false;             // the file gave the frame an alpha channel
};

class TRimeItem : public THashCollectionItem {
 public:
  std::string File;  // the key without its suffixes
  bool Masked = false, Trimmed = false;
  std::vector<const void*> Users;
  int32_t Width = 0, Height = 0;  // of frame 0
  int32_t TotalDelay = 0;
  std::vector<std::unique_ptr<TRimeItemFrame>> Frames;

  int32_t Count() const { return int32_t(Frames.size()); }
  TRimeItemFrame& Frame(int32_t i) const { return *Frames[size_t(i)]; }
  // Bytes the frames' surfaces and masks hold.
  int64_t MemorySize() const;
};

class TRimeCollection : public THashCollection {
 public:
  // Unused items are freed, oldest first, while more than one is unused and together they hold
  // more than this many bytes.
  static constexpr int64_t kUnusedBudget = 5760000;
  // The side of the blank frame that stands for a file the game does not have.
  static constexpr int32_t kPlaceholderSize = 8;

  TRimeCollection();
  ~TRimeCollection() override;

  // Where files are read from (the process's file manager by default), the project's image key
  // for shuffled layered images, and the bit count of new surfaces (the display's).
  void SetFiles(TVrFileManager& files) { files_ = &files; }
  TVrFileManager& Files() const { return *files_; }
  uint32_t ImageKey = 0;
  int BitCount = 32;

  // The item of file with the "?m" (masks for every frame) and "?t" (trimmed frames) suffixes,
  // loaded when it is not cached yet, with user added. A damaged file raises EDataError naming
  // it and leaves nothing cached.
  TRimeItem* Acquire(const void* user, std::string_view file, bool trimmed, bool masked);
  // Drops user; an item without users joins the unused list, which is then trimmed.
  void Release(TRimeItem* item, const void* user);

  bool Dither() const { return dither_; }
  // A change reloads every item into its existing surfaces.
  void SetDither(bool on);
  void ReleaseSurfaces();
  void RecreateSurfaces();

  const std::vector<TRimeItem*>& Unused() const { return unused_; }
  TRimeItem* Item(int32_t i) const { return static_cast<TRimeItem*>(THashCollection::Item(i)); }
  // Frees every item (users must have let go).
  void Clear();

  // The cache's part of the status data: the dithering flag, one byte. Status versions up to
  // 100 did not hold it.
  void SaveSettings(TStream& s) const;
  void LoadSettings(TStream& s, int32_t status_version);

 private:
  void Load(TRimeItem& item, bool reload, bool recreate);
  void MakePlaceholder(TRimeItem& item, bool masked);
  void TrimUnused();
  void Free(TRimeItem* item);

  TVrFileManager* files_;
  bool dither_ = false;
  std::vector<TRimeItem*> unused_;
};

// The process's frame cache (created on first use, alive until exit).
TRimeCollection& RimeCollection();

// Draws SrcRect of a cached frame at (X, Y): with its mask, or keyed by its key colour; Alpha
// 0..254 blends, 255 copies, 256..511 adds with strength Alpha - 256.
void DrawCell(const TRimeItemFrame& frame, TCustomDIBX& target, int32_t X, int32_t Y, int32_t Alpha, bool FlipV,
              bool FlipH, const TRect& SrcRect);
// Covers DestRect with copies of the Cell rectangle of the frame, starting PhaseY rows and PhaseX
// columns into the cell; flips mirror the placement of bands and columns inside DestRect.
void TileCell(const TRimeItemFrame& frame, TCustomDIBX& target, const TRect& DestRect, int32_t Alpha, bool FlipV,
              bool FlipH, int32_t PhaseY, int32_t PhaseX, const TRect& Cell);

}  // namespace mira
