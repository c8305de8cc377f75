/*
 * A display with no window. Open allocates a zeroed pixel buffer of the requested size, Present
 * copies the listed rectangles of a picture into it and counts the calls, and Picture exposes the
 * buffer so the presented frame can be read back.
 */
#include <algorithm>
#include <cstring>

#include "platform/display.h"
#include "platform/image_codecs.h"

namespace mira::platform {

bool HeadlessDisplay::Open(int32_t width, int32_t height) {
  // The product is taken in 64 bits so that width times height cannot overflow before it is
  // checked against kMaxDecodedPixels.
  if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxDecodedPixels) return false;
  width_ = width;
  height_ = height;
  pixels_.assign(size_t(width) * size_t(height), 0);
  return true;
}

void HeadlessDisplay::Present(const PictureView& picture, const std::vector<PixelRect>& rects) {
  // Presents are counted even when there is no picture to copy.
  ++presents_;
  if (!picture.pixels) return;
  // Rectangles are clipped to the smaller of display and picture, so neither buffer is touched out
  // of range; a 640x480 display given an 800x600 picture copies at most 640x480.
  int32_t w = std::min(width_, picture.width), h = std::min(height_, picture.height);
  for (const PixelRect& r : rects) {
    int32_t left = std::max(r.left, 0), top = std::max(r.top, 0);
    int32_t right = std::min(r.right, w), bottom = std::min(r.bottom, h);
    if (left >= right || top >= bottom) continue;
    // Each row copies right - left pixels of 4 bytes; the picture is stepped by its pitch, the
    // buffer by width_.
    for (int32_t y = top; y < bottom; ++y)
      std::memcpy(&pixels_[size_t(y) * size_t(width_) + size_t(left)], picture.pixels + y * picture.pitch + left * 4,
                  size_t(right - left) * 4);
  }
}

std::vector<DisplayMode> HeadlessDisplay::Modes() {
  return {{640, 480, 16, 60},   {640, 480, 32, 60},   {800, 600, 16, 60},  {800, 600, 32, 60},
          {800, 600, 32, 75},   {1024, 768, 16, 60},  {1024, 768, 32, 75}, {1024, 768, 32, 60},
          {1280, 720, 32, 60},  {1280, 1024, 32, 60}, {1920, 1080, 32, 60}};
}

PictureView HeadlessDisplay::Picture() const {
  return {reinterpret_cast<const uint8_t*>(pixels_.data()), ptrdiff_t(width_) * 4, width_, height_};
}

}  // namespace mira::platform
