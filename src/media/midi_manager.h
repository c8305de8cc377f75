// MIDI items (".mid" and ".sgt" sound sources) and their manager. The manager owns the one MIDI
// player, whose current item is the one that last started; the others keep their start position
// and volume until they play. Songs are read and checked when the item is made, so a file that
// cannot be played is said once and its sound behaves as a finished one.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/media_item.h"
#include "media/media_item_list.h"
#include "media/midi_file.h"
#include "media/midi_player.h"

namespace mira {

class TMidiManager;

class TMidiItem : public TDMediaItem {
 public:
  TMidiItem(TMidiManager& manager, std::string name, std::shared_ptr<const TMidiSong> song);
  ~TMidiItem() override;

  bool GetAutoRepeat() override;
  void SetAutoRepeat(bool repeat) override;
  int32_t GetVol() override { return volume_; }
  void SetVol(int32_t volume) override;
  int32_t GetPosition() override;
  void SetPosition(int32_t ms) override;
  int32_t GetLen() override { return song_->LengthMs(); }
  bool IsPlaying() override;
  bool IsPaused() override { return paused_; }
  bool IsEnd() override;
  void Play() override;
  void Pause() override;
  bool IsMidi() const override { return true; }

  const std::string& FileName() const { return name_; }
  bool suspended = false;  // paused by SuspendAll (or asked to play while the manager was off)

 private:
  bool Current() const;
  void ApplyVolume();

  TMidiManager& manager_;
  std::string name_;
  std::shared_ptr<const TMidiSong> song_;
  int32_t start_ms_ = 0;
  int32_t volume_ = 0;
  bool paused_ = false;
  bool repeat_ = false;
  bool end_reported_ = false;
};

class TMidiManager : public TMediaItemList<TMidiItem> {
 public:
  TMidiManager();
  ~TMidiManager() { Clear(); }  // the items go before the player they use
  TMidiManager(const TMidiManager&) = delete;
  TMidiManager& operator=(const TMidiManager&) = delete;

  // The mixer the player renders into (nullptr: none).
  void SetMixer(platform::AudioMixer* mixer) { player_.SetMixer(mixer); }

  // An item for a game file, or nullptr when it cannot be read or is not a song (said once per
  // name on the log).
  TDMediaItem* AddItem(const std::string& file_name);

  // The output devices: "MIDIマッパー" first, then the synthesiser. A name outside the list is
  // the mapper's.
  int32_t DeviceCount() const { return int32_t(devices_.size()); }
  std::string DeviceName(int32_t index) const;
  void SelectDevice(int32_t index);
  void SelectDevice(const std::string& name);
  std::string SelectedDevice() const { return DeviceName(device_); }

  TMidiPlayer& Player() { return player_; }
  TMidiItem* current = nullptr;  // the item the player holds

 private:
  std::vector<std::string> devices_;
  TMidiPlayer player_;
  int32_t device_ = 0;
};

// The process's MIDI manager.
TMidiManager& MidiManager();

}  // namespace mira
