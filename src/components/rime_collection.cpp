/*
 * Keeps one shared copy of each picture's decoded frames, keyed by file name plus the mask and
 * trim suffixes, and draws or tiles those frames onto a target surface. Acquire loads through Load
 * on a miss and records the caller in the item's user list; Release drops it and, once an item has
 * no users, queues it on unused_, where TrimUnused evicts the oldest entries by byte size. unused_
 * holds raw pointers into the hash collection, so Free and Clear empty it before the collection
 * deletes anything. SetDither, ReleaseSurfaces and RecreateSurfaces walk every cached item and
 * rewrite its existing frame objects rather than replacing them.
 */
#include "components/rime_collection.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "data/encodings.h"
#include "data/file_manager.h"
#include "data/stream.h"
#include "graphics/frame_to_surface.h"
#include "graphics/rime_image.h"

namespace mira {

namespace {

// Pixel bytes at the stored depth, rounded up to whole bytes per pixel and computed in 64 bits: a
// 100×50 surface at 32 bits gives 100*50*4 = 20000, at 1 bit 100*50*1 = 5000.
int64_t SurfaceBytes(const TCustomDIBX& s) { return int64_t(s.Width()) * s.Height() * ((s.StoredBitCount() + 7) / 8); }

// Remainder kept in [0, m) for a positive m, unlike %: Mod(-3, 8) is 5 where -3 % 8 is -3.
// TileCell calls it only with a cell side above 0.
int64_t Mod(int64_t v, int64_t m) {
  const int64_t r = v % m;
  return r < 0 ? r + m : r;
}

}  // namespace

int64_t TRimeItem::MemorySize() const {
  int64_t n = 0;
  for (const auto& f : Frames) n += SurfaceBytes(f->Surface) + (f->Mask ? SurfaceBytes(*f->Mask) : 0);
  return n;
}

TRimeCollection::TRimeCollection() : files_(&VrFileManager()) {}

TRimeCollection::~TRimeCollection() = default;

TRimeItem* TRimeCollection::Acquire(const void* user, std::string_view file, bool trimmed, bool masked) {
  std::string key(file);
  // The suffixes are appended in a fixed order, so a masked, trimmed request for pic.png always
  // uses the key pic.png?m?t, and the four combinations are cached as separate items.
  if (masked) key += "?m";
  if (trimmed) key += "?t";
  TRimeItem* item = static_cast<TRimeItem*>(Find(key));
  if (!item) {
    auto made = std::make_unique<TRimeItem>();
    made->File = std::string(file);
    made->Masked = masked;
    made->Trimmed = trimmed;
    item = static_cast<TRimeItem*>(Add(std::move(made), key));
    // The item is added before loading so Load fills the cached object; if loading throws, the
    // item is deleted again and the exception passes on, so the next Acquire of that file tries
    // afresh.
    try {
      Load(*item, false, false);
    } catch (...) {
      Delete(item->Index());
      throw;
    }
  }
  // A user is recorded once however often it acquires; leaving unused_ rescues an item that was
  // waiting to be trimmed.
  if (std::find(item->Users.begin(), item->Users.end(), user) == item->Users.end()) item->Users.push_back(user);
  std::erase(unused_, item);
  return item;
}

void TRimeCollection::Release(TRimeItem* item, const void* user) {
  if (!item) return;
  std::erase(item->Users, user);
  // Another user keeps the item live; the unused_ check stops a repeated Release from queuing the
  // item twice.
  if (!item->Users.empty() || std::find(unused_.begin(), unused_.end(), item) != unused_.end()) return;
  // Newest at the back, so trimming takes the longest-unused items first.
  unused_.push_back(item);
  TrimUnused();
}

void TRimeCollection::TrimUnused() {
  int64_t total = 0;
  for (const TRimeItem* i : unused_) total += i->MemorySize();
  // At least one unused item always stays, even one larger than the whole budget. Example: three
  // unused items of 3,000,000 bytes total 9,000,000; the front two are freed (6,000,000 is still
  // over), leaving 3,000,000.
  while (unused_.size() > 1 && total > kUnusedBudget) {
    total -= unused_.front()->MemorySize();
    Free(unused_.front());
  }
}

void TRimeCollection::Free(TRimeItem* item) {
  // Out of unused_ first, since the pointer dangles once Delete destroys the item.
  std::erase(unused_, item);
  Delete(item->Index());
}

void TRimeCollection::Clear() {
  unused_.clear();
  THashCollection::Clear();
}

// Stands in for a missing file: one blank kPlaceholderSize square frame with a total delay of 1,
// plus an all-zero mask when masks were asked for.
void TRimeCollection::MakePlaceholder(TRimeItem& item, bool masked) {
  auto f = std::make_unique<TRimeItemFrame>();
  f->Surface.SetSize(kPlaceholderSize, kPlaceholderSize, BitCount);
  f->Surface.Fill(0);
  if (masked) {
    f->Mask = std::make_unique<TDIBX>();
    f->Mask->SetSize(kPlaceholderSize, kPlaceholderSize, 8);
    f->Mask->Fill(0);
  }
  item.Frames.clear();
  item.Frames.push_back(std::move(f));
  item.Width = item.Height = kPlaceholderSize;
  item.TotalDelay = 1;
}

// Steps 2 and 3 of loading; a reload writes into the frames that exist (controls point at their
// surfaces) and, unless the surfaces are new, only where transparency makes the result differ.
void TRimeCollection::Load(TRimeItem& item, bool reload, bool recreate) {
  // A missing file is not an error: the first load gets a placeholder, and a reload leaves the
  // frames as they are.
  if (!files_->Exists(item.File)) {
    if (!reload) MakePlaceholder(item, item.Masked);
    return;
  }
  TRimeFrameList list(ImageKey);
  list.target_bit_count = dither_ ? BitCount : 0;
  list.LoadFromFile(*files_, item.File, false);
  std::vector<bool> alpha;
  // Records which frames the file itself gave an alpha mask, before MakeMasks adds masks to the
  // rest.
  for (int32_t i = 0; i < list.Count(); ++i) alpha.push_back(list.Frame(i).HasMask());
  if (item.Masked) list.MakeMasks();
  // Only the first load sizes the frame list; a reload keeps the existing frames, so n takes the
  // smaller count: extra frames in the file are dropped and extra old frames keep their pixels.
  if (!reload) {
    item.Frames.clear();
    for (int32_t i = 0; i < list.Count(); ++i) item.Frames.push_back(std::make_unique<TRimeItemFrame>());
  }
  const int32_t n = std::min(list.Count(), item.Count());
  item.TotalDelay = 0;
  for (int32_t i = 0; i < n; ++i) {
    TRimeFrame& fr = list.Frame(i);
    TRimeItemFrame& f = item.Frame(i);
    // The item's size is frame 0's full picture size, taken before any trim.
    if (i == 0) item.Width = fr.picture.Width(), item.Height = fr.picture.Height();
    f.Delay = std::max(fr.delay, 1);
    // Each delay counts at least 1 ms, and the sum saturates at INT32_MAX instead of overflowing.
    item.TotalDelay = int32_t(std::min<int64_t>(int64_t(item.TotalDelay) + f.Delay, INT32_MAX));
    f.HasAlpha = alpha[size_t(i)];
    if (reload && !recreate && !f.HasAlpha && fr.transparent_color == -1) continue;
    const TRect placement = item.Trimmed ? fr.Trim() : TRect{};
    f.OffsetX = placement.Left;
    f.OffsetY = placement.Top;
    if (f.Surface.BitCount() != BitCount) f.Surface.SetBitCount(BitCount);
    AssignToSurface(fr, f.Surface);
    f.KeyColor = fr.transparent_color;
    f.Surface.ColorKey = f.KeyColor == -1 ? -1 : f.Surface.ColorToPixel(f.KeyColor);
    // A key colour carries transparency on its own, so only alpha frames without one need a mask,
    // besides every frame of a masked item.
    if ((f.HasAlpha && f.KeyColor == -1) || item.Masked) {
      if (!f.Mask) f.Mask = std::make_unique<TDIBX>();
      if (!MaskToSurface(fr, *f.Mask)) {  // a frame with nothing transparent: all opaque
        f.Mask->SetSize(f.Surface.Width(), f.Surface.Height(), 8);
        f.Mask->Fill(255);
      }
    }
  }
}

void TRimeCollection::SetDither(bool on) {
  if (on == dither_) return;
  dither_ = on;
  // Every cached item is reloaded, used or not, so unused items pick up the new setting too.
  for (int32_t i = 0; i < Count(); ++i) Load(*Item(i), true, false);
}

void TRimeCollection::ReleaseSurfaces() {
  for (int32_t i = 0; i < Count(); ++i)
    for (auto& f : Item(i)->Frames) f->Surface.Release();
}

void TRimeCollection::RecreateSurfaces() {
  for (int32_t i = 0; i < Count(); ++i) {
    TRimeItem& item = *Item(i);
    if (files_->Exists(item.File)) {
      // Recreate rewrites every frame; for a file gone since loading, each existing frame becomes
      // a blank kPlaceholderSize square and its mask is left untouched.
      Load(item, true, true);
    } else {
      for (auto& f : item.Frames) {
        f->Surface.SetSize(kPlaceholderSize, kPlaceholderSize, BitCount);
        f->Surface.Fill(0);
      }
    }
  }
}

void TRimeCollection::SaveSettings(TStream& s) const { StreamWriteBool(s, dither_); }

void TRimeCollection::LoadSettings(TStream& s, int32_t status_version) {
  // Older status data holds no flag, so the current setting stays; SetDither reloads only if the
  // flag actually differs.
  if (status_version > 100) SetDither(StreamReadBool(s));
}

TRimeCollection& RimeCollection() {
  // A function-local static, constructed on the first call.
  static TRimeCollection cache;
  return cache;
}

void DrawCell(const TRimeItemFrame& frame, TCustomDIBX& target, int32_t X, int32_t Y, int32_t Alpha, bool FlipV,
              bool FlipH, const TRect& SrcRect) {
  // The drawing calls take a non-const source pointer, hence the cast.
  TCustomDIBX* src = const_cast<TDIBX*>(&frame.Surface);
  // A mask takes precedence over the key colour. Alpha 300, for instance, adds with strength 44.
  if (TDIBX* mask = frame.Mask.get()) {
    if (Alpha <= 254) target.DrawAlphaMask(X, Y, src, SrcRect, FlipH, FlipV, mask, Alpha);
    else if (Alpha == 255) target.DrawMask(X, Y, src, SrcRect, FlipH, FlipV, mask);
    else target.DrawAddMask(X, Y, src, SrcRect, FlipH, FlipV, mask, Alpha - 256);
    return;
  }
  const bool keyed = frame.KeyColor != -1;
  if (Alpha <= 254) target.DrawAlpha(X, Y, src, SrcRect, keyed, FlipH, FlipV, Alpha);
  else if (Alpha == 255) target.Draw(X, Y, src, SrcRect, keyed, FlipH, FlipV);
  else target.DrawAdd(X, Y, src, SrcRect, keyed, FlipH, FlipV, Alpha - 256);
}

namespace {

// The part [from, to) of the arrangement along one axis that lands inside [lo, hi) of the
// target; a flipped arrangement is mirrored inside [begin, end).
std::pair<int64_t, int64_t> VisibleSpan(int64_t begin, int64_t end, int64_t lo, int64_t hi, bool flip) {
  // Mirroring maps the target window into the arrangement's own coordinates: with begin 0 and end
  // 100, the window [10, 30) flipped becomes [70, 90).
  if (flip) std::tie(lo, hi) = std::pair(begin + end - hi, begin + end - lo);
  return {std::max(begin, lo), std::min(end, hi)};
}

}  // namespace

// Bands and columns are laid out only over the part of DestRect the target can show, with the
// phase carried to where that part starts, so a huge rectangle costs no more than the screen.
void TileCell(const TRimeItemFrame& frame, TCustomDIBX& target, const TRect& DestRect, int32_t Alpha, bool FlipV,
              bool FlipH, int32_t PhaseY, int32_t PhaseX, const TRect& Cell) {
  const int64_t cw = Cell.Width(), ch = Cell.Height();
  const TRect visible = Intersect(DestRect, target.DrawableRect());
  if (cw <= 0 || ch <= 0 || visible.Empty()) return;
  const auto [top, bottom] = VisibleSpan(DestRect.Top, DestRect.Bottom, visible.Top, visible.Bottom, FlipV);
  const auto [left, right] = VisibleSpan(DestRect.Left, DestRect.Right, visible.Left, visible.Right, FlipH);
  // The phase advances by the distance from DestRect's start to the first visible row: cell height
  // 16, PhaseY 5, visible from 40 rows in gives start row (5+40) mod 16 = 13. The first band is
  // then 3 rows; later bands start at row 0 and are 16 tall until the last.
  int64_t start_y = Mod(int64_t(PhaseY) + (top - DestRect.Top), ch);
  for (int64_t t = top; t < bottom; start_y = 0) {
    const int64_t band = std::min<int64_t>(ch - start_y, bottom - t);
    // With FlipV the band goes to its mirrored place inside DestRect, and DrawCell mirrors its
    // pixels as well.
    const int64_t y = FlipV ? int64_t(DestRect.Bottom) + DestRect.Top - t - band : t;
    int64_t start_x = Mod(int64_t(PhaseX) + (left - DestRect.Left), cw);
    for (int64_t l = left; l < right; start_x = 0) {
      const int64_t col = std::min<int64_t>(cw - start_x, right - l);
      const int64_t x = FlipH ? int64_t(DestRect.Right) + DestRect.Left - l - col : l;
      const TRect piece = Rect(int32_t(Cell.Left + start_x), int32_t(Cell.Top + start_y),
                               int32_t(Cell.Left + start_x + col), int32_t(Cell.Top + start_y + band));
      DrawCell(frame, target, int32_t(x), int32_t(y), Alpha, FlipV, FlipH, piece);
      l += col;
    }
    t += band;
  }
}

}  // namespace mira
