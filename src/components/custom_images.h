// Image controls that show one frame of a cached picture at a time and step through the frames
// by their delays: image sets (TMiraImages, also the base of buttons) and tiles.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "components/custom_image.h"
#include "components/image_list.h"

namespace mira {

class TMiraParser;

class TMiraCustomImages : public TMiraCustomImage {
 public:
  explicit TMiraCustomImages(TMiraBaseList* scene);
  ~TMiraCustomImages() override;

  // The frames shown (none in the base).
  virtual TMiraImageList* GetImageList() { return nullptr; }
  int32_t FrameCount() { return GetImageList() ? GetImageList()->Count() : 0; }
  int32_t Index() const { return index_; }
  int32_t Remaining() const { return remaining_; }
  bool ValidIndex() { return index_ >= 0 && index_ < FrameCount(); }
  void SetIndex(int32_t i);
  // The wait added at the last frame (PR_DELAY of the creating command), evaluated there.
  void SetLastFrameWait(std::unique_ptr<TMiraParser> expr);
  const TMiraParser* LastFrameWait() const { return last_frame_wait_.get(); }

  int32_t GetIntProp(int32_t index) const override;
  void SetIntProp(int32_t index, int32_t value) override;
  bool GetFlagProp(int32_t index) const override;
  void SetFlagProp(int32_t index, bool value) override;
  bool Update(int32_t frame_ms) override;
  void SaveToStream(TStream& s) const override;
  void LoadFromStream(TStream& s, int32_t version) override;
  void RecreateSurfaces() override;

 protected:
  virtual bool Repeats() const { return false; }
  virtual bool AutoScraps() const { return false; }
  bool HasSource() const override { return const_cast<TMiraCustomImages*>(this)->ValidIndex(); }
  // Fills list with the frames of file: layered images only; films (".mmt") move the control
  // instead and have no frames here.
  static void LoadFrames(TMiraImageList& list, const std::string& file);
  // Shows frame Index again without touching the time or the size (after a load or a reload).
  void ShowIndexFrame();
  // Forgets the frame shown before the list changes.
  void DropFrame();
  // Lets go of the shown frame while the control goes away, before the lists that hold its
  // cache item do (a rotated image repaints with the frame's size first).
  void ReleaseFrame();

 private:
  int32_t LastFrameWaitValue();
  void AddRemaining(int64_t ms);
  bool Playing() const;

  int32_t remaining_ = 0;
  int32_t index_ = -1;
  int32_t brightness_ = 0;
  bool paused_ = false;
  std::unique_ptr<TMiraParser> last_frame_wait_;
};

class TMiraImages : public TMiraCustomImages {
 public:
  explicit TMiraImages(TMiraBaseList* scene);
  ~TMiraImages() override { ReleaseFrame(); }
  uint8_t GetCompoType() const override { return LT_IMAGES; }

  // Buttons show one list per state; an image set has one state.
  virtual int32_t GetState() const { return 0; }
  virtual void SetState(int32_t) {}
  virtual int32_t StateCount() const { return 1; }
  TMiraImageList* GetImageList() override;

  const std::string& Source() const { return source_; }
  void SetSource(const std::string& s);

  bool GetFlagProp(int32_t index) const override;
  void SetFlagProp(int32_t index, bool value) override;
  std::string GetStrProp(int32_t index) const override;
  void SetStrProp(int32_t index, const std::string& value) override;
  void SaveToStream(TStream& s) const override;
  void LoadFromStream(TStream& s, int32_t version) override;

 protected:
  bool Repeats() const override { return repeat_; }
  bool AutoScraps() const override { return autoscrap_; }
  std::vector<std::unique_ptr<TMiraImageList>>& ImageLists() { return image_lists_; }
  bool IsButton() const { return GetCompoType() == LT_BUTTON; }

 private:
  std::vector<std::unique_ptr<TMiraImageList>> image_lists_;
  bool repeat_ = false, autoscrap_ = false;
  std::string source_, on_play_end_, on_idle_;
};

}  // namespace mira
