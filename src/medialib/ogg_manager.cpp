/*
 * Keeps the device's sounds in a 256-slot handle table guarded by lock_, the mutex each player is
 * also built with, and drives their refills. Add reserves a slot under the lock, opens the player
 * outside it, then installs it. A refill pass copies the live players under the lock and calls
 * Refill on each outside it. Passes come from Update, paced by the device clock, or from
 * ThreadMain every kRefillMs until the destructor sets stop_. Del and the destructor likewise
 * close players outside the lock.
 */
#include "medialib/ogg_manager.h"

#include <vector>

namespace mira::medialib {

COggManager::COggManager(const StreamCallbacks& callbacks, SoundDevice& device)
    : callbacks_(callbacks), device_(device) {}

COggManager::~COggManager() {
  // The thread goes first so that no pass runs on players being closed; setting stop_ under
  // thread_mutex_ keeps the wait from missing it.
  if (thread_.joinable()) {
    {
      std::lock_guard lock(thread_mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  std::vector<std::shared_ptr<COggPlayer>> players;
  {
    std::lock_guard lock(lock_);
    table_.ForEach([&](const std::shared_ptr<COggPlayer>& p) { players.push_back(p); });
  }
  for (auto& p : players) p->Close();
  if (silence_voice_) silence_device_->destroy_voice(silence_device_->context, silence_voice_);
}

uint32_t COggManager::Add(void* stream, bool is_ogg) {
  int slot;
  {
    std::lock_guard lock(lock_);
    slot = table_.Reserve();
    if (slot < 0) return 0;
  }
  // Opened (and a short sound decoded) before anyone else can see the player.
  const MiraMixerApi* device = device_.Get();
  auto player = std::make_shared<COggPlayer>(lock_);
  player->Open(stream, is_ogg, callbacks_, device);
  std::lock_guard lock(lock_);
  uint32_t handle = table_.Install(slot, std::move(player));
  if (device) StartSilence(device);
  if (use_thread_ && !thread_.joinable()) thread_ = std::thread([this] { ThreadMain(); });
  return handle;
}

void COggManager::StartSilence(const MiraMixerApi* device) {
  if (silence_voice_) return;
  // 1000 frames of 44.1 kHz 16-bit stereo silence, looping for as long as the manager lives.
  MiraPcmFormat format = PcmFormat(2, 16, 44100);
  // 4000 bytes is 1000 frames of 2 channels × 2 bytes.
  silence_voice_ = device->create_voice(device->context, &format, 4000);
  if (!silence_voice_) return;
  silence_device_ = device;
  device->play(device->context, silence_voice_, 1);
}

void COggManager::Del(uint32_t handle) {
  std::shared_ptr<COggPlayer> player;
  {
    std::lock_guard lock(lock_);
    player = table_.Remove(handle);
  }
  // Outside the lock: closing waits for a decode of this player, which commits under it.
  if (player) player->Close();
}

std::shared_ptr<COggPlayer> COggManager::Find(uint32_t handle) {
  std::lock_guard lock(lock_);
  return table_.Share(handle);
}

int COggManager::GetCount() {
  std::lock_guard lock(lock_);
  return table_.Count();
}

void COggManager::SetUseThread(bool use_thread) {
  std::lock_guard lock(lock_);
  use_thread_ = use_thread;
}

void COggManager::Update() {
  uint32_t now = device_.ClockMs();
  // Unsigned subtraction survives the clock wrapping: with the last pass at 4294967290 and now at
  // 20, the difference is 26, under 50, so no pass runs.
  if (refill_clock_ && now - *refill_clock_ < kRefillMs) return;
  refill_clock_ = now;
  Pass();
}

void COggManager::Pass() {
  std::vector<std::shared_ptr<COggPlayer>> players;
  {
    std::lock_guard lock(lock_);
    players.reserve(size_t(table_.Count()));
    table_.ForEach([&](const std::shared_ptr<COggPlayer>& p) { players.push_back(p); });
  }
  // Outside lock_: Refill locks the player's mutex, which is this lock_ handed over at
  // construction, and a std::mutex cannot be locked twice by one thread.
  for (auto& p : players) p->Refill();
}

void COggManager::ThreadMain() {
  std::unique_lock lock(thread_mutex_);
  while (!wake_.wait_for(lock, std::chrono::milliseconds(kRefillMs), [this] { return stop_; })) {
    lock.unlock();
    Pass();
    lock.lock();
  }
}

}  // namespace mira::medialib
