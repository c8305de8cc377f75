/*
 * Implements the wave control. It keeps a row-shifting surface sized to the control, whose per-row
 * offsets are a sine of the phase and the row number, and hands that surface to its children as
 * their place to draw while Amp is not 0. Update turns elapsed time into phase steps and
 * recomputes the offsets, invalidating only when a row really moved. Draw looks up the surface
 * below, attaches the wave surface to it at the wave's screen position, draws each visible child
 * with a clip cut to the wave's area, then restores both clips. Dirty rectangles and paint bounds
 * grow by |Amp| on both sides.
 */
#include "components/wave.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "components/effect_math.h"
#include "data/encodings.h"
#include "data/stream.h"

namespace mira {

TMiraWave::TMiraWave(TMiraBaseList* scene) : TMiraControl(scene) { ResizeSurface(); }

TRect TMiraWave::Widened(TRect r) const {
  // Taken in 64 bits so that the smallest int32 Amp cannot overflow; Clamp32 keeps the edges in
  // range. Amp -10 on Left 100, Right 300 gives 90..310.
  const int64_t a = std::abs(int64_t(amp_));
  return Rect(Clamp32(r.Left - a), r.Top, Clamp32(r.Right + a), r.Bottom);
}

void TMiraWave::ResizeSurface() {
  // Negative sizes give an empty surface; every row's offset is then worked out again.
  wave_surface_.SetSize(std::max(Width(), 0), std::clamp(Height(), 0, kMaxRows), 32);
  ComputeOffsets();
}

void TMiraWave::AttachSurface(TCustomDIBX* target) {
  wave_surface_.SetTarget(target);
  // Read again on every attach, because the wave may have moved since it last drew.
  wave_surface_.OriginX = GetScreenX();
  wave_surface_.OriginY = GetScreenY();
}

TCustomDIBX* TMiraWave::GetSurface() {
  TCustomDIBX* below = TMiraControl::GetSurface();
  // With Amp 0 or no surface below, children draw straight onto the surface below, unshifted.
  if (amp_ == 0 || !below) return below;
  AttachSurface(below);
  return &wave_surface_;
}

bool TMiraWave::ComputeOffsets() {
  bool changed = false;
  // Phase 0..254 maps to an angle of 2π·phase/256, and row i adds 2π·i/WaveLen, so rows WaveLen
  // apart share an offset. With Amp 10, WaveLen 200 and phase 0, row 50 gets 10, row 100 gets 0
  // and row 150 gets -10.
  const double phase = 2 * std::numbers::pi * phase_ / 256.0;
  for (size_t i = 0; i < wave_surface_.RowOffsets.size(); ++i) {
    const double v = std::sin(phase + 2 * std::numbers::pi * double(i) / wave_len_) * amp_;
    const int32_t offset = RoundToInt32(v);
    // Rounded offsets are compared, so sub-pixel motion reports no change and spares a repaint.
    if (offset != wave_surface_.RowOffsets[i]) {
      wave_surface_.RowOffsets[i] = offset;
      changed = true;
    }
  }
  return changed;
}

// ---- drawing -------------------------------------------------------------------------------

void TMiraWave::AdjustDirtyRect(TRect& r) {
  TMiraControl::AdjustDirtyRect(r);
  if (amp_ != 0) r = Widened(r);
}

TRect TMiraWave::PaintBounds() { return Widened(GetBoundsRect()); }

// The children are cut to the wave's rectangle before their rows are shifted; the shifted rows
// stay inside what the wave's parent lets it repaint.
void TMiraWave::Draw() {
  // The base class's surface, not GetSurface, which would hand back the wave surface itself.
  TCustomDIBX* target = TMiraControl::GetSurface();
  if (!target) return;
  if (amp_ == 0) return TMiraControl::Draw();
  AttachSurface(target);
  const TRect outer = target->GetClipRect();
  const TRect bounds = GetBoundsRect();
  const TRect area = Intersect(bounds, outer);
  if (area.Empty()) return;
  // While set, a child's ResetClipRect puts the target's clip back to outer rather than freeing
  // it.
  wave_surface_.TargetClip = outer;
  for (TMiraControl* child : Children()) {
    if (!child->GetVisible() || Intersect(area, child->PaintBounds()).Empty()) continue;
    TRect clip = area;
    if (child->HasClip()) clip = Intersect(clip, child->ScreenClipRect());
    if (clip.Empty()) continue;
    // Restored before each child, because the previous child may have changed the target's clip.
    target->SetClipRect(outer);
    wave_surface_.SetClipRect(clip);
    child->Draw();
  }
  // A Right of 0 switches the override off; the wave surface's own clip is then reset without
  // touching the target.
  wave_surface_.TargetClip = TRect{};
  wave_surface_.TCustomDIBX::ResetClipRect();
  FinishDraw(target, bounds, outer);
}

bool TMiraWave::Update(int32_t frame_ms) {
  // A true result from the base class ends this frame's update; while the animation is paused, the
  // phase and remainder stay as they are.
  if (TMiraControl::Update(frame_ms)) return true;
  if (AniPaused()) return false;
  // One cycle of 256 phase units takes Delay ms.
  const int64_t a = int64_t(std::max(frame_ms, 0)) * 256 + phase_remainder_;
  phase_remainder_ = int32_t(a % delay_);
  const int64_t d = a / delay_;
  if (d != 0) {
    // The phase runs downwards, and negatives wrap modulo 255: phase 1 minus 3 steps gives -2,
    // which becomes 253.
    int64_t p = phase_ - d;
    if (p < 0) p = (p % 255 + 255) % 255;
    phase_ = int32_t(p);
  }
  if (ComputeOffsets()) Invalidate();
  return false;
}

// ---- properties and record -----------------------------------------------------------------

int32_t TMiraWave::GetIntProp(int32_t index) const {
  switch (index) {
    case PR_AMP: return amp_;
    case PR_WAVELEN: return wave_len_;
    case PR_DELAY: return delay_;
    default: return TMiraControl::GetIntProp(index);
  }
}

void TMiraWave::SetIntProp(int32_t index, int32_t value) {
  switch (index) {
    case PR_AMP:
      if (value == amp_) break;
      // Invalidated before and after, so both the old and the new widened areas are repainted.
      Invalidate();
      amp_ = value;
      ComputeOffsets();
      Invalidate();
      break;
    case PR_WAVELEN:
      // Kept at least 1 because it divides in ComputeOffsets, as Delay does in Update.
      wave_len_ = std::max(value, 1);
      if (ComputeOffsets()) Invalidate();
      break;
    case PR_DELAY: delay_ = std::max(value, 1); break;
    case PR_WIDTH:
    case PR_HEIGHT:
      TMiraControl::SetIntProp(index, value);
      // The surface, and with it the row table, follows the new size.
      ResizeSurface();
      break;
    default: TMiraControl::SetIntProp(index, value);
  }
}

bool TMiraWave::GetFlagProp(int32_t index) const {
  switch (index) {
    case PR_PAUSED: return paused_;
    case PR_PLAYING: return !paused_ && !AniPaused();
    default: return TMiraControl::GetFlagProp(index);
  }
}

void TMiraWave::SetFlagProp(int32_t index, bool value) {
  // Playing is derived from Paused and the animation, so setting it does nothing.
  if (index == PR_PAUSED) paused_ = value;
  else if (index != PR_PLAYING) TMiraControl::SetFlagProp(index, value);
}

std::string TMiraWave::GetStrProp(int32_t index) const {
  return index == PR_ONIDLE ? on_idle_ : TMiraControl::GetStrProp(index);
}

void TMiraWave::SetStrProp(int32_t index, const std::string& value) {
  if (index == PR_ONIDLE) on_idle_ = value;
  else TMiraControl::SetStrProp(index, value);
}

void TMiraWave::SaveToStream(TStream& s) const {
  TMiraControl::SaveToStream(s);
  StreamWriteInt(s, amp_);
  StreamWriteInt(s, wave_len_);
  StreamWriteInt(s, delay_);
  StreamWriteStr(s, on_idle_);
  StreamWriteBool(s, paused_);
}

// The phase is not saved: a loaded wave starts at phase 0.
void TMiraWave::LoadFromStream(TStream& s, int32_t version) {
  TMiraControl::LoadFromStream(s, version);
  amp_ = StreamReadInt(s);
  wave_len_ = std::max(StreamReadInt(s), 1);
  delay_ = std::max(StreamReadInt(s), 1);
  // Older records carry no OnIdle or Paused; those fields keep their current values.
  if (version >= 104) {
    on_idle_ = StreamReadStr(s);
    paused_ = StreamReadBool(s);
  }
  // Resetting the remainder too keeps a stale fraction from adding a step on the first update.
  phase_ = phase_remainder_ = 0;
  ResizeSurface();
}

}  // namespace mira
