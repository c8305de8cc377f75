// What every media manager does with its items: keeps them, gives them back, pauses the playing
// ones when the application goes to the background (marking them, so that only they resume), the
// sound switch, and a file that cannot be played said once per name on the log.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/cp932.h"
#include "media/media_item.h"
#include "platform/console.h"

namespace mira {

template <typename Item>
class TMediaItemList {
 public:
  TMediaItemList() = default;
  virtual ~TMediaItemList() = default;
  TMediaItemList(const TMediaItemList&) = delete;
  TMediaItemList& operator=(const TMediaItemList&) = delete;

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
      item->suspended = Suspendable(*item);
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
  // The scene's sound switch: off suspends every item, on resumes them.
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
  // Keeps an item that opened; nullptr (and the reason said once for the name) otherwise.
  Item* Keep(std::unique_ptr<Item> item, const std::string& name, const std::string& why) {
    if (item && item->Opened()) {
      items_.push_back(std::move(item));
      return items_.back().get();
    }
    Report(name, why);
    return nullptr;
  }
  void Report(const std::string& name, const std::string& why) {
    if (std::find(reported_.begin(), reported_.end(), name) != reported_.end()) return;
    reported_.push_back(name);
    platform::WriteStderr("miraplayer: " + why + "\n");
  }
  // For engines whose items always keep what they open: the item as it is, no check.
  Item* Append(std::unique_ptr<Item> item) {
    items_.push_back(std::move(item));
    return items_.back().get();
  }
  // As Report, for a message in CP932 (the system's own texts).
  void ReportOnce(const std::string& name, const std::string& message) { Report(name, Cp932ToUtf8(message)); }
  virtual bool Suspendable(Item& item) { return item.IsPlaying() && !item.IsPaused(); }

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
