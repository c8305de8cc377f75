// The effects behind the type codes. Owners make them through CreateWipe; the classes are seen
// here so that tests can look at a mask or a precomputed table.
#pragma once
#include <cstdint>
#include <vector>

#include "wipes/wipe.h"

namespace mira {

// ---- mask effects (wipe_masks.cpp) ----

// Bands p0 wide; inside each band the change runs over 2 levels per pixel, with a soft edge of
// p1 levels.
class TWipeBlindH : public TWipeMask {
 public:
  using TWipeMask::TWipeMask;

 protected:
  bool UpdateMask() override;
  int32_t MaskHeight() const override { return 1; }
  // The level of Elapsed and the weight of position i in a band at that level.
  int64_t Level() const;
  uint8_t Weight(int64_t level, int32_t i) const;
};

class TWipeBlindV : public TWipeBlindH {
 public:
  using TWipeBlindH::TWipeBlindH;

 protected:
  bool UpdateMask() override;
  // One band, but never more rows than the picture has.
  int32_t MaskHeight() const override;
};

// Per-column (per-row) order masks: each position has its start; both parameters at least 1.
class TWipeOrderHMask : public TWipeMask {
 public:
  using TWipeMask::TWipeMask;
  void SetParam(int32_t index, int32_t value) override;

 protected:
  bool UpdateMask() override;
  int32_t MaskHeight() const override { return 1; }
  // Positions along the axis the order runs on.
  virtual int32_t Length() const { return W(); }
  // Writes the weights of the positions into the mask.
  virtual void Apply();
  std::vector<uint8_t> weights_;
};

class TWipeOrderVMask : public TWipeOrderHMask {
 public:
  using TWipeOrderHMask::TWipeOrderHMask;

 protected:
  int32_t MaskHeight() const override { return H(); }
  int32_t Length() const override { return H(); }
  void Apply() override;
};

class TWipeCurtainH : public TWipeOrderHMask {
 public:
  using TWipeOrderHMask::TWipeOrderHMask;
};

class TWipeCurtainV : public TWipeOrderVMask {
 public:
  using TWipeOrderVMask::TWipeOrderVMask;
};

// Squares of p0 growing in each cell, the cells turning on in order of their distance.
class TWipeGrid : public TWipeMask {
 public:
  using TWipeMask::TWipeMask;

 protected:
  bool UpdateMask() override;
  // The order of the cell in column c, row r of C x R, and the order's span D.
  virtual int64_t CellOrder(int64_t c, int64_t r, int64_t C, int64_t R) const;
  virtual int64_t Span(int64_t C, int64_t R) const;
};

class TWipeGridH : public TWipeGrid {
 public:
  using TWipeGrid::TWipeGrid;

 protected:
  int32_t MaskHeight() const override;
  int64_t CellOrder(int64_t c, int64_t r, int64_t C, int64_t R) const override;
  int64_t Span(int64_t C, int64_t) const override { return 4 * C; }
};

class TWipeGridV : public TWipeGrid {
 public:
  using TWipeGrid::TWipeGrid;

 protected:
  int64_t CellOrder(int64_t c, int64_t r, int64_t C, int64_t R) const override;
  int64_t Span(int64_t, int64_t R) const override { return 4 * R; }
};

// A 64 x 64 tile whose 4096 positions turn on in a fixed shuffled order.
class TWipeDither : public TWipeMask {
 public:
  TWipeDither(TCustomDIBX* target, TCustomDIBX* from, TCustomDIBX* to);
  // Position (row * 64 + column) that turns on k-th.
  int32_t OrderAt(int32_t k) const { return order_[size_t(k)]; }

 protected:
  bool UpdateMask() override;
  int32_t MaskHeight() const override { return 64; }

 private:
  std::vector<int32_t> order_;
};

// A hand turning from twelve o'clock; everything it has swept shows To.
class TWipeClockhand : public TWipeMask {
 public:
  using TWipeMask::TWipeMask;

 protected:
  bool UpdateMask() override;
};

// Mask fade: a grey picture decides where the change comes first (bright first).
class TWipeShadow : public TWipeMask {
 public:
  using TWipeMask::TWipeMask;
  void Prepare() override;
  // The grey value of every pixel (0..255), W x H.
  const std::vector<uint8_t>& Greys() const { return greys_; }

 protected:
  bool UpdateMask() override;

 private:
  std::vector<uint8_t> greys_;  // empty for a mask picture without pixels
  bool loaded_ = false;
};

// ---- direct-drawing effects (wipe_direct.cpp) ----

class TWipeFade : public TCustomWipe {
 public:
  using TCustomWipe::TCustomWipe;

 protected:
  void DrawStep() override;
};

class TWipeScrollH : public TCustomWipe {
 public:
  using TCustomWipe::TCustomWipe;

 protected:
  void DrawStep() override;
};

class TWipeScrollV : public TCustomWipe {
 public:
  using TCustomWipe::TCustomWipe;

 protected:
  void DrawStep() override;
};

class TWipeWhite : public TCustomWipe {
 public:
  using TCustomWipe::TCustomWipe;

 protected:
  void DrawStep() override;
  // Adds (white) or subtracts (black) the grey level over the area.
  virtual void Tint(int32_t level);
};

class TWipeBlack : public TWipeWhite {
 public:
  using TWipeWhite::TWipeWhite;

 protected:
  void Tint(int32_t level) override;
};

class TWipeFlash : public TCustomWipe {
 public:
  using TCustomWipe::TCustomWipe;

 protected:
  void DrawStep() override;
};

class TWipeMosaic : public TCustomWipe {
 public:
  using TCustomWipe::TCustomWipe;

 protected:
  void DrawStep() override;

 private:
  TDIBX work_;
};

class TWipeSudareH : public TCustomWipe {
 public:
  using TCustomWipe::TCustomWipe;

 protected:
  void DrawStep() override;
};

class TWipeSudareV : public TCustomWipe {
 public:
  using TCustomWipe::TCustomWipe;

 protected:
  void DrawStep() override;
};

class TWipeSpot : public TCustomWipe {
 public:
  TWipeSpot(TCustomDIBX* target, TCustomDIBX* from, TCustomDIBX* to);
  void SetReverse(bool value) override;
  int32_t Distance(int32_t x, int32_t y) const { return distance_[size_t(y) * size_t(W()) + size_t(x)]; }

 protected:
  void DrawStep() override;

 private:
  void BuildDistances();
  std::vector<int32_t> distance_;
  int32_t total_ = 512;
};

// Mask white and mask black: the mask picture of the mask fade, through white (black).
class TWipeShadowWhite : public TCustomWipe {
 public:
  using TCustomWipe::TCustomWipe;
  void Prepare() override;

 protected:
  void DrawStep() override;
  virtual bool Darkens() const { return false; }

 private:
  std::vector<uint8_t> greys_;  // empty for a mask picture without pixels
  bool loaded_ = false;
};

class TWipeShadowBlack : public TWipeShadowWhite {
 public:
  using TWipeShadowWhite::TWipeShadowWhite;

 protected:
  bool Darkens() const override { return true; }
};

// ---- moving effects (wipe_motion.cpp) ----

class TWipeSmall : public TCustomWipe {
 public:
  using TCustomWipe::TCustomWipe;

 protected:
  void DrawStep() override;
};

class TWipeBig : public TCustomWipe {
 public:
  using TCustomWipe::TCustomWipe;

 protected:
  void DrawStep() override;
};

class TWipeRipple : public TCustomWipe {
 public:
  TWipeRipple(TCustomDIBX* target, TCustomDIBX* from, TCustomDIBX* to);
  void SetParam(int32_t index, int32_t value) override;
  const std::vector<int32_t>& Wave() const { return wave_; }

 protected:
  void DrawStep() override;

 private:
  void BuildWave();
  int32_t qw_ = 0, qh_ = 0;  // the quarter grid
  std::vector<int32_t> radius_, cos_, sin_;
  std::vector<int32_t> wave_;
};

class TWipeBlurWhite : public TCustomWipe {
 public:
  using TCustomWipe::TCustomWipe;

 protected:
  void DrawStep() override;
  virtual bool Darkens() const { return false; }

 private:
  TDIBX blurred_from_, blurred_to_;
  bool blurred_ = false;
};

class TWipeBlurBlack : public TWipeBlurWhite {
 public:
  using TWipeBlurWhite::TWipeBlurWhite;

 protected:
  bool Darkens() const override { return true; }
};

class TWipeTwistH : public TCustomWipe {
 public:
  using TCustomWipe::TCustomWipe;

 protected:
  void DrawStep() override;
};

class TWipeTwistV : public TCustomWipe {
 public:
  using TCustomWipe::TCustomWipe;

 protected:
  void DrawStep() override;
};

class TWipeCrack : public TCustomWipe {
 public:
  using TCustomWipe::TCustomWipe;
  void SetParam(int32_t index, int32_t value) override;
  void Prepare() override;
  // Steps from the first start to the last tile leaving the picture.
  int64_t TotalSteps() const { return total_; }

 protected:
  void DrawStep() override;

 private:
  struct TWipeCrackDraw {
    int32_t x, y;     // home position
    int64_t start;    // step at which it starts to move
    int32_t speed;    // sideways, percent of a pixel per step
  };
  std::vector<TWipeCrackDraw> tiles_;  // in order of their start
  int64_t total_ = 1;
  int64_t fall_ = 0;  // steps after its start at which a tile of the top row has fallen out
  bool prepared_ = false;
};

class TWipeZoomin : public TCustomWipe {
 public:
  using TCustomWipe::TCustomWipe;

 protected:
  void DrawStep() override;
};

// Shared by the mask pictures of the mask fade, mask white and mask black: the first frame of
// the named layered image, inverted on Reverse, made grey and tiled over w x h from the top
// left; every value 255 when the file is missing or holds no picture.
std::vector<uint8_t> LoadMaskGreys(const std::string& name, bool reverse, int32_t w, int32_t h);

}  // namespace mira
