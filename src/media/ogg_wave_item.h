// Ogg and WAV sounds on the wave-out path (DirectSound off in game.ini): the media library only
// decodes (its PCM streams), and the player's own mixer plays them. TOggStream is the decoded
// PCM as a read-only stream; TOggWaveItem is one sound; TWaveOutManager owns the items and the
// mixer.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/stream.h"
#include "media/media_item.h"
#include "media/media_item_list.h"
#include "media/wave_out.h"

namespace mira {

class TOggStream : public TStream {
 public:
  // Raises EDataError "サウンドデータが不正です" when the library cannot decode `source`.
  TOggStream(TStream* source, bool is_ogg);
  ~TOggStream() override;
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override;
  int32_t LengthMs() const;
  const MiraPcmFormat& Format() const { return format_; }

 private:
  uint32_t handle_ = 0;
  MiraPcmFormat format_{};
};

class TWaveOutManager;

class TOggWaveItem : public TDMediaItem {
 public:
  TOggWaveItem(TWaveOutManager& manager, std::unique_ptr<TStream> source, std::unique_ptr<TStream> pcm,
               const MiraPcmFormat& format, int32_t length_ms);
  ~TOggWaveItem() override;

  bool GetAutoRepeat() override;
  void SetAutoRepeat(bool repeat) override;
  int32_t GetVol() override { return volume_; }
  void SetVol(int32_t volume) override;
  int32_t GetPosition() override;
  void SetPosition(int32_t ms) override;
  int32_t GetLen() override { return length_ms_; }
  bool IsPlaying() override;
  bool IsPaused() override { return paused_; }
  bool IsEnd() override;
  void Play() override;
  void Pause() override;

  // The voice volume (0..256) of an item volume: -5000 and below silent, 0 unity.
  static int32_t VoiceVolume(int32_t volume);
  bool suspended = false;

 private:
  TWavOut& Out();
  int64_t BytesPerSecond() const;

  TWaveOutManager& manager_;
  std::unique_ptr<TStream> source_;
  std::unique_ptr<TStream> pcm_;
  MiraPcmFormat format_;
  int32_t length_ms_;
  TWavBuffer* voice_ = nullptr;
  int32_t volume_ = 0;
  bool paused_ = false;
  bool end_reported_ = false;
};

class TWaveOutManager : public TMediaItemList<TOggWaveItem> {
 public:
  TWaveOutManager() = default;
  ~TWaveOutManager() { Close(); }
  TWaveOutManager(const TWaveOutManager&) = delete;
  TWaveOutManager& operator=(const TWaveOutManager&) = delete;

  // The mixer the wave-out path plays into, its block time, and whether a feeder thread tops
  // it up (else the mix asks for blocks as it renders).
  void Open(platform::AudioMixer* mixer, int32_t delay_ms, bool feeder_thread);
  // Every item goes, then the wave-out mixer.
  void Close();
  bool IsOpen() const { return out_ != nullptr; }
  TWavOut& Out() { return *out_; }

  TDMediaItem* AddItem(const std::string& file_name);

 private:
  std::unique_ptr<TWavOut> out_;
};

TWaveOutManager& WaveOutManager();

}  // namespace mira
