// Windows Media audio items (".wma", ".asf", ".wmv" sounds) played by the media library, and their
// manager: the same life as the Ogg items (suspend and resume, the sound switch), with the file
// handed to the library whole.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/media_item.h"
#include "media/media_item_list.h"

namespace mira {

class TWmpManager;

class TWmpItem : public TDMediaItem {
 public:
  // The whole file's bytes (copied by the library).
  TWmpItem(TWmpManager& manager, const void* bytes, int64_t size);
  ~TWmpItem() override;
  bool Opened() const { return handle_ != 0; }

  bool GetAutoRepeat() override;
  void SetAutoRepeat(bool repeat) override;
  int32_t GetPan() override;
  void SetPan(int32_t pan) override;
  int32_t GetVol() override;
  void SetVol(int32_t volume) override;
  int32_t GetPosition() override;
  // Also lets the end be reported again.
  void SetPosition(int32_t ms) override;
  int32_t GetLen() override;
  bool IsPlaying() override;
  bool IsPaused() override;
  bool IsEnd() override;
  void Play() override;
  void Pause() override;

  bool suspended = false;

 private:
  TWmpManager& manager_;
  uint32_t handle_ = 0;
  bool end_reported_ = false;
};

class TWmpManager : public TMediaItemList<TWmpItem> {
 public:
  ~TWmpManager() override { Clear(); }

  // An item for a game file, or nullptr when it cannot be read or the library is missing (said
  // once per name).
  TDMediaItem* AddItem(const std::string& file_name);
};

TWmpManager& WmpManager();

}  // namespace mira
