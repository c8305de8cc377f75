/*
 * Posts the PR_ONNOTIFY handler each time delay_ milliseconds of the running clock pass, checked
 * on each Update. Restart runs whenever the delay, the handler or the pause state changes; it
 * drops the timer's queued events and counts the interval from now. At most one event is ever
 * waiting: a tick that falls due while one is queued is skipped, not saved up.
 */
#include "components/timer.h"

#include "components/running_clock.h"
#include "data/encodings.h"
#include "data/stream.h"
#include "scene/mira_base_list.h"

namespace mira {

// The first interval counts from construction.
TMiraTimer::TMiraTimer(TMiraBaseList* scene) : TMiraComponent(scene), last_time_(RunningClock()) {}

void TMiraTimer::Restart() {
  if (Owner()) Owner()->EventQueue.RemoveEventsOf(this);
  last_time_ = RunningClock();
}

int32_t TMiraTimer::GetIntProp(int32_t index) const {
  return index == PR_DELAY ? delay_ : TMiraComponent::GetIntProp(index);
}

void TMiraTimer::SetIntProp(int32_t index, int32_t value) {
  if (index != PR_DELAY) return TMiraComponent::SetIntProp(index, value);
  delay_ = value;
  Restart();
}

bool TMiraTimer::GetFlagProp(int32_t index) const {
  switch (index) {
    case PR_PAUSED: return paused_;
    case PR_AUTOSCRAP: return autoscrap_;
    default: return TMiraComponent::GetFlagProp(index);
  }
}

void TMiraTimer::SetFlagProp(int32_t index, bool value) {
  switch (index) {
    case PR_PAUSED:
      // Only a real change restarts, so setting the same pause state again does not shift the next
      // tick.
      if (value == paused_) return;
      paused_ = value;
      Restart();
      break;
    case PR_AUTOSCRAP: autoscrap_ = value; break;
    default: TMiraComponent::SetFlagProp(index, value);
  }
}

std::string TMiraTimer::GetStrProp(int32_t index) const {
  return index == PR_ONNOTIFY ? on_notify_ : TMiraComponent::GetStrProp(index);
}

void TMiraTimer::SetStrProp(int32_t index, const std::string& value) {
  if (index != PR_ONNOTIFY) return TMiraComponent::SetStrProp(index, value);
  on_notify_ = value;
  Restart();
}

bool TMiraTimer::Update(int32_t) {
  const bool queued = Owner() && Owner()->EventQueue.FindPendingEvent(this, PR_ONNOTIFY) >= 0;
  // With AutoScrap the one firing is also the last: the timer goes once its event has been run.
  if (fired_ && autoscrap_) return !queued;
  // A delay of 0 fires on every update that finds no event waiting.
  if (delay_ < 0 || paused_) return false;
  // Unsigned difference: the clock may wrap in a very long session.
  if (delay_ > 0 && RunningClock() - last_time_ < uint32_t(delay_)) return false;
  // Advancing by the delay rather than to now keeps the cadence. With delay 100, last 1000 and now
  // 1130, the next tick is due at 1200, not 1230. The advance happens even when an event is still
  // queued, so that tick is lost.
  last_time_ += uint32_t(delay_);
  if (queued) return false;
  PostEvent(PR_ONNOTIFY);
  fired_ = true;
  return false;
}

void TMiraTimer::SaveToStream(TStream& s) const {
  TMiraComponent::SaveToStream(s);
  StreamWriteStr(s, on_notify_);
  StreamWriteInt(s, delay_);
  StreamWriteBool(s, paused_);
  StreamWriteBool(s, autoscrap_);
  StreamWriteBool(s, fired_);
}

void TMiraTimer::LoadFromStream(TStream& s, int32_t version) {
  TMiraComponent::LoadFromStream(s, version);
  on_notify_ = StreamReadStr(s);
  delay_ = StreamReadInt(s);
  paused_ = StreamReadBool(s);
  // Older streams lack the AutoScrap fields and keep the current values. The clock is not stored,
  // so the interval restarts from now.
  if (version > 103) {
    autoscrap_ = StreamReadBool(s);
    fired_ = StreamReadBool(s);
  }
  last_time_ = RunningClock();
}

}  // namespace mira
