// The common part of every effect: the step with its update rectangle, and the mask effects'
// composition of From and To through the mask.
#include "wipes/wipe.h"

#include <algorithm>

#include "graphics/surface_access.h"
#include "wipes/wipe_rows.h"

namespace mira {

TCustomWipe::TCustomWipe(TCustomDIBX* target, TCustomDIBX* from, TCustomDIBX* to)
    : Target(target), From(from), To(to), width_(target->Width()), height_(target->Height()) {}

int32_t TCustomWipe::GetParam(int32_t index) const { return index == 0 || index == 1 ? Params[size_t(index)] : 0; }

void TCustomWipe::SetParam(int32_t index, int32_t value) {
  if (index == 0 || index == 1) Params[size_t(index)] = value;
}

bool TCustomWipe::Step() {
  UpdateRect = Target->GetClipRect();
  if (Duration < 1) Duration = 1;
  if (Elapsed >= Duration) return true;
  if (Elapsed < 0) Elapsed = 0;
  // The surfaces were recreated with another size or depth meanwhile (a display change): the
  // effect cannot read them safely any more, so it ends and the owner shows To.
  for (TCustomDIBX* s : {Target, From, To})
    if (s->Width() != width_ || s->Height() != height_ || s->BitCount() != 32) return true;
  area_ = Target->DrawableRect();
  if (area_.Empty()) return false;
  DrawStep();
  Target->AddClipRect(UpdateRect);
  return false;
}

void TCustomWipe::CopyFrom(TCustomDIBX* source) {
  if (area_ == Rect(0, 0, width_, height_)) Target->Assign(source);
  else Target->Draw(area_.Left, area_.Top, source, area_, false, false, false);
}

uint32_t TCustomWipe::Grey(int32_t v) const {
  v = std::clamp(v, 0, 255);
  return uint32_t(Target->ColorToPixel(v * 0x010101));
}

// ---- mask effects --------------------------------------------------------------------------

TWipeMask::TWipeMask(TCustomDIBX* target, TCustomDIBX* from, TCustomDIBX* to) : TCustomWipe(target, from, to) {}

void TWipeMask::SetParam(int32_t index, int32_t value) {
  if (index == 0) value = std::max(value, 2);
  if (index == 1) value = std::max(value, 1);
  TCustomWipe::SetParam(index, value);
}

void TWipeMask::SizeMask() {
  const int32_t rows = std::max(MaskHeight(), 1);
  if (mask_.Width() != W() || mask_.Height() != rows || mask_.BitCount() != 8) {
    mask_.SetSize(W(), rows, 8);
    level_ = -1;
  }
}

int32_t TWipeMask::Ramp(int64_t v) const {
  if (v < 0) return 0;
  return int32_t(std::min<int64_t>(255, v * 255 / std::max(Params[1], 1)));
}

void TWipeMask::DrawStep() {
  SizeMask();
  if (!UpdateMask()) return;
  const TRect& a = Area();
  detail::LockedRows d(Target), f(From), t(To), m(&mask_);
  if (!d || !f || !t || !m) return;
  const int32_t rows = mask_.Height();
  for (int32_t y = a.Top; y < a.Bottom; ++y)
    wipe_rows::Compose(d.Px32(a.Left, y), f.Px32(a.Left, y), t.Px32(a.Left, y), m.Px8(a.Left, y % rows), a.Width());
}

}  // namespace mira
