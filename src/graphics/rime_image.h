// Layered images: the ".rim" files ("Rime" and a three-digit version) whose frames are composed
// from layers with opacity, transparent values and alpha masks, stored raw, zlib-compressed or
// as JPEG, in rows or in blocks shared between layers and frames, optionally shuffled by the
// project's image key. PNG and BMP/DIB files load into the same frame model.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/stream.h"
#include "graphics/dib_surface.h"
#include "graphics/rect.h"

namespace mira {

class TVrFileManager;

struct TRimeLayer {
  TDIBSurface picture;  // with its mask when the layer has one
  bool visible = true;
  int32_t transparent = -1;
  int32_t opacity = 255;
  bool alpha = false;
};

struct TRimeFrame {
  TDIBSurface picture;
  int32_t delay = 0;
  int32_t transparent_value = -1;  // native pixel value or palette index, -1: none
  int32_t transparent_color = -1;  // the same as a Windows colour
  std::vector<TRect> rects1, rects2;
  std::vector<std::unique_ptr<TRimeLayer>> layers;  // only while loading

  bool HasMask() const { return picture.Mask() != nullptr; }
  // A mask from the transparent value when the frame has none.
  void MakeMask();
  // Crops the picture (and mask) to the part that holds visible pixels and moves the rectangle
  // lists with it; returns where the cropped picture lay.
  TRect Trim();
};

class TRimeFrameList {
 public:
  // Pixels one file may make in all (frames and their layers): beyond it the file is refused.
  static constexpr int64_t kMaxListPixels = int64_t(1) << 26;

  explicit TRimeFrameList(uint32_t key = 0) : key_(key) {}

  int32_t Version() const { return version_; }
  int32_t BackgroundColor() const { return background_; }
  bool FirstLayerOpaque() const { return first_layer_opaque_; }
  // 0 keeps each frame's bit count; 24 or 32 converts every frame after its composition.
  int32_t target_bit_count = 0;

  int32_t Count() const { return int32_t(frames_.size()); }
  TRimeFrame& Frame(int32_t i) { return *frames_[size_t(i)]; }
  const TRimeFrame& Frame(int32_t i) const { return *frames_[size_t(i)]; }

  // Reads a layered image. Damaged data raises EDataError (prefixed with `name` when given) and
  // leaves the list empty.
  void LoadFromStream(TStream& s, bool first_frame_only, std::string_view name = {});
  // PNG (alpha becomes the mask) and BMP/DIB (a 32-bit picture's fourth bytes become the mask).
  void LoadPng(const uint8_t* data, size_t size, std::string_view name = {});
  void LoadBmp(const uint8_t* data, size_t size, std::string_view name = {});
  // By the name's extension: .rim, .png, .bmp or .dib; any other leaves the list empty.
  void LoadFromFile(TVrFileManager& files, std::string_view file_name, bool first_frame_only);
  void MakeMasks();

  // True for a layered image of version 103 or later whose pixel data is stored raw (worth
  // compressing when it is packed into an archive).
  static bool IsRawLayeredImage(TStream& s);
  // Lets the archive writer ask this (an archive compresses raw layered images, stores the rest).
  static void InstallArchiveQuery();

 private:
  void Clear();
  void ReadFrames(TStream& s, bool first_frame_only);

  uint32_t key_;
  int32_t version_ = 0;
  int32_t background_ = 0;
  bool first_layer_opaque_ = false;
  std::vector<std::unique_ptr<TRimeFrame>> frames_;
};

}  // namespace mira
