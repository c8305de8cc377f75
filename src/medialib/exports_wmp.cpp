// The Windows Media audio exports: each maps onto one operation of the player (wmp_player.h).
#include "medialib/library_state.h"
#include "medialib/mira_exports.h"

namespace {

using mira::medialib::CWmpPlayer;
using mira::medialib::LibraryState;
using mira::medialib::State;

// Every per-player export goes through here: the manager's Find gives the player for `handle` and
// `f` runs on it. A dead handle answers `none`, and before miraInit WithItem answers 0 whatever
// `none` is.
template <typename F>
int32_t OnPlayer(uint32_t handle, int32_t none, F&& f) {
  return mira::medialib::WithItem([handle](LibraryState& s) { return s.wmp->Find(handle); }, none, f);
}

}  // namespace

extern "C" {

// 0 before miraInit; otherwise the manager's handle, passed through unchanged.
uint32_t miraWmpmanAdd(const void* memory, int32_t size) {
  auto* s = State();
  return s ? s->wmp->Add(memory, size) : 0;
}
// Answers 1 once initialised, whether or not `player` was live; the manager's Del deals with a
// stale handle.
int32_t miraWmpmanDel(uint32_t player) {
  auto* s = State();
  if (!s) return 0;
  s->wmp->Del(player);
  return 1;
}
// A null message is accepted and ignored: still 1 when initialised.
int32_t miraWmpmanProcessEvent(const MiraMessage* message) {
  auto* s = State();
  if (!s) return 0;
  if (message) s->wmp->ProcessEvent(*message);
  return 1;
}
// Voices of this device are never lost: there is nothing to restore.
int32_t miraWmpmanRestore(void) { return State() ? 1 : 0; }

// Play's own result comes back; the void operations below answer 1 through the comma operator for
// any live handle.
int32_t miraWmpPlay(uint32_t h) { return OnPlayer(h, 0, [](CWmpPlayer& p) { return p.Play(); }); }
int32_t miraWmpPause(uint32_t h) { return OnPlayer(h, 0, [](CWmpPlayer& p) { return p.Pause(), 1; }); }
int32_t miraWmpGetLen(uint32_t h) { return OnPlayer(h, 0, [](CWmpPlayer& p) { return p.GetLen(); }); }
int32_t miraWmpGetPosition(uint32_t h) { return OnPlayer(h, 0, [](CWmpPlayer& p) { return p.GetPosition(); }); }
int32_t miraWmpSetPosition(uint32_t h, int32_t ms) {
  // The lambda runs inside OnPlayer, before this call returns, so capturing `ms` by reference
  // reads the caller's value.
  return OnPlayer(h, 0, [&](CWmpPlayer& p) { return p.SetPosition(ms), 1; });
}
int32_t miraWmpGetBuffPos(uint32_t h) { return OnPlayer(h, 0, [](CWmpPlayer& p) { return p.GetBuffPos(); }); }
int32_t miraWmpGetBuffSize(uint32_t h) { return OnPlayer(h, 0, [](CWmpPlayer& p) { return p.GetBuffSize(); }); }
int32_t miraWmpGetWritePos(uint32_t h) { return OnPlayer(h, 0, [](CWmpPlayer& p) { return p.GetWritePos(); }); }
int32_t miraWmpGetPan(uint32_t h) { return OnPlayer(h, 0, [](CWmpPlayer& p) { return p.GetPan(); }); }
int32_t miraWmpSetPan(uint32_t h, int32_t pan) { return OnPlayer(h, 0, [&](CWmpPlayer& p) { return p.SetPan(pan), 1; }); }
int32_t miraWmpGetVol(uint32_t h) { return OnPlayer(h, 0, [](CWmpPlayer& p) { return p.GetVol(); }); }
int32_t miraWmpSetVol(uint32_t h, int32_t volume) {
  return OnPlayer(h, 0, [&](CWmpPlayer& p) { return p.SetVol(volume), 1; });
}
int32_t miraWmpGetAutoRepeat(uint32_t h) {
  return OnPlayer(h, 0, [](CWmpPlayer& p) { return int32_t(p.GetAutoRepeat()); });
}
int32_t miraWmpSetAutoRepeat(uint32_t h, int32_t repeat) {
  // Any non-zero `repeat` turns looping on.
  return OnPlayer(h, 0, [&](CWmpPlayer& p) { return p.SetAutoRepeat(repeat != 0), 1; });
}
// A dead handle answers 1 here, so a deleted player reads as ended; before miraInit it still
// answers 0.
int32_t miraWmpIsEnd(uint32_t h) { return OnPlayer(h, 1, [](CWmpPlayer& p) { return int32_t(p.IsEnd()); }); }
int32_t miraWmpIsPaused(uint32_t h) { return OnPlayer(h, 0, [](CWmpPlayer& p) { return int32_t(p.IsPaused()); }); }
int32_t miraWmpIsPlaying(uint32_t h) { return OnPlayer(h, 0, [](CWmpPlayer& p) { return int32_t(p.IsPlaying()); }); }

}  // extern "C"
