/*
 * Copies the picture of the file named by source_ into the control's own surface. CopyPicture
 * takes the cache item, copies frame 0's pixels, colour key and mask, and releases the item at
 * once; it then darkens the copy by brightness. SetSource copies with a resize; SetBrightness and
 * LoadFromStream copy without one. SetPicture copies a captured picture and clears source_, so
 * later brightness changes store the value without touching the pixels. Properties and the record
 * handle PR_SOURCE and PR_BRIGHTNESS here and pass everything else to the base class.
 */
#include "components/image.h"

#include <algorithm>

#include "components/rime_collection.h"
#include "data/encodings.h"
#include "data/stream.h"

namespace mira {

void TMiraImage::CopyPicture(bool resize) {
  TRimeCollection& cache = RimeCollection();
  TRimeItem* item = cache.Acquire(this, source_, false, false);
  // Zoom counts 256ths: a picture 100 wide at zoom 384 stores a width of 100 * 384 / 256 = 150.
  // The int64 product keeps large pictures from overflowing before the division.
  if (resize) StoreSize(int32_t(int64_t(ZoomX()) * item->Width / 256), int32_t(int64_t(ZoomY()) * item->Height / 256));
  TDIBX& own = OwnSurface();
  // An item without frames leaves the own surface as it was, and the item is still released below.
  if (item->Count() > 0) {
    const TRimeItemFrame& f = item->Frame(0);
    own.SetSize(f.Surface.Width(), f.Surface.Height(), f.Surface.BitCount());
    own.Assign(const_cast<TDIBX*>(&f.Surface));
    own.ColorKey = f.Surface.ColorKey;
    // A picture with an alpha channel keeps it, or its transparent parts would show.
    if (f.Mask) {
      if (!OwnMask()) OwnMask() = std::make_unique<TDIBX>();
      OwnMask()->SetSize(f.Mask->Width(), f.Mask->Height(), 8);
      OwnMask()->Assign(f.Mask.get());
    } else {
      OwnMask().reset();
    }
  }
  cache.Release(item, this);
  // The darkening runs after every fresh copy, so it never piles up: brightness 200 subtracts 55
  // on every channel (the colour 55 * 0x010101).
  if (brightness_ < 255) {
    const int32_t d = 255 - brightness_;
    own.FillRectSub(Rect(0, 0, own.Width(), own.Height()), uint32_t(own.ColorToPixel(d * 0x010101)));
  }
}

void TMiraImage::SetPicture(TCustomDIBX& picture) {
  source_.clear();
  // captured_ keeps HasSource true although source_ is now empty.
  captured_ = true;
  TDIBX& own = OwnSurface();
  own.SetSize(picture.Width(), picture.Height(), picture.BitCount());
  own.Assign(&picture);
  OwnMask().reset();
  StoreSize(picture.Width(), picture.Height());
  Invalidate();
}

void TMiraImage::SetSource(const std::string& s) {
  if (s == source_) return;
  captured_ = false;
  source_ = s;
  // Invalidating before and after the copy repaints both the old area and the new one when the
  // size changes.
  Invalidate();
  CopyPicture(true);
  Invalidate();
}

void TMiraImage::SetBrightness(int32_t b) {
  b = std::clamp(b, 0, 255);
  if (b == brightness_) return;
  brightness_ = b;
  // With no file to copy from again, only the value is stored.
  if (source_.empty()) return;
  CopyPicture(false);
  Invalidate();
}

int32_t TMiraImage::GetIntProp(int32_t index) const {
  return index == PR_BRIGHTNESS ? brightness_ : TMiraCustomImage::GetIntProp(index);
}

void TMiraImage::SetIntProp(int32_t index, int32_t value) {
  if (index == PR_BRIGHTNESS) SetBrightness(value);
  else TMiraCustomImage::SetIntProp(index, value);
}

std::string TMiraImage::GetStrProp(int32_t index) const {
  return index == PR_SOURCE ? source_ : TMiraCustomImage::GetStrProp(index);
}

void TMiraImage::SetStrProp(int32_t index, const std::string& value) {
  if (index == PR_SOURCE) SetSource(value);
  else TMiraCustomImage::SetStrProp(index, value);
}

void TMiraImage::SaveToStream(TStream& s) const {
  TMiraCustomImage::SaveToStream(s);
  StreamWriteStr(s, source_);
  StreamWriteInt(s, brightness_);
}

void TMiraImage::LoadFromStream(TStream& s, int32_t version) {
  TMiraCustomImage::LoadFromStream(s, version);
  source_ = StreamReadStr(s);
  brightness_ = std::clamp(StreamReadInt(s), 0, 255);
  // The copy does not resize, so the size stays as the base record's load left it.
  if (!source_.empty()) CopyPicture(false);
}

}  // namespace mira
