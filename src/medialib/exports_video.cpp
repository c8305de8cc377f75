// The video exports: each maps onto one operation of the video (video_player.h).
#include "medialib/library_state.h"
#include "medialib/mira_exports.h"

namespace {

using mira::medialib::CVideo;
using mira::medialib::LibraryState;
using mira::medialib::State;

// Finds the video in the video manager and runs `f` on it, with `none` as the answer for a handle
// that is not live.
template <typename F>
int32_t OnVideo(uint32_t handle, int32_t none, F&& f) {
  return mira::medialib::WithItem([handle](LibraryState& s) { return s.video->Find(handle); }, none, f);
}

// Unlike the Ogg manager exports, this answers 1 whenever the library is initialised, whatever `f`
// does, and 0 otherwise.
template <typename F>
int32_t OnManager(F&& f) {
  auto* s = State();
  if (!s) return 0;
  f(*s->video);
  return 1;
}

}  // namespace

extern "C" {

// Answers 0 before initialisation; `grab` is reduced to a bool.
uint32_t miraVidmanAdd(char* name, void* stream, int32_t grab) {
  auto* s = State();
  return s ? s->video->Add(name, stream, grab != 0) : 0;
}
int32_t miraVidmanDel(uint32_t video) {
  return OnManager([&](auto& m) { m.Del(video); });
}
// A null message is ignored but still answers 1.
int32_t miraVidmanProcessEvent(const MiraMessage* message) {
  return OnManager([&](auto& m) {
    if (message) m.ProcessEvent(*message);
  });
}
int32_t miraVidmanPause(void) {
  return OnManager([](auto& m) { m.PauseAll(); });
}
int32_t miraVidmanRestart(void) {
  return OnManager([](auto& m) { m.RestartAll(); });
}
int32_t miraVidmanSuspend(void) {
  return OnManager([](auto& m) { m.SuspendAll(); });
}
int32_t miraVidmanResume(void) {
  return OnManager([](auto& m) { m.ResumeAll(); });
}
// This DIB source uses the stream callbacks given here, not those from miraInit; the int32_t
// parameter is never read.
uint32_t miraVidmanGetDIB(char* name, void* stream, int32_t, MiraStreamSize size, MiraStreamRead read,
                          MiraStreamPosition position, MiraStreamSeek seek) {
  auto* s = State();
  return s ? s->video->AddDib(name, stream, {size, read, position, seek}) : 0;
}
int32_t miraVidmanFreeDIB(uint32_t video) {
  return OnManager([&](auto& m) { m.FreeDib(video); });
}

int32_t miraVideoPlay(uint32_t h) { return OnVideo(h, 0, [](CVideo& v) { return v.Play(), 1; }); }
int32_t miraVideoPause(uint32_t h) { return OnVideo(h, 0, [](CVideo& v) { return v.Pause(), 1; }); }
// These three answer 1 for a dead handle, so a missing video reads as paused, playing and ended
// alike.
int32_t miraVideoIsPaused(uint32_t h) { return OnVideo(h, 1, [](CVideo& v) { return int32_t(v.IsPaused()); }); }
int32_t miraVideoIsPlaying(uint32_t h) { return OnVideo(h, 1, [](CVideo& v) { return int32_t(v.IsPlaying()); }); }
int32_t miraVideoIsEnd(uint32_t h) { return OnVideo(h, 1, [](CVideo& v) { return int32_t(v.IsEnd()); }); }
int32_t miraVideoGetLen(uint32_t h) { return OnVideo(h, 0, [](CVideo& v) { return v.GetLen(); }); }
int32_t miraVideoGetPosition(uint32_t h) { return OnVideo(h, 0, [](CVideo& v) { return v.GetPosition(); }); }
int32_t miraVideoSetPosition(uint32_t h, int32_t ms) {
  return OnVideo(h, 0, [&](CVideo& v) { return v.SetPosition(ms), 1; });
}
// A null rectangle leaves that side's rectangle as it was.
int32_t miraVideoSetRect(uint32_t h, const MiraRect* source, const MiraRect* dest) {
  return OnVideo(h, 0, [&](CVideo& v) {
    if (source) v.source_rect = *source;
    if (dest) v.dest_rect = *dest;
    return 1;
  });
}
int32_t miraVideoGetVisible(uint32_t h) { return OnVideo(h, 0, [](CVideo& v) { return int32_t(v.visible); }); }
int32_t miraVideoSetVisible(uint32_t h, int32_t visible) {
  // Any non-zero value makes the video visible, and a live handle answers 1.
  return OnVideo(h, 0, [&](CVideo& v) { return v.visible = visible != 0, 1; });
}
int32_t miraVideoGetVol(uint32_t h) { return OnVideo(h, 0, [](CVideo& v) { return v.GetVol(); }); }
int32_t miraVideoSetVol(uint32_t h, int32_t volume) {
  return OnVideo(h, 0, [&](CVideo& v) { return v.SetVol(volume), 1; });
}
int32_t miraVideoGetPan(uint32_t h) { return OnVideo(h, 0, [](CVideo& v) { return v.GetPan(); }); }
int32_t miraVideoSetPan(uint32_t h, int32_t pan) { return OnVideo(h, 0, [&](CVideo& v) { return v.SetPan(pan), 1; }); }
int32_t miraVideoGetAutoRepeat(uint32_t h) {
  return OnVideo(h, 0, [](CVideo& v) { return int32_t(v.auto_repeat); });
}
int32_t miraVideoSetAutoRepeat(uint32_t h, int32_t repeat) {
  return OnVideo(h, 0, [&](CVideo& v) { return v.auto_repeat = repeat != 0, 1; });
}
int32_t miraVideoGetSourceWidth(uint32_t h) { return OnVideo(h, 0, [](CVideo& v) { return v.SourceWidth(); }); }
int32_t miraVideoGetSourceHeight(uint32_t h) { return OnVideo(h, 0, [](CVideo& v) { return v.SourceHeight(); }); }
// The handle and flag are ignored, so every video is suspended or resumed together.
int32_t miraVideoSuspend(uint32_t, int32_t) { return miraVidmanSuspend(); }
int32_t miraVideoResume(uint32_t, int32_t) { return miraVidmanResume(); }
int32_t miraVideoGetDIBInfo(uint32_t h, void** info, void** bits) {
  return OnVideo(h, 0, [&](CVideo& v) { return int32_t(v.GetDIBInfo(info, bits)); });
}
// Looked up directly because the answer is a pointer: it is null before initialisation or for a
// dead handle.
void* miraVideoGetDC(uint32_t h) {
  auto* s = State();
  CVideo* v = s ? s->video->Find(h) : nullptr;
  return v ? const_cast<MiraVideoDC*>(v->GetDC()) : nullptr;
}
// Nothing is released; the answer of 1 only confirms that the handle is live.
int32_t miraVideoReleaseDC(uint32_t h) { return OnVideo(h, 0, [](CVideo&) { return 1; }); }
int32_t miraVideoNeedPaint(uint32_t h) { return OnVideo(h, 0, [](CVideo& v) { return int32_t(v.NeedPaint()); }); }

}  // extern "C"
