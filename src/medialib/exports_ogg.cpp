// The Ogg/WAV sound and decode-only stream exports. A handle that is not live (0, deleted, or
// from another table) answers as the null handle: 0 from getters and actions, 1 from IsEnd.
#include <cstring>

#include "medialib/library_state.h"
#include "medialib/mira_exports.h"

namespace {

using mira::medialib::COggPlayer;
using mira::medialib::LibraryState;
using mira::medialib::State;

// Finds the player in the Ogg manager and runs `f` on it; `none` is the answer for a handle that
// is not live.
template <typename F>
int32_t OnPlayer(uint32_t handle, int32_t none, F&& f) {
  return mira::medialib::WithItem([handle](LibraryState& s) { return s.ogg->Find(handle); }, none, f);
}

// Answers 0 before initialisation and otherwise whatever `f` returns.
template <typename F>
int32_t OnManager(F&& f) {
  auto* s = State();
  return s ? f(*s->ogg) : 0;
}

template <typename F>
int32_t OnStreams(F&& f) {
  auto* s = State();
  return s ? f(*s->ogg_str) : 0;
}

}  // namespace

extern "C" {

// Answers 0 before initialisation; otherwise it returns the manager's answer, with `is_ogg`
// reduced to a bool.
uint32_t miraOggmanAdd(void* stream, int32_t is_ogg) {
  auto* s = State();
  return s ? s->ogg->Add(stream, is_ogg != 0) : 0;
}
int32_t miraOggmanDel(uint32_t player) {
  // The comma operator answers 1 once Del has run, whatever the handle.
  return OnManager([&](auto& m) { return m.Del(player), 1; });
}
// The message is never looked at: the answer is 1 when initialised and 0 otherwise.
int32_t miraOggmanProcessEvent(const MiraMessage*) {
  return OnManager([](auto&) { return 1; });
}
int32_t miraOggmanRestore(void) {
  return OnManager([](auto& m) { return m.Restore(), 1; });
}
int32_t miraOggmanGetCount(void) {
  return OnManager([](auto& m) { return m.GetCount(); });
}
// Any non-zero flag turns the thread on.
int32_t miraOggmanSetUseThread(int32_t use_thread) {
  return OnManager([&](auto& m) { return m.SetUseThread(use_thread != 0), 1; });
}
int32_t miraOggmanUpdate(void) {
  return OnManager([](auto& m) { return m.Update(), 1; });
}

// Play's own result becomes the answer, while Pause and the setters below answer 1 for any live
// handle.
int32_t miraOggPlay(uint32_t h) { return OnPlayer(h, 0, [](COggPlayer& p) { return int32_t(p.Play()); }); }
int32_t miraOggPause(uint32_t h) { return OnPlayer(h, 0, [](COggPlayer& p) { return p.Pause(), 1; }); }
// Getters answer 0 for a dead handle, just as for a real zero.
int32_t miraOggGetBuffPos(uint32_t h) { return OnPlayer(h, 0, [](COggPlayer& p) { return p.GetBuffPos(); }); }
int32_t miraOggGetBuffSize(uint32_t h) { return OnPlayer(h, 0, [](COggPlayer& p) { return p.GetBuffSize(); }); }
int32_t miraOggGetWritePos(uint32_t h) { return OnPlayer(h, 0, [](COggPlayer& p) { return p.GetWritePos(); }); }
int32_t miraOggIsPaused(uint32_t h) { return OnPlayer(h, 0, [](COggPlayer& p) { return int32_t(p.IsPaused()); }); }
int32_t miraOggIsPlaying(uint32_t h) { return OnPlayer(h, 0, [](COggPlayer& p) { return int32_t(p.IsPlaying()); }); }
// This is the only player export that answers 1 for a dead handle, so a caller waiting for the end
// does not wait on a deleted player.
int32_t miraOggIsEnd(uint32_t h) { return OnPlayer(h, 1, [](COggPlayer& p) { return int32_t(p.IsEnd()); }); }
int32_t miraOggGetLen(uint32_t h) { return OnPlayer(h, 0, [](COggPlayer& p) { return p.GetLen(); }); }
int32_t miraOggGetPosition(uint32_t h) { return OnPlayer(h, 0, [](COggPlayer& p) { return p.GetPosition(); }); }
int32_t miraOggSetPosition(uint32_t h, int32_t ms) {
  return OnPlayer(h, 0, [&](COggPlayer& p) { return p.SetPosition(ms), 1; });
}
int32_t miraOggGetAutoRepeat(uint32_t h) {
  return OnPlayer(h, 0, [](COggPlayer& p) { return int32_t(p.GetAutoRepeat()); });
}
int32_t miraOggSetAutoRepeat(uint32_t h, int32_t repeat) {
  return OnPlayer(h, 0, [&](COggPlayer& p) { return p.SetAutoRepeat(repeat != 0), 1; });
}
int32_t miraOggGetPan(uint32_t h) { return OnPlayer(h, 0, [](COggPlayer& p) { return p.GetPan(); }); }
int32_t miraOggSetPan(uint32_t h, int32_t pan) { return OnPlayer(h, 0, [&](COggPlayer& p) { return p.SetPan(pan), 1; }); }
int32_t miraOggGetVol(uint32_t h) { return OnPlayer(h, 0, [](COggPlayer& p) { return p.GetVol(); }); }
int32_t miraOggSetVol(uint32_t h, int32_t volume) {
  return OnPlayer(h, 0, [&](COggPlayer& p) { return p.SetVol(volume), 1; });
}

uint32_t miraOggStrmanAdd(void* stream, int32_t is_ogg) {
  auto* s = State();
  return s ? s->ogg_str->Add(stream, is_ogg != 0) : 0;
}
// The stream exports pass the handle to the stream manager itself, so what a dead handle answers
// is decided there rather than by WithItem.
int32_t miraOggStrmanDel(uint32_t h) {
  return OnStreams([&](auto& m) { return m.Del(h), 1; });
}
int32_t miraOggStrGetSize(uint32_t h) {
  return OnStreams([&](auto& m) { return m.GetSize(h); });
}
int32_t miraOggStrRead(uint32_t h, void* buffer, int32_t count) {
  return OnStreams([&](auto& m) { return m.Read(h, buffer, count); });
}
int32_t miraOggStrGetPos(uint32_t h) {
  return OnStreams([&](auto& m) { return m.GetPos(h); });
}
int32_t miraOggStrSetPos(uint32_t h, int32_t position) {
  return OnStreams([&](auto& m) { return m.SetPos(h, position); });
}
int32_t miraOggStrGetLen(uint32_t h) {
  return OnStreams([&](auto& m) { return m.GetLen(h); });
}
// Answers 0 for a null destination or a failed lookup; otherwise the whole record is copied and 1
// is returned.
int32_t miraOggStrGetFormat(uint32_t h, void* format) {
  return OnStreams([&](auto& m) {
    MiraPcmFormat f;
    if (!format || !m.GetFormat(h, f)) return 0;
    std::memcpy(format, &f, sizeof f);  // the caller's record need not be aligned
    return 1;
  });
}

}  // extern "C"
