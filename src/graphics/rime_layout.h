// Placing the decoded bytes of one layer picture or mask: rows (top to bottom or in key order),
// blocks with their table of copies, or JPEG colour data.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/dib_surface.h"

namespace mira {

struct TRimeFrame;

struct TRimeLayout {
  int32_t version = 0;
  uint32_t key = 0;
  bool shuffled = false;
  uint8_t compression = 1;  // 0 zlib, 1 raw, 2 JPEG colour with zlib masks
  int32_t block_width = 0, block_height = 0;
  // The frames read so far (blocks may copy from their layers) and the frame being read.
  const std::vector<std::unique_ptr<TRimeFrame>>* frames = nullptr;
  int32_t frame_index = 0;
};

// Decodes `size` bytes of stored data into `target` (already created with its size and bit
// count; a mask is 8 bits). Damaged data raises EDataError.
void DecodeRimeData(const uint8_t* data, size_t size, const TRimeLayout& layout, bool is_mask, TDIBSurface& target);

}  // namespace mira
