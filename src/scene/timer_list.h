// The event queue: components never call the interpreter; they post an entry here and the script
// runtime takes the next waiting one between two commands. An entry keeps its place while its
// handler runs (RunMark non-zero) so that the same object cannot queue the same event twice.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mira {

class TMiraObject;

struct TTimerData {
  std::string Handler;            // the script entry to run
  TMiraObject* Target = nullptr;  // the object that raised the event; null once it is gone
  uint8_t Code = 0;               // the index of the handler property
  int32_t RunMark = 0;            // 0 while waiting; the runtime's mark once started
  std::vector<std::string> Args;  // decimal texts (mouse events: X and Y)
};

class TTimerList {
 public:
  int32_t Count() const { return int32_t(items_.size()); }
  TTimerData& operator[](int32_t i) { return items_[size_t(i)]; }
  const TTimerData& operator[](int32_t i) const { return items_[size_t(i)]; }

  void PostEvent(TMiraObject* target, const std::string& handler, std::vector<std::string> args, uint8_t code);
  // Index of the first entry of that object and code, started or not; -1 when there is none.
  int32_t FindPendingEvent(const TMiraObject* target, uint8_t code) const;
  // The first entry that has not started, or nullptr.
  TTimerData* NextEventToRun();
  void RemoveEventsWithMark(int32_t mark);
  void RemoveStartedEvents();
  // An object that goes away takes its waiting entries with it; entries already running stay
  // (their handler is on the stack) but no longer point at it.
  void RemoveEventsOf(const TMiraObject* target);
  void Clear() { items_.clear(); }
  // Appends a loaded entry as it stands.
  void Append(TTimerData entry) { items_.push_back(std::move(entry)); }

 private:
  std::vector<TTimerData> items_;
};

}  // namespace mira
