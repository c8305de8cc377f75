// What every sound manager does alike with its items, each of which carries a `suspended` mark:
// suspending pauses exactly the items that play and marks them, resuming plays exactly those,
// and switching the manager off suspends before it stores the switch, on stores it first.
#pragma once

namespace mira {

template <class Items>
void SuspendItems(Items& items, bool enabled, bool& suspended) {
  if (!enabled || suspended) return;
  suspended = true;
  for (auto& item : items) {
    item->suspended = item->IsPlaying() && !item->IsPaused();
    if (item->suspended) item->Pause();
  }
}

template <class Items>
void ResumeItems(Items& items, bool enabled, bool& suspended) {
  if (!enabled || !suspended) return;
  suspended = false;
  for (auto& item : items)
    if (item->suspended) {
      item->suspended = false;
      item->Play();
    }
}

template <class Manager>
void SwitchManager(Manager& manager, bool& enabled, bool on) {
  if (on == enabled) return;
  if (!on) {
    manager.SuspendAll();
    enabled = false;
  } else {
    enabled = true;
    manager.ResumeAll();
  }
}

}  // namespace mira
