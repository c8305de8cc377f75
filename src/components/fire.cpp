/*
 * Runs a heat-diffusion fire on an 8-bit buffer of heat cells and draws it additively through a
 * colour ramp. Setting the power rebuilds the heat table heat_, setting the original size clears
 * initialized_, and setting the zoom only resizes the control. Update builds the buffer on the
 * first frame after a size change and then runs Step once per 40 ms. Step records which rows still
 * hold flame in hot_rows_ and hot_top_, so it can skip cold rows and Draw can copy only the rows
 * with flame.
 */
#include "components/fire.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "components/effect_math.h"
#include "data/encodings.h"
#include "data/stream.h"

namespace mira {

namespace {

constexpr uint8_t kCold = 16;
constexpr uint8_t kHot = 254;
constexpr int kThreshold = 17;  // cells at kCold and below are not drawn
// Eight kCold bytes, so one 64-bit compare tests eight cells at once.
constexpr uint64_t kColdWord = 0x1010101010101010ull;

// The ramp's given colours; the rest lie on straight lines between them.
struct TRampPoint {
  int heat;
  uint32_t rgb;
};
constexpr TRampPoint kRampPoints[] = {{0, 0x000000},   {16, 0x331301},  {32, 0x662703},  {64, 0x923E04},
                                      {96, 0xBE5506},  {128, 0xDF7509}, {160, 0xF39D0D}, {192, 0xFFC037},
                                      {224, 0xFFD373}, {255, 0xFFE6AF}};

// Fills each heat from 0 to 255 by straight-line interpolation of each channel between
// neighbouring points, truncating toward zero. A point's own heat is written by both of its
// segments, with the same colour.
std::array<uint32_t, 256> MakeRamp() {
  std::array<uint32_t, 256> ramp{};
  for (size_t k = 0; k + 1 < std::size(kRampPoints); ++k) {
    const TRampPoint a = kRampPoints[k], b = kRampPoints[k + 1];
    for (int h = a.heat; h <= b.heat; ++h) {
      uint32_t c = 0;
      for (int sh = 0; sh < 24; sh += 8) {
        const int ca = int(a.rgb >> sh & 255), cb = int(b.rgb >> sh & 255);
        c |= uint32_t(ca + (cb - ca) * (h - a.heat) / (b.heat - a.heat)) << sh;
      }
      ramp[size_t(h)] = c;
    }
  }
  return ramp;
}

uint64_t Word(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

}  // namespace

std::span<const uint32_t> FireRamp32() {
  static const std::array<uint32_t, 256> ramp = MakeRamp();
  return ramp;
}

TMiraFire::TMiraFire(TMiraBaseList* scene) : TMiraControl(scene) {
  buffer_.SetSize(8, 8, 8);
  buffer_.ColorKey = kCold;
  // power_ starts at 1 and SetPower(1) returns early, so this x = 4.5 table stays until a
  // different power is set.
  BuildHeat(4.5L);
}

// A larger x gives a cooler, shorter fire.
void TMiraFire::BuildHeat(long double x) {
  // heat_ maps the sum of four cells (at most 4 × 255 = 1020) to a new heat: the sum divided by a
  // divisor that eases from x - 0.05 at sum 0 to x at sum 1023. With x = 4.5, a sum of 64 (four
  // cold cells) gives 14 and a sum of 1016 gives 226. Results of 255 or more, or below 0, become
  // kHot.
  for (int s = 0; s < 1024; ++s) {
    const long double f = (1023 - s) / 1023.0L;
    const int32_t h = RoundToInt32(s / (x - 0.05L * f * f * f));
    heat_[size_t(s)] = uint8_t(h >= 0 && h < 255 ? h : kHot);
  }
}

void TMiraFire::SetPower(int32_t p) {
  p = std::clamp(p, 0, 255);
  if (p == power_) return;
  power_ = p;
  // Power 128 gives x = 4.2175, power 0 gives 5.5 and power 255 about 2.945. At 2.945 four cold
  // cells give heat 22, and every sum above about 750 saturates to kHot.
  BuildHeat((128 - p) / 128.0L * 1.2825L + 4.2175L);
}

void TMiraFire::Resize() {
  // Zoom is in 256ths: an original width of 100 at zoom 512 gives a control 200 wide. The base
  // setter is called because this class's SetIntProp ignores PR_WIDTH and PR_HEIGHT.
  TMiraControl::SetIntProp(PR_WIDTH, Clamp32(int64_t(orig_width_) * zoom_x_ / 256));
  TMiraControl::SetIntProp(PR_HEIGHT, Clamp32(int64_t(orig_height_) * zoom_y_ / 256));
}

void TMiraFire::SetOrigSize(bool vertical, int32_t v) {
  int32_t& field = vertical ? orig_height_ : orig_width_;
  if (v == field) return;
  field = v;
  Resize();
  initialized_ = false;
}

void TMiraFire::SetZoom(bool vertical, int32_t z) {
  z = std::max(z, 1);
  int32_t& field = vertical ? zoom_y_ : zoom_x_;
  if (z == field) return;
  field = z;
  Resize();
}

// ---- the fire ------------------------------------------------------------------------------

void TMiraFire::Initialize() {
  initialized_ = true;
  const int32_t w = orig_width_, h = orig_height_;
  // Outside these bounds ready_ stays false, and Step and Draw do nothing until another size is
  // set.
  ready_ = w >= kMinWidth && h >= kMinHeight && w <= kMaxSide && h <= kMaxSide && int64_t(w) * h <= kMaxCells;
  if (!ready_) return;
  if (buffer_.Width() != w || buffer_.Height() != h || buffer_.BitCount() != 8) buffer_.SetSize(w, h, 8);
  // Each noise row holds w values of 0 to 8 followed by a copy of them. Reading from phase_col_
  // (below w) up to w - 2 cells further therefore stays inside the row.
  noise_.resize(size_t(w) * 2 * size_t(h));
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = &noise_[size_t(y) * 2 * size_t(w)];
    for (int32_t x = 0; x < w; ++x) row[x] = uint8_t(EffectRandom(9));
    std::memcpy(row + w, row, size_t(w));
  }
  phase_row_ = phase_col_ = 0;
  buffer_.Fill(kCold);
  hot_rows_.assign(size_t(h), 0);
  hot_top_ = h;
}

void TMiraFire::Step() {
  if (!ready_) return;
  const int32_t w = orig_width_, h = orig_height_;
  phase_row_ = (phase_row_ + 1) % h;
  if (phase_row_ % 8 == 0) phase_col_ = (phase_col_ + 1) % w;
  // The bottom four rows are refilled at kHot each step as the source. The loop below never
  // reaches rows h - 2 and h - 1, so those rows stay hot.
  for (int32_t y = h - 4; y < h; ++y) {
    std::memset(buffer_.Lock(0, y), kHot, size_t(w));
    hot_rows_[size_t(y)] = 1;
  }
  // Where every cell around is cold a cold cell stays cold, unless the fire is so hot that
  // even four cold cells warm up: then every cell is worked out. Above the flames whole rows
  // are cold and stay so.
  const bool cold_stays = heat_[4 * kCold] <= kCold;
  const ptrdiff_t pitch = buffer_.Pitch();
  // Rows are updated in place from the top down. Row y reads rows y + 1 and y + 2, which still
  // hold the previous step because the loop reaches them later.
  for (int32_t y = 0; y <= h - 3; ++y) {
    if (cold_stays && !hot_rows_[size_t(y)] && !hot_rows_[size_t(y) + 1] && !hot_rows_[size_t(y) + 2]) continue;
    uint8_t* r0 = buffer_.Lock(0, y);
    const uint8_t* r1 = r0 + pitch;
    const uint8_t* r2 = r1 + pitch;
    const uint8_t* noise = &noise_[size_t((phase_row_ + y + 1) % h) * 2 * size_t(w) + size_t(phase_col_)];
    int hot = r0[0] != kCold || r0[w - 1] != kCold;
    int32_t x = 1;
    while (x <= w - 2) {
      // x + 8 <= w - 1 keeps r1[x + 8] inside the row. Eight cells whose own and input cells are
      // all cold stay cold, so they are skipped.
      if (cold_stays && x + 8 <= w - 1 && Word(r0 + x) == kColdWord && Word(r2 + x) == kColdWord &&
          Word(r1 + x - 1) == kColdWord && Word(r1 + x + 1) == kColdWord) {
        x += 8;
        continue;
      }
      // Sums the cell itself, the two cells diagonally below it and the cell two rows below. The
      // noise (0 to 8) is then subtracted and the result held at kCold or above.
      const int s = r0[x] + r1[x - 1] + r1[x + 1] + r2[x];
      const int v = std::max(int(kCold), heat_[size_t(s)] - noise[x]);
      r0[x] = uint8_t(v);
      hot |= v != kCold;
      ++x;
    }
    hot_rows_[size_t(y)] = uint8_t(hot);
  }
  // The first hot row, or h when no row is hot.
  hot_top_ = int32_t(std::find(hot_rows_.begin(), hot_rows_.end(), 1) - hot_rows_.begin());
}

void TMiraFire::Draw() {
  TCustomDIBX* target = GetSurface();
  // Only 32-bit surfaces blend in this player; any other depth shows no fire.
  if (target && ready_ && target->BitCount() == 32 && hot_top_ < orig_height_) {
    if (zoom_x_ == 256 && zoom_y_ == 256) {
      // At 1:1 only the rows from hot_top_ down are copied, placed hot_top_ rows lower on screen.
      // When zoomed, the whole buffer is stretched over the control.
      target->DrawIndexedAdd(GetScreenX(), Clamp32(int64_t(GetScreenY()) + hot_top_), &buffer_,
                             Rect(0, hot_top_, orig_width_, orig_height_), kThreshold, false, false, 255,
                             FireRamp32());
    } else {
      target->StretchIndexedAdd(BoundsRect(GetScreenX(), GetScreenY(), Width(), Height()), &buffer_,
                                Rect(0, 0, orig_width_, orig_height_), kThreshold, false, false, 255, FireRamp32());
    }
  }
  TMiraControl::Draw();
}

bool TMiraFire::Update(int32_t frame_ms) {
  if (TMiraControl::Update(frame_ms)) return true;
  if (!initialized_) {
    Initialize();
  } else if (!AniPaused()) {
    // With 16 ms frames the clock reads 16, 32 and then 48, which runs one step and leaves 8. A
    // single 100 ms frame also runs only one step, leaving 20.
    step_clock_ = Clamp32(int64_t(step_clock_) + frame_ms);
    // At most one step a frame, whatever the frame rate.
    if (step_clock_ >= kStepMs) {
      step_clock_ %= kStepMs;
      Step();
      Invalidate();
    }
  }
  return false;
}

// ---- properties and record -----------------------------------------------------------------

int32_t TMiraFire::GetIntProp(int32_t index) const {
  switch (index) {
    case PR_POWER: return power_;
    case PR_ORIGWIDTH: return orig_width_;
    case PR_ORIGHEIGHT: return orig_height_;
    case PR_ZOOMX: return zoom_x_;
    case PR_ZOOMY: return zoom_y_;
    default: return TMiraControl::GetIntProp(index);
  }
}

void TMiraFire::SetIntProp(int32_t index, int32_t value) {
  switch (index) {
    case PR_POWER: SetPower(value); break;
    case PR_ORIGWIDTH: SetOrigSize(false, value); break;
    case PR_ORIGHEIGHT: SetOrigSize(true, value); break;
    case PR_ZOOMX: SetZoom(false, value); break;
    case PR_ZOOMY: SetZoom(true, value); break;
    case PR_WIDTH:
    case PR_HEIGHT: break;  // the size follows the buffer and the zoom
    default: TMiraControl::SetIntProp(index, value);
  }
}

bool TMiraFire::GetFlagProp(int32_t index) const {
  switch (index) {
    case PR_PAUSED: return paused_;
    case PR_PLAYING: return !paused_ && !AniPaused();
    default: return TMiraControl::GetFlagProp(index);
  }
}

void TMiraFire::SetFlagProp(int32_t index, bool value) {
  if (index == PR_PAUSED) paused_ = value;
  else if (index != PR_PLAYING) TMiraControl::SetFlagProp(index, value);
}

std::string TMiraFire::GetStrProp(int32_t index) const {
  return index == PR_ONIDLE ? on_idle_ : TMiraControl::GetStrProp(index);
}

void TMiraFire::SetStrProp(int32_t index, const std::string& value) {
  if (index == PR_ONIDLE) on_idle_ = value;
  else TMiraControl::SetStrProp(index, value);
}

void TMiraFire::SaveToStream(TStream& s) const {
  TMiraControl::SaveToStream(s);
  StreamWriteInt(s, power_);
  StreamWriteInt(s, orig_width_);
  StreamWriteInt(s, orig_height_);
  StreamWriteInt(s, zoom_x_);
  StreamWriteStr(s, on_idle_);
  StreamWriteBool(s, paused_);
  StreamWriteInt(s, zoom_y_);
}

void TMiraFire::LoadFromStream(TStream& s, int32_t version) {
  TMiraControl::LoadFromStream(s, version);
  SetPower(StreamReadInt(s));
  SetOrigSize(false, StreamReadInt(s));
  SetOrigSize(true, StreamReadInt(s));
  SetZoom(false, StreamReadInt(s));
  // Records older than version 104 end after the x zoom; on_idle_, paused_ and zoom_y_ keep their
  // current values.
  if (version >= 104) {
    on_idle_ = StreamReadStr(s);
    paused_ = StreamReadBool(s);
    SetZoom(true, StreamReadInt(s));
  }
  initialized_ = false;
}

}  // namespace mira
