// Ogg Vorbis and WAV items played by the media library onto the process's mixer, and the manager
// that owns them: it makes items from game file names, gives them back, and pauses and resumes
// them all when the application goes to the background or the sound is switched off.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/media_item.h"
#include "media/media_item_list.h"

namespace mira {

class TStream;
class TOggManager;

class TOggItem : public TDMediaItem {
 public:
  // Takes the stream; the handle is the library's player (0: none, every operation answers 0).
  TOggItem(TOggManager& manager, std::unique_ptr<TStream> stream, bool is_ogg);
  ~TOggItem() override;
  bool Opened() const { return handle_ != 0; }

  bool GetAutoRepeat() override;
  void SetAutoRepeat(bool repeat) override;
  int32_t GetPan() override;
  void SetPan(int32_t pan) override;
  int32_t GetVol() override;
  void SetVol(int32_t volume) override;
  int32_t GetPosition() override;
  void SetPosition(int32_t ms) override;
  int32_t GetLen() override;
  bool IsPlaying() override;
  bool IsPaused() override;
  bool IsEnd() override;
  void Play() override;
  void Pause() override;

  bool suspended = false;  // paused by SuspendAll (or asked to play while the manager was off)

 private:
  TOggManager& manager_;
  std::unique_ptr<TStream> stream_;  // read by the library, also from its worker thread
  uint32_t handle_ = 0;
  bool end_reported_ = false;
};

class TOggManager : public TMediaItemList<TOggItem> {
 public:
  ~TOggManager() override { Clear(); }

  // An item for a game file (".ogg" is Ogg Vorbis, anything else WAV), or nullptr when the file
  // cannot be found or read, or the library cannot open it; the reason is said once on the log
  // for each name.
  TDMediaItem* AddItem(const std::string& file_name);
};

// Whether a game file is Ogg Vorbis by its name (".ogg" in any case); the library reads anything
// else as WAV.
bool EndsWithOgg(const std::string& name);

// The process's Ogg manager (its items go before the media library's finalisation).
TOggManager& OggManager();

}  // namespace mira
