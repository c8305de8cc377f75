// The table of sounds on the device (256 slots), the silence voice that keeps the device busy
// while nothing plays, and the refill passes: every 50 ms on a worker thread, or on request
// through Update when the caller drives them itself.
#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "medialib/handle_table.h"
#include "medialib/ogg_player.h"
#include "medialib/sound_device.h"

namespace mira::medialib {

class COggManager {
 public:
  static constexpr uint32_t kRefillMs = 50;

  COggManager(const StreamCallbacks& callbacks, SoundDevice& device);
  COggManager(const COggManager&) = delete;
  COggManager& operator=(const COggManager&) = delete;
  // Stops and joins the worker thread, then frees every player and the silence voice.
  ~COggManager();

  // A handle (also for a sound that cannot be opened, which then never plays), 0 when full.
  uint32_t Add(void* stream, bool is_ogg);
  void Del(uint32_t handle);
  // The player of a live handle, else nullptr.
  std::shared_ptr<COggPlayer> Find(uint32_t handle);
  int GetCount();
  void SetUseThread(bool use_thread);
  // One refill pass when at least 50 ms of the device's clock have passed since the last.
  void Update();
  // Voices of this device are never lost, so there is nothing to restore or to silence.
  void Restore() {}

 private:
  void Pass();
  void ThreadMain();
  void StartSilence(const MiraMixerApi* device);

  std::mutex lock_;  // the table and every player's state
  HandleTable<COggPlayer, 256> table_{TableTag::kOgg};
  StreamCallbacks callbacks_;
  SoundDevice& device_;
  std::optional<uint32_t> refill_clock_;  // none before the first pass
  bool use_thread_ = false;
  const MiraMixerApi* silence_device_ = nullptr;
  uint32_t silence_voice_ = 0;

  std::thread thread_;
  std::mutex thread_mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
};

}  // namespace mira::medialib
