// The Windows Media audio exports. Every player is one whose file could not be opened (see
// wmp_manager.h): it keeps its settings, never plays and is at its end.
#include "medialib/library_state.h"
#include "medialib/mira_exports.h"

namespace {

using mira::medialib::CWmpPlayer;
using mira::medialib::LibraryState;
using mira::medialib::State;

template <typename F>
int32_t OnPlayer(uint32_t handle, int32_t none, F&& f) {
  return mira::medialib::WithItem([handle](LibraryState& s) { return s.wmp->Find(handle); }, none, f);
}

}  // namespace

extern "C" {

uint32_t miraWmpmanAdd(const void*, int32_t) {
  auto* s = State();
  return s ? s->wmp->Add() : 0;
}
int32_t miraWmpmanDel(uint32_t player) {
  auto* s = State();
  if (!s) return 0;
  s->wmp->Del(player);
  return 1;
}
int32_t miraWmpmanProcessEvent(const MiraMessage*) { return State() ? 1 : 0; }
int32_t miraWmpmanRestore(void) { return State() ? 1 : 0; }

int32_t miraWmpPlay(uint32_t h) { return OnPlayer(h, 0, [](CWmpPlayer&) { return 0; }); }
int32_t miraWmpPause(uint32_t h) { return OnPlayer(h, 0, [](CWmpPlayer&) { return 1; }); }
int32_t miraWmpGetLen(uint32_t h) { return OnPlayer(h, 0, [](CWmpPlayer&) { return 0; }); }
int32_t miraWmpGetPosition(uint32_t h) { return OnPlayer(h, 0, [](CWmpPlayer&) { return 0; }); }
int32_t miraWmpSetPosition(uint32_t h, int32_t) { return OnPlayer(h, 0, [](CWmpPlayer&) { return 1; }); }
int32_t miraWmpGetBuffPos(uint32_t h) { return OnPlayer(h, 0, [](CWmpPlayer&) { return 0; }); }
int32_t miraWmpGetBuffSize(uint32_t h) { return OnPlayer(h, 0, [](CWmpPlayer&) { return 0; }); }
int32_t miraWmpGetWritePos(uint32_t h) { return OnPlayer(h, 0, [](CWmpPlayer&) { return 0; }); }
int32_t miraWmpGetPan(uint32_t h) { return OnPlayer(h, 0, [](CWmpPlayer& p) { return p.pan; }); }
int32_t miraWmpSetPan(uint32_t h, int32_t pan) { return OnPlayer(h, 0, [&](CWmpPlayer& p) { return p.pan = pan, 1; }); }
int32_t miraWmpGetVol(uint32_t h) { return OnPlayer(h, 0, [](CWmpPlayer& p) { return p.volume; }); }
int32_t miraWmpSetVol(uint32_t h, int32_t volume) {
  return OnPlayer(h, 0, [&](CWmpPlayer& p) { return p.volume = volume, 1; });
}
int32_t miraWmpGetAutoRepeat(uint32_t h) {
  return OnPlayer(h, 0, [](CWmpPlayer& p) { return int32_t(p.auto_repeat); });
}
int32_t miraWmpSetAutoRepeat(uint32_t h, int32_t repeat) {
  return OnPlayer(h, 0, [&](CWmpPlayer& p) { return p.auto_repeat = repeat != 0, 1; });
}
int32_t miraWmpIsEnd(uint32_t h) { return OnPlayer(h, 1, [](CWmpPlayer&) { return 1; }); }
int32_t miraWmpIsPaused(uint32_t h) { return OnPlayer(h, 0, [](CWmpPlayer&) { return 0; }); }
int32_t miraWmpIsPlaying(uint32_t h) { return OnPlayer(h, 0, [](CWmpPlayer&) { return 0; }); }

}  // extern "C"
