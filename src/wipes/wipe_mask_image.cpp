// The mask pictures of the mask fade, mask white and mask black: read through the layered-image
// loader with the project's key, turned into grey values and tiled over the picture.
#include <algorithm>

#include "common/error.h"
#include "data/file_manager.h"
#include "graphics/frame_to_surface.h"
#include "graphics/rime_image.h"
#include "wipes/wipe_kinds.h"

namespace mira {

TWipeImageSource& WipeImageSource() {
  static TWipeImageSource source;
  return source;
}

std::vector<uint8_t> LoadMaskGreys(const std::string& name, bool reverse, int32_t w, int32_t h) {
  const size_t count = size_t(std::max(w, 0)) * size_t(std::max(h, 0));
  std::vector<uint8_t> white(count, 255);
  TVrFileManager& files = WipeImageSource().files ? *WipeImageSource().files : VrFileManager();
  if (name.empty() || !files.Exists(name)) return white;
  TDIBX picture;
  picture.SetSize(1, 1, 32);
  try {
    TRimeFrameList list(WipeImageSource().key);
    list.LoadFromFile(files, name, true);
    if (list.Count() == 0) return white;  // not a picture format: as if there were none
    AssignToSurface(list.Frame(0), picture);
  } catch (const EMiraError&) {
    // A damaged mask picture must not stop the flip (the command would retry it every frame):
    // the change runs as if there were no mask picture.
    return white;
  }
  const int32_t pw = picture.Width(), ph = picture.Height();
  if (pw <= 0 || ph <= 0 || picture.BitCount() != 32) return {};
  // The grey of a colour is the grey nearest to it: the rounded mean of its three channels.
  // Reverse inverts the colours first.
  std::vector<uint8_t> tile(size_t(pw) * size_t(ph));
  for (int32_t y = 0; y < ph; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(picture.Lock(0, y));
    for (int32_t x = 0; x < pw; ++x) {
      uint32_t c = row[x];
      if (reverse) c = ~c;
      const uint32_t sum = (c >> 16 & 255) + (c >> 8 & 255) + (c & 255);
      tile[size_t(y) * size_t(pw) + size_t(x)] = uint8_t((sum + 1) / 3);
    }
  }
  std::vector<uint8_t> greys(count);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* src = tile.data() + size_t(y % ph) * size_t(pw);
    uint8_t* dst = greys.data() + size_t(y) * size_t(w);
    for (int32_t x = 0; x < w; x += pw) std::copy_n(src, std::min(pw, w - x), dst + x);
  }
  return greys;
}

}  // namespace mira
