// A non-visual component that plays one sound or music file through a media item: volume,
// balance, repeat, pause, fade-in and fade-out, the end event, and its saved state. A sound whose
// file cannot be played stays in the scene silent and behaves as a finished one.
#pragma once
#include <memory>
#include <string>

#include "components/mixer_fade.h"
#include "scene/mira_object.h"

namespace mira {

class TDMediaItem;

class TMiraSound : public TMiraComponent {
 public:
  enum TPlayState : uint8_t { kPlaying = 0, kFadingIn = 1, kStopped = 2, kFadingOut = 3 };

  using TMiraComponent::TMiraComponent;
  ~TMiraSound() override;
  uint8_t GetCompoType() const override { return LT_SOUND; }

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
  void SaveToStream(TStream& s) const override;
  void LoadFromStream(TStream& s, int32_t version) override;

  // The item volume of a Volume setting (0..1000) for a MIDI or any other item.
  static int32_t MappedVolume(int32_t volume, bool midi);

 private:
  int32_t Mapped() const;
  void SetSource(const std::string& source);
  // Opens the item by the source's extension; false when there is none to open.
  bool OpenItem();
  void ReleaseItem();
  void ApplyPause();
  void StartFadeIn();
  int32_t Length() const;

  std::string source_;
  uint8_t play_state_ = kStopped;
  TDMediaItem* item_ = nullptr;  // given back to its manager, never freed here
  bool repeat_ = false;
  bool paused_ = false;
  int32_t volume_ = 0;
  int32_t balance_ = 0;
  std::unique_ptr<TMiraMixer> fade_;
  bool fading_out_ = false;
  int32_t delay_ = 0;
  int32_t start_pos_ = 0;
  bool autoscrap_ = false;
  std::string on_play_end_;
  bool ani_paused_ = false;
  bool ended_ = false;
  bool rewind_on_load_ = false;
  // The item could not be opened: the sound ends at the next update as a finished one would.
  bool failed_ = false;
};

}  // namespace mira
