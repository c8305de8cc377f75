// CD audio ("CD_" + track number sound names) and its manager. There is no drive to play from:
// a track is an audio file of the game, cd/trackNN.ogg or cd/trackNN.wav (NN the number in two
// digits), the way players on Linux offer CD music. A track without its file is the case of a
// machine without a drive: the sound stays silent, never plays, and has position and length 0.
// One track plays at a time, as on a drive; the system's own mixer is never touched.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/media_item.h"
#include "media/media_item_list.h"

namespace mira {

class TCddaManager;

class TCddaItem : public TDMediaItem {
 public:
  // `track` is the inner item playing the track's file, or nullptr for a silent track.
  TCddaItem(TCddaManager& manager, std::string name, std::unique_ptr<TDMediaItem> track);
  ~TCddaItem() override;

  bool GetAutoRepeat() override { return repeat_; }
  void SetAutoRepeat(bool repeat) override;
  int32_t GetPan() override { return track_ ? track_->GetPan() : 0; }
  void SetPan(int32_t pan) override;
  int32_t GetVol() override { return volume_; }
  void SetVol(int32_t volume) override;
  int32_t GetPosition() override;
  void SetPosition(int32_t ms) override;
  int32_t GetLen() override { return track_ ? track_->GetLen() : 0; }
  bool IsPlaying() override;
  bool IsPaused() override { return paused_; }
  bool IsEnd() override;
  void Play() override;
  void Pause() override;

  // The level in hundredths of a decibel of a CD volume, which scales the line's amplitude
  // linearly from -5000 (silence) to 0 (full).
  static int32_t LineLevel(int32_t volume);

  bool suspended = false;

 private:
  bool Current() const;

  TCddaManager& manager_;
  std::string name_;
  std::unique_ptr<TDMediaItem> track_;
  int32_t volume_ = 0;
  bool paused_ = false;
  bool repeat_ = false;
};

class TCddaManager : public TMediaItemList<TCddaItem> {
 public:
  TCddaManager() = default;
  ~TCddaManager() { Clear(); }
  TCddaManager(const TCddaManager&) = delete;
  TCddaManager& operator=(const TCddaManager&) = delete;

  // The track number of a sound name ("CD_" then digits), or -1 when it is not one.
  static int32_t TrackNumber(const std::string& name);
  // An item for a CD sound name: always made (a silent one when the track has no file, said once
  // per name on the log).
  TDMediaItem* AddItem(const std::string& name);

  TCddaItem* current = nullptr;  // the track the "drive" plays
};

TCddaManager& CddaManager();

}  // namespace mira
