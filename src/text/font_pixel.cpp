/*
 * Caches rendered glyph bitmaps keyed by code, face, clamped size, style and quality. Entries live
 * in mru_, most recent first. Each bucket, chosen by the code's low byte, holds list iterators
 * into mru_. A hit splices the entry to the front; a miss rasterises through the glyph source,
 * adds the glyph at the front and evicts the back entry beyond kCapacity. Rasterise reselects the
 * source font only when face, size or style changed, and maps grey levels to 0–255 through the
 * current quality's tone table.
 */
#include "text/font_pixel.h"

#include <algorithm>

namespace mira {

// Each table has one entry for every level from 0 to its quality's kMaxLevels (5, 17 and 65
// entries), so a level clamped to that maximum always indexes inside it.
const std::array<uint8_t, 5> kToneLevel1 = {0, 79, 127, 207, 255};
const std::array<uint8_t, 17> kToneLevel2 = {0,   43,  55,  67,  79,  91,  103, 115, 159,
                                             171, 183, 195, 207, 219, 231, 243, 255};
const std::array<uint8_t, 65> kToneLevel3 = {
    0,   18,  21,  24,  27,  30,  33,  36,  55,  58,  61,  64,  67,  70,  73,  76,  79,  82,  85,  88,  91,  94,
    97,  100, 119, 122, 125, 128, 131, 134, 137, 140, 143, 146, 149, 152, 155, 158, 161, 164, 183, 186, 189, 192,
    195, 198, 201, 204, 207, 210, 213, 216, 219, 222, 225, 228, 231, 234, 237, 240, 243, 246, 249, 252, 255};

namespace {

constexpr int32_t kMaxLevels[4] = {1, 4, 16, 64};

// Advance of a character the font has no glyph for: a full cell for double-byte characters, half
// a cell for single-byte ones, so that the text around it keeps its place.
int32_t FallbackAdvance(uint16_t code, int32_t size) { return code > 0xFF ? size : (size + 1) / 2; }

}  // namespace

int32_t ClampGlyphSize(int32_t Size) { return std::clamp(Size, 1, kMaxGlyphSize); }

TFontPixelManager::TFontPixelManager(std::unique_ptr<TGlyphSource> Source) : source_(std::move(Source)) {}
TFontPixelManager::~TFontPixelManager() = default;

TFontPixelManager& TFontPixelManager::Instance() {
  static TFontPixelManager manager(MakeOutlineGlyphSource());
  return manager;
}

// Quality indexes kMaxLevels; glyphs cached at another quality stay, since quality is part of
// their key.
void TFontPixelManager::SetQuality(int32_t Level) { quality_ = std::clamp(Level, 0, 3); }

void TFontPixelManager::SelectFont(const std::string& FaceName, int32_t Size, uint8_t Style) {
  Size = ClampGlyphSize(Size);
  // Sizes are compared after clamping, so 0 and 1 count as the same font.
  if (font_selected_ && Size == font_size_ && Style == font_style_ && FaceName == font_face_) return;
  font_selected_ = false;  // stays unselected when the source raises
  source_->SelectFont(FaceName, Size, Style);
  font_face_ = FaceName;
  font_size_ = Size;
  font_style_ = Style;
  font_selected_ = true;
}

bool TFontPixelManager::IsCached(uint16_t Code, const std::string& FaceName, int32_t Size, uint8_t Style) const {
  Size = ClampGlyphSize(Size);
  // Only looks; the recency order is left unchanged.
  for (const Entry& e : buckets_[Code & 0xFF])
    if (e->Code == Code && e->Size == Size && e->Style == Style && e->Quality == quality_ && e->FaceName == FaceName)
      return true;
  return false;
}

const TFontPixel& TFontPixelManager::GlyphFor(uint16_t Code, const std::string& FaceName, int32_t Size,
                                              uint8_t Style) {
  Size = ClampGlyphSize(Size);
  // Codes that share a low byte share a bucket: 0x8141 and 0x0041 both go to bucket 0x41.
  std::vector<Entry>& bucket = buckets_[Code & 0xFF];
  for (const Entry& e : bucket) {
    if (e->Code == Code && e->Size == Size && e->Style == Style && e->Quality == quality_ &&
        e->FaceName == FaceName) {
      // splice keeps list iterators valid, so the bucket entries still point at the moved glyph.
      if (e != mru_.begin()) mru_.splice(mru_.begin(), mru_, e);
      return *e;
    }
  }
  TFontPixel glyph;
  glyph.Code = Code;
  glyph.FaceName = FaceName;
  glyph.Size = Size;
  glyph.Style = Style;
  glyph.Quality = quality_;
  Rasterise(glyph);  // before the entry exists, so that a raising source leaves the cache as it was
  mru_.push_front(std::move(glyph));
  bucket.push_back(mru_.begin());
  // The back entry is the least recently used one; its iterator leaves its own bucket before the
  // list element is erased. A returned reference lasts until a later call evicts that entry or
  // Clear runs.
  if (mru_.size() > kCapacity) {
    const Entry last = std::prev(mru_.end());
    std::vector<Entry>& from = buckets_[last->Code & 0xFF];
    from.erase(std::find(from.begin(), from.end(), last));
    mru_.erase(last);
  }
  return mru_.front();
}

void TFontPixelManager::Rasterise(TFontPixel& glyph) {
  SelectFont(glyph.FaceName, glyph.Size, glyph.Style);
  const TGlyphFontMetrics& m = source_->Metrics();
  TGlyphImage image;
  int32_t level = glyph.Quality;
  bool have = source_->Glyph(glyph.Code, kMaxLevels[level], image);
  // A character without a grey glyph may still have a plain one; only this glyph falls back, the
  // rest of the text keeps its quality.
  if (!have && level > 0) {
    level = 0;
    have = source_->Glyph(glyph.Code, 1, image);
  }
  // Thickness is at least one pixel even when the font reports zero.
  if (glyph.Style & FS_UNDERLINE) glyph.UnderlineThickness = std::max(1, m.UnderlineThickness);
  if (glyph.Style & FS_STRIKEOUT) {
    // Ascent 14 and StrikeOutPosition 5 give StrikeOutPos 9.
    glyph.StrikeOutPos = m.Ascent - m.StrikeOutPosition;
    glyph.StrikeOutThickness = std::max(1, m.StrikeOutThickness);
  }
  if (!have) {  // nothing to draw, but the character still takes its place
    glyph.RightExtra = FallbackAdvance(glyph.Code, glyph.Size);
    glyph.Abc = {glyph.RightExtra, 0, 0};
    return;
  }
  const size_t pixels = size_t(std::max(0, image.Width)) * size_t(std::max(0, image.Height));
  // Checking Levels' size first keeps the copy below inside the image's data.
  if (image.Width <= 0 || image.Height <= 0 || image.Levels.size() < pixels) {
    glyph.RightExtra = std::max(0, image.Advance);  // a blank: its text width
    glyph.Abc = {glyph.RightExtra, 0, 0};
    return;
  }
  glyph.Width = image.Width;
  glyph.Height = image.Height;
  glyph.Bitmap.resize(pixels);
  const int32_t max_level = kMaxLevels[level];
  for (size_t i = 0; i < pixels; ++i) {
    const int32_t v = std::min<int32_t>(image.Levels[i], max_level);
    uint8_t c = 0;
    switch (level) {
      // Quality 0 has a single level: any nonzero level becomes 255.
      case 0: c = v ? 255 : 0; break;
      case 1: c = kToneLevel1[size_t(v)]; break;
      case 2: c = kToneLevel2[size_t(v)]; break;
      default: c = kToneLevel3[size_t(v)]; break;
    }
    glyph.Bitmap[i] = c;
  }
  // Offsets clip negative values to zero, while Abc keeps them signed: OriginX -2, Width 10 and
  // Advance 9 give LeftOffset 0, RightExtra 0 and Abc {-2, 10, 1}.
  glyph.LeftOffset = std::max(0, image.OriginX);
  glyph.TopOffset = std::max(0, m.Ascent - image.OriginY);
  glyph.RightExtra = std::max(0, image.Advance - image.Width - glyph.LeftOffset);
  glyph.Abc = {image.OriginX, image.Width, image.Advance - image.OriginX - image.Width};
}

// The selected font stays selected; only cached glyphs go.
void TFontPixelManager::Clear() {
  for (auto& b : buckets_) b.clear();
  mru_.clear();
}

}  // namespace mira
