// Writes layered images (".rim", version 106): frames of layers, their colour stored raw,
// zlib-compressed or as JPEG, masks as rows; optionally in blocks that repeat earlier blocks of
// the same picture or of an earlier frame, and optionally in the order of a project's image key.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/dib_surface.h"
#include "graphics/rect.h"

namespace mira::build {

struct TRimeLayerSource {
  TDIBSurface picture;       // 24 bits, the frame's size; its mask (8 bits) is the layer's alpha
  int32_t opacity = 255;
  bool visible = true;
  bool alpha = true;         // composed by its mask (when it has one)
  int32_t transparent = -1;  // 0x00RRGGBB, -1: none
};

struct TRimeFrameSource {
  int32_t delay = 0;
  int32_t transparent = -1;  // 0x00RRGGBB, -1: none
  std::vector<TRimeLayerSource> layers;
  std::vector<TRect> rects1, rects2;
};

struct TRimeWriteOptions {
  uint8_t compression = 0;  // 0 zlib, 1 raw, 2 JPEG colour with zlib masks
  int jpeg_quality = 90;
  bool shuffled = false;
  uint32_t key = 0;  // the project's image key
  int32_t block_width = 0, block_height = 0;
  int32_t background = 0;  // Windows colour
  bool first_layer_opaque = false;
};

// Raises EBuildError for frames of no size or layers that differ from their frame's size.
std::string WriteRime(const std::vector<TRimeFrameSource>& frames, const TRimeWriteOptions& options);

}  // namespace mira::build
