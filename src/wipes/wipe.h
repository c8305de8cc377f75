// Screen transitions: an effect composes the picture being left (From) and the picture being
// entered (To) into Target, one step per frame, from the time elapsed since the start.
//
// The owner's order: CreateWipe; set Duration; SetReverse; SetParam / SetMaskName as the script
// gives them; Prepare; then every frame set Elapsed and call Step, whose UpdateRect is the area
// it changed. Once Elapsed reaches Duration, Step draws nothing and reports the end; the owner
// then shows To itself.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "graphics/dibx.h"
#include "graphics/rect.h"

namespace mira {

class TVrFileManager;

enum : int32_t {
  WP_NONE = 0,
  WP_FADE,
  WP_BLINDH,
  WP_BLINDV,
  WP_CURTAINH,
  WP_CURTAINV,
  WP_SCROLLH,
  WP_SCROLLV,
  WP_GRID,
  WP_GRIDH,
  WP_GRIDV,
  WP_DITHER,
  WP_WHITE,
  WP_BLACK,
  WP_FLASH,
  WP_MOSAIC,
  WP_SUDAREH,
  WP_SUDAREV,
  WP_SPOT,
  WP_MASKFADE,
  WP_MASKWHITE,
  WP_MASKBLACK,
  WP_SMALL,
  WP_BIG,
  WP_RIPPLE,
  WP_BLURWHITE,
  WP_BLURBLACK,
  WP_TWISTH,
  WP_TWISTV,
  WP_CRACK,
  WP_ZOOMIN,
  WP_CLOCKHAND,
  WP_LAST = WP_CLOCKHAND
};

class TCustomWipe {
 public:
  TCustomWipe(TCustomDIBX* target, TCustomDIBX* from, TCustomDIBX* to);
  virtual ~TCustomWipe() = default;
  TCustomWipe(const TCustomWipe&) = delete;
  TCustomWipe& operator=(const TCustomWipe&) = delete;

  virtual void SetReverse(bool value) { Reverse = value; }
  virtual int32_t GetParam(int32_t index) const;
  virtual void SetParam(int32_t index, int32_t value);
  virtual void SetMaskName(const std::string& name) { MaskName = name; }
  // Once, after the parameters and the mask name are set.
  virtual void Prepare() {}
  // Draws the picture of Elapsed; true (and nothing drawn) once Elapsed has reached Duration.
  bool Step();

  bool Reverse = false;
  std::string MaskName;
  TCustomDIBX* Target;
  TCustomDIBX* From;
  TCustomDIBX* To;
  int32_t Duration = 1;  // ms, positive
  int32_t Elapsed = 0;   // ms since the start, set by the owner before each step
  std::array<int32_t, 2> Params{};
  TRect UpdateRect{};

 protected:
  // The picture of the current Elapsed (0 <= Elapsed < Duration) inside Area().
  virtual void DrawStep() = 0;
  // value * Elapsed / Duration, the shape of nearly every level formula: the product is taken
  // in 128 bits (parameters from scripts can make it pass 64), the result is below value.
  int64_t Scaled(int64_t value) const { return int64_t(static_cast<__int128>(value) * Elapsed / Duration); }
  // t = Elapsed / Duration, and 1 - t less one millisecond's worth, as the formulas use them.
  double T() const { return double(Elapsed) / double(Duration); }
  double Q() const { return double(int64_t(Duration) - Elapsed - 1) / double(Duration); }
  // The part of Target a step may change: its clip rectangle within its pixels.
  const TRect& Area() const { return area_; }
  // Target := Source inside the area.
  void CopyFrom(TCustomDIBX* source);
  // Native pixel of grey level v on Target.
  uint32_t Grey(int32_t v) const;
  int32_t W() const { return width_; }
  int32_t H() const { return height_; }

 private:
  TRect area_{};
  int32_t width_, height_;
};

// Mask-driven effects: a level from the time, a mask of 8-bit weights from the level (rebuilt
// only when the level changes), and Target chosen per pixel between From and To by the mask.
class TWipeMask : public TCustomWipe {
 public:
  TWipeMask(TCustomDIBX* target, TCustomDIBX* from, TCustomDIBX* to);
  void SetParam(int32_t index, int32_t value) override;
  const TDIBX& Mask() const { return mask_; }

 protected:
  void DrawStep() override;
  // Brings the mask up to the current Elapsed; false when it is unchanged.
  virtual bool UpdateMask() = 0;
  // Rows of the mask; it repeats downwards over Target.
  virtual int32_t MaskHeight() const { return H(); }
  // Sizes the mask for MaskHeight (at least one row) when it is not that size yet.
  void SizeMask();
  uint8_t* MaskRow(int32_t y) { return mask_.Lock(0, y); }
  // ramp(v): 0 below 0, else min(255, v * 255 / p1).
  int32_t Ramp(int64_t v) const;

  // The level the mask holds. A mask of only 0 and 255 (a binary one) needs no flag of its own:
  // the composition takes From and To unchanged for those two values anyway.
  int64_t level_ = -1;

 private:
  TDIBX mask_;
};

// Where mask pictures come from: the game's files and the project's image key.
struct TWipeImageSource {
  TVrFileManager* files = nullptr;  // nullptr: the process's file manager
  uint32_t key = 0;
};
TWipeImageSource& WipeImageSource();

// The effect of a type code (1..31) with its default parameters set; nullptr for code 0, codes
// without an effect, missing surfaces, surfaces of different sizes, and surfaces other than
// 32-bit ones (the flip is then immediate).
std::unique_ptr<TCustomWipe> CreateWipe(int32_t type_code, TCustomDIBX* target, TCustomDIBX* from, TCustomDIBX* to);

}  // namespace mira
