// A device-independent picture of 1, 4, 8, 15, 16, 24 or 32 bits per pixel, top-down rows padded
// to four bytes, with an optional 8-bit mask of the same size (0 transparent, 255 opaque). Layered
// images are decoded and composed in these before they become drawing surfaces.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/rect.h"

namespace mira {

class TDIBSurface {
 public:
  // Largest picture accepted from game data: each side at most kMaxSide, width * height at most
  // kMaxPixels (a 4096 x 4096 picture). Anything larger is damaged data.
  static constexpr int32_t kMaxSide = 1 << 15;
  static constexpr int64_t kMaxPixels = int64_t(1) << 24;

  // Raises EDataError for a bit count not listed above or a size beyond the limits. Pixels start
  // as zero; palettes of 8 bits or fewer start black.
  void Create(int32_t width, int32_t height, int32_t bit_count);
  bool Empty() const { return width_ == 0 || height_ == 0; }

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t BitCount() const { return bit_count_; }
  int32_t Stride() const { return stride_; }  // bytes per row, a multiple of 4
  static int32_t StrideFor(int32_t width, int32_t bit_count);
  int32_t BytesPerPixel() const { return bit_count_ == 15 ? 2 : bit_count_ / 8; }  // 0 below 8 bits
  uint8_t* Row(int32_t y) { return bits_.data() + size_t(y) * size_t(stride_); }
  const uint8_t* Row(int32_t y) const { return bits_.data() + size_t(y) * size_t(stride_); }
  std::vector<uint8_t>& Bits() { return bits_; }

  // Colour table (0x00RRGGBB per entry) for 8 bits or fewer.
  std::vector<uint32_t>& Palette() { return palette_; }
  const std::vector<uint32_t>& Palette() const { return palette_; }

  // The native value of a pixel: a palette index, a 5-5-5 or 5-6-5 word, or 0x00RRGGBB.
  uint32_t Pixel(int32_t x, int32_t y) const;
  void SetPixel(int32_t x, int32_t y, uint32_t v);
  // A Windows colour (0x00BBGGRR) as this picture's native value, and back.
  uint32_t RGBToPixel(uint8_t r, uint8_t g, uint8_t b) const;
  uint32_t PixelToColor(uint32_t v) const;
  uint32_t PixelToRGB(uint32_t v) const;  // 0x00RRGGBB

  TDIBSurface* Mask() const { return mask_.get(); }
  TDIBSurface& CreateMask();  // an 8-bit mask of this size; contents undefined
  void FillMask();            // mask := 255 everywhere
  void SetMask(std::unique_ptr<TDIBSurface> mask) { mask_ = std::move(mask); }

  void FillRect(const TRect& r, uint32_t pixel);
  // Copies the whole source (same bit count) with its top-left corner at (x, y), clipped.
  void CopyFrom(int32_t x, int32_t y, const TDIBSurface& src);
  // Blends the whole source (same bit count) at (x, y) with a constant opacity, skipping pixels
  // equal to the transparent value (-1: none).
  void DrawOpacity(int32_t x, int32_t y, const TDIBSurface& src, int32_t transparent, int32_t opacity);
  // Blends the whole source by its mask's values.
  void DrawMasked(int32_t x, int32_t y, const TDIBSurface& src);

  // The smallest rectangle holding every pixel different from `value`; (0, 0, 1, 1) when none.
  TRect OpaqueBounds(uint32_t value) const;
  void CropTo(const TRect& r);  // the mask too
  // The picture converted to 24 or 32 bits (32 bits carry 0xFF in the fourth byte).
  void ConvertTo(int32_t bit_count);

 private:
  int32_t width_ = 0, height_ = 0, bit_count_ = 0, stride_ = 0;
  std::vector<uint8_t> bits_;
  std::vector<uint32_t> palette_;
  std::unique_ptr<TDIBSurface> mask_;
};

}  // namespace mira
