// The video control: a video file played by a video item, its frames copied into the control's
// own surface and drawn like an image (zoom, alpha, rotation, flips). Play states, fades, the end
// event, AutoScrap and the saved state follow the sound component; stopping closes the item but
// keeps the control. With Overlay set the item is opened in the library's overlay mode and the
// control keeps the item's rectangles at its clipped place on the screen.
#pragma once
#include <memory>
#include <string>

#include "components/custom_image.h"
#include "components/mixer_fade.h"

namespace mira {

class TVideoItem;

class TMiraVideo : public TMiraCustomImage {
 public:
  enum TPlayState : uint8_t { kPlaying = 0, kFadingIn = 1, kStopped = 2, kFadingOut = 3 };
  // The item is asked for a new frame at most this often (ms of the game clock).
  static constexpr int32_t kPollMs = 32;

  explicit TMiraVideo(TMiraBaseList* scene);
  ~TMiraVideo() override;
  uint8_t GetCompoType() const override { return LT_VIDEO; }

  int32_t GetIntProp(int32_t index) const override;
  void SetIntProp(int32_t index, int32_t value) override;
  bool GetFlagProp(int32_t index) const override;
  void SetFlagProp(int32_t index, bool value) override;
  std::string GetStrProp(int32_t index) const override;
  void SetStrProp(int32_t index, const std::string& value) override;

  void SetPlayState(uint8_t state);
  uint8_t GetPlayState() const { return play_state_; }
  void Replay() override;
  bool Update(int32_t frame_ms) override;
  void Draw() override;
  void CabinetAttached() override;
  void CabinetDetached() override;
  void ReleaseSurfaces() override;
  void RecreateSurfaces() override;
  void SaveToStream(TStream& s) const override;
  void LoadFromStream(TStream& s, int32_t version) override;

 protected:
  bool HasSource() const override { return item_ != nullptr; }

 private:
  int32_t Mapped() const;
  bool Running() const { return !paused_ && !AniPaused(); }
  void SetSource(const std::string& source);
  void ReleaseItem();
  void MakeFrameSurface();
  void CopyFrame();
  void RunningChanged(bool was_running);
  void StartFadeIn();
  void Reposition();
  int32_t Length() const;

  std::string source_;
  uint8_t play_state_ = kStopped;
  TVideoItem* item_ = nullptr;  // given back to the video manager, never freed here
  bool repeat_ = false;
  bool paused_ = false;
  int32_t volume_ = 0;
  int32_t balance_ = 0;
  std::unique_ptr<TMiraMixer> fade_;
  bool fading_out_ = false;
  int32_t delay_ = 0;
  int32_t start_pos_ = 0;
  bool autoscrap_ = false;
  std::string on_play_end_, on_idle_;
  bool rewind_on_load_ = false;
  bool overlay_ = true;
  int32_t poll_ms_ = 0;
  bool end_posted_ = false;  // the end event goes once per end
};

}  // namespace mira
