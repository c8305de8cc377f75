/*
 * Keeps the event queue as a vector in posting order. PostEvent appends waiting entries, and the
 * runtime takes the first waiting one and stamps its RunMark. Entries leave by mark, by whether
 * they have started, or along with their object.
 */
#include "scene/timer_list.h"

#include <algorithm>

namespace mira {

void TTimerList::PostEvent(TMiraObject* target, const std::string& handler, std::vector<std::string> args,
                           uint8_t code) {
  // A new entry starts with RunMark 0, so it waits behind every earlier waiting entry.
  items_.push_back(TTimerData{handler, target, code, 0, std::move(args)});
}

int32_t TTimerList::FindPendingEvent(const TMiraObject* target, uint8_t code) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].Target == target && items_[i].Code == code) return int32_t(i);
  return -1;
}

TTimerData* TTimerList::NextEventToRun() {
  for (TTimerData& e : items_)
    if (e.RunMark == 0) return &e;
  return nullptr;
}

void TTimerList::RemoveEventsWithMark(int32_t mark) {
  std::erase_if(items_, [mark](const TTimerData& e) { return e.RunMark == mark; });
}

void TTimerList::RemoveStartedEvents() {
  std::erase_if(items_, [](const TTimerData& e) { return e.RunMark != 0; });
}

void TTimerList::RemoveEventsOf(const TMiraObject* target) {
  if (!target) return;
  std::erase_if(items_, [target](const TTimerData& e) { return e.Target == target && e.RunMark == 0; });
  // Started entries of the object stay in the queue, but their target is set to null.
  for (TTimerData& e : items_)
    if (e.Target == target) e.Target = nullptr;
}

}  // namespace mira
