// A selection image: a picture whose regions (from a map file) light up with a hover picture
// under the mouse or the arrow keys and are chosen by a click or Enter.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "components/image_list.h"
#include "components/map_file.h"
#include "scene/mira_control.h"

namespace mira {

class TMiraMapImage : public TMiraControl {
 public:
  explicit TMiraMapImage(TMiraBaseList* scene);
  ~TMiraMapImage() override;
  void Created() override;
  uint8_t GetCompoType() const override { return LT_MAPIMG; }

  void SetSource(const std::string& s);
  void SetHoverSource(const std::string& s);
  void SetMapSource(const std::string& s);
  int32_t Current() const { return current_; }
  void SetCurrent(int32_t i);
  int32_t RegionCount() const { return int32_t(map_.Regions.size()); }
  const std::string& RegionName(int32_t i) const { return map_.Names[size_t(i)]; }
  int32_t CloseState() const { return close_state_; }
  void Select();

  int32_t GetIntProp(int32_t index) const override;
  void SetIntProp(int32_t index, int32_t value) override;
  bool GetFlagProp(int32_t index) const override;
  void SetFlagProp(int32_t index, bool value) override;
  std::string GetStrProp(int32_t index) const override;
  void SetStrProp(int32_t index, const std::string& value) override;
  bool IsEventSuppressed() const override { return closing_; }

  void Draw() override;
  bool Update(int32_t frame_ms) override;
  void MouseMove() override;
  void MouseLeave(TMiraControl* next) override;
  void LButtonDown() override;
  void KeyRepeatEvent() override;
  bool CloseOnRightClick() override;
  void SaveToStream(TStream& s) const override;
  void LoadFromStream(TStream& s, int32_t version) override;
  void RecreateSurfaces() override;

 private:
  // A picture list with, per frame, a copy of the frame's own mask and the mask drawn with it,
  // built for one region at a time.
  struct TLayer {
    explicit TLayer(const void* owner) : list(owner) {}
    TMiraImageList list;
    std::vector<std::unique_ptr<TDIBX>> own_masks, work_masks;
    std::vector<int32_t> built_for;
    void Load(const std::string& file);
    // The mask of frame i for region (inside it when inside, else outside it), rebuilt on change.
    TDIBX* WorkMask(int32_t i, const TMapRegion* region, int32_t index, bool inside);
  };

  void DrawFrame(TLayer& layer, TMiraImageList& list, const TMapRegion* region, bool inside);
  void DirtyRegion(int32_t i);
  int32_t RegionAt(int32_t x, int32_t y) const;
  std::vector<std::string> RegionArgs(int32_t i) const;
  void LoadPictures();

  TLayer base_, hover_;
  std::string source_, hover_source_, map_source_;
  int32_t alpha_ = 255;
  int32_t brightness_ = 0;
  bool autoscrap_ = false, rclick_scrap_ = false, paused_ = false;
  std::string on_map_in_, on_map_out_, on_select_;
  TMapFile map_;
  int32_t current_ = -1;
  int32_t close_state_ = 0;
  std::string on_idle_;
  bool closing_ = false;
};

}  // namespace mira
