// What every sound manager of the player's own engines does alike with the items it owns: find,
// give back and clear them; suspend exactly the items that play (each carries a `suspended`
// mark) and resume exactly those; switch the manager off (suspending first) and on (resuming
// after); and say a file that cannot be played once per name on the log.
#pragma once
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/cp932.h"
#include "platform/console.h"

namespace mira {

class TDMediaItem;

template <class Item>
class TMediaItemList {
 public:
  bool Owns(const TDMediaItem* item) const { return Find(item) != items_.end(); }
  void DeleteItem(TDMediaItem* item) {
    auto it = Find(item);
    if (it != items_.end()) items_.erase(it);
  }
  void Clear() { items_.clear(); }
  int32_t Count() const { return int32_t(items_.size()); }

  void SuspendAll() {
    if (!enabled_ || suspended_) return;
    suspended_ = true;
    for (auto& item : items_) {
      item->suspended = item->IsPlaying() && !item->IsPaused();
      if (item->suspended) item->Pause();
    }
  }
  void ResumeAll() {
    if (!enabled_ || !suspended_) return;
    suspended_ = false;
    for (auto& item : items_)
      if (item->suspended) {
        item->suspended = false;
        item->Play();
      }
  }
  void SetEnabled(bool on) {
    if (on == enabled_) return;
    if (!on) {
      SuspendAll();
      enabled_ = false;
    } else {
      enabled_ = true;
      ResumeAll();
    }
  }
  bool Enabled() const { return enabled_; }

 protected:
  ~TMediaItemList() = default;
  Item* Append(std::unique_ptr<Item> item) {
    items_.push_back(std::move(item));
    return items_.back().get();
  }
  // `message` (CP932) on the log, the first time `name` fails.
  void ReportOnce(const std::string& name, const std::string& message) {
    if (std::find(reported_.begin(), reported_.end(), name) != reported_.end()) return;
    reported_.push_back(name);
    platform::WriteStderr("miraplayer: " + Cp932ToUtf8(message) + "\n");
  }

  std::vector<std::unique_ptr<Item>> items_;

 private:
  auto Find(const TDMediaItem* item) const {
    return std::find_if(items_.begin(), items_.end(), [item](const auto& i) { return i.get() == item; });
  }

  std::vector<std::string> reported_;
  bool enabled_ = true;
  bool suspended_ = false;
};

}  // namespace mira
