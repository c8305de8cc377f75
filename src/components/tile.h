// A texture repeated over the control's rectangle, scrolled and spaced by the script; its size
// is always the script's own, never the picture's.
#pragma once
#include <string>

#include "components/custom_images.h"

namespace mira {

class TMiraTile : public TMiraCustomImages {
 public:
  explicit TMiraTile(TMiraBaseList* scene) : TMiraCustomImages(scene), list_(this) {}
  ~TMiraTile() override { ReleaseFrame(); }
  uint8_t GetCompoType() const override { return LT_TILE; }
  TMiraImageList* GetImageList() override { return &list_; }
  bool SizeFollowsSurface() override { return false; }
  // Offsets, flips and zoom shape the texture, not where the tile lies.
  bool PositionIgnoresAnchorAndZoom() const override { return true; }
  void DrawImage() override;

  const std::string& Source() const { return source_; }
  void SetSource(const std::string& s);

  int32_t GetIntProp(int32_t index) const override;
  void SetIntProp(int32_t index, int32_t value) override;
  bool GetFlagProp(int32_t index) const override;
  std::string GetStrProp(int32_t index) const override;
  void SetStrProp(int32_t index, const std::string& value) override;
  void SaveToStream(TStream& s) const override;
  void LoadFromStream(TStream& s, int32_t version) override;

 protected:
  bool Repeats() const override { return true; }

 private:
  // Spaced tiles: gaps of at least half a tile in some direction.
  void DrawSpaced(TCustomDIBX& target, TCustomDIBX* src, const TRect& dest);

  std::string source_;
  TMiraImageList list_;
  int32_t scroll_x_ = 0, scroll_y_ = 0;
  std::string on_idle_;
  int32_t distance_x_ = 0, distance_y_ = 0;
};

}  // namespace mira
