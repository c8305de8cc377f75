// How a gathered row of source pixels (and mask values) is put down: the choice made once per
// call by stretching, rotation and zoomed pattern fills, then applied row after row.
#pragma once
#include <cstring>

#include "graphics/blend_kernels.h"
#include "graphics/surface_access.h"

namespace mira::detail {

class RowPainter {
 public:
  enum Mode { Copy, CopyKey, Alpha, Add, Mask, AlphaMask, AddMask };

  RowPainter(Mode mode, uint32_t a, KeyTest key) : mode_(mode), a_(a), key_(key), k_(ActiveKernels()) {
    if (mode_ == Copy && key_.keyed) mode_ = CopyKey;
  }

  // The rule of the operations that take Alpha 0..511: 255 copies, less blends, more adds with
  // strength Alpha - 256. Masked: 255 draws as DrawMask, less as DrawAlphaMask.
  static RowPainter ForAlpha511(int alpha, KeyTest key, bool masked) {
    if (alpha > 255) return RowPainter(masked ? AddMask : Add, uint32_t(alpha - 256), key);
    if (alpha == 255) return RowPainter(masked ? Mask : Copy, 255, key);
    return RowPainter(masked ? AlphaMask : Alpha, uint32_t(alpha), key);
  }

  bool masked() const { return mode_ == Mask || mode_ == AlphaMask || mode_ == AddMask; }
  // Plain copies can reuse a destination row that was drawn from the same source row.
  bool plain_copy() const { return mode_ == Copy; }

  void operator()(uint32_t* d, const uint32_t* s, const uint8_t* m, int n) const {
    switch (mode_) {
      case Copy:
        std::memcpy(d, s, size_t(n) * 4);
        break;
      case CopyKey:
        k_.copy_key(d, s, n, key_.key);
        break;
      case Alpha:
        k_.alpha(d, s, n, a_, key_.keyed, key_.key);
        break;
      case Add:
        k_.add(d, s, n, a_, key_.keyed, key_.key);
        break;
      case Mask:
        k_.mask(d, s, m, n);
        break;
      case AlphaMask:
        k_.alpha_mask(d, s, m, n, a_);
        break;
      case AddMask:
        k_.add_mask(d, s, m, n, a_);
        break;
    }
  }

 private:
  Mode mode_;
  uint32_t a_;
  KeyTest key_;
  const BlendKernels& k_;
};

}  // namespace mira::detail
