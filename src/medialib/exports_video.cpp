// The video exports. Every video is one whose media could not be opened (see video_manager.h):
// it keeps its flags and settings, plays nothing, has no length, size or frame, and is at its end.
#include "medialib/library_state.h"
#include "medialib/mira_exports.h"

namespace {

using mira::medialib::CVideo;
using mira::medialib::LibraryState;
using mira::medialib::State;

template <typename F>
int32_t OnVideo(uint32_t handle, int32_t none, F&& f) {
  return mira::medialib::WithItem([handle](LibraryState& s) { return s.video->Find(handle); }, none, f);
}

int32_t Initialised() { return State() ? 1 : 0; }

}  // namespace

extern "C" {

uint32_t miraVidmanAdd(char* name, void*, int32_t grab) {
  auto* s = State();
  return s ? s->video->Add(name, grab != 0) : 0;
}
int32_t miraVidmanDel(uint32_t video) {
  auto* s = State();
  if (!s) return 0;
  s->video->Del(video);
  return 1;
}
int32_t miraVidmanProcessEvent(const MiraMessage*) { return Initialised(); }
int32_t miraVidmanPause(void) { return Initialised(); }    // no video ever plays
int32_t miraVidmanRestart(void) { return Initialised(); }  // so none was paused
int32_t miraVidmanSuspend(void) { return Initialised(); }
int32_t miraVidmanResume(void) { return Initialised(); }
uint32_t miraVidmanGetDIB(char*, void*, int32_t, MiraStreamSize, MiraStreamRead, MiraStreamPosition, MiraStreamSeek) {
  auto* s = State();
  return s ? s->video->AddDib() : 0;
}
int32_t miraVidmanFreeDIB(uint32_t video) {
  auto* s = State();
  if (!s) return 0;
  s->video->FreeDib(video);
  return 1;
}

int32_t miraVideoPlay(uint32_t h) { return OnVideo(h, 0, [](CVideo&) { return 1; }); }
int32_t miraVideoPause(uint32_t h) { return OnVideo(h, 0, [](CVideo&) { return 1; }); }
int32_t miraVideoIsPaused(uint32_t h) { return OnVideo(h, 1, [](CVideo& v) { return int32_t(v.paused); }); }
int32_t miraVideoIsPlaying(uint32_t h) { return OnVideo(h, 1, [](CVideo&) { return 0; }); }
int32_t miraVideoIsEnd(uint32_t h) { return OnVideo(h, 1, [](CVideo&) { return 1; }); }
int32_t miraVideoGetLen(uint32_t h) { return OnVideo(h, 0, [](CVideo&) { return 0; }); }
int32_t miraVideoGetPosition(uint32_t h) { return OnVideo(h, 0, [](CVideo&) { return 0; }); }
int32_t miraVideoSetPosition(uint32_t h, int32_t) { return OnVideo(h, 0, [](CVideo&) { return 1; }); }
int32_t miraVideoSetRect(uint32_t h, const MiraRect*, const MiraRect*) {
  return OnVideo(h, 0, [](CVideo&) { return 1; });
}
int32_t miraVideoGetVisible(uint32_t h) { return OnVideo(h, 0, [](CVideo& v) { return int32_t(v.visible); }); }
int32_t miraVideoSetVisible(uint32_t h, int32_t visible) {
  return OnVideo(h, 0, [&](CVideo& v) {
    if (v.grab) v.visible = visible != 0;  // a window video without its window keeps its flag
    return 1;
  });
}
// Without an audio stream the level reads 0; what was set is kept for when there is one.
int32_t miraVideoGetVol(uint32_t h) { return OnVideo(h, 0, [](CVideo&) { return 0; }); }
int32_t miraVideoSetVol(uint32_t h, int32_t volume) {
  return OnVideo(h, 0, [&](CVideo& v) { return v.volume = volume, 1; });
}
int32_t miraVideoGetPan(uint32_t h) { return OnVideo(h, 0, [](CVideo&) { return 0; }); }
int32_t miraVideoSetPan(uint32_t h, int32_t pan) { return OnVideo(h, 0, [&](CVideo& v) { return v.pan = pan, 1; }); }
int32_t miraVideoGetAutoRepeat(uint32_t h) {
  return OnVideo(h, 0, [](CVideo& v) { return int32_t(v.auto_repeat); });
}
int32_t miraVideoSetAutoRepeat(uint32_t h, int32_t repeat) {
  return OnVideo(h, 0, [&](CVideo& v) { return v.auto_repeat = repeat != 0, 1; });
}
int32_t miraVideoGetSourceWidth(uint32_t h) { return OnVideo(h, 0, [](CVideo&) { return 0; }); }
int32_t miraVideoGetSourceHeight(uint32_t h) { return OnVideo(h, 0, [](CVideo&) { return 0; }); }
int32_t miraVideoSuspend(uint32_t, int32_t) { return Initialised(); }
int32_t miraVideoResume(uint32_t, int32_t) { return Initialised(); }
int32_t miraVideoGetDIBInfo(uint32_t h, void**, void**) { return OnVideo(h, 0, [](CVideo&) { return 0; }); }
void* miraVideoGetDC(uint32_t) { return nullptr; }
int32_t miraVideoReleaseDC(uint32_t h) { return OnVideo(h, 0, [](CVideo&) { return 1; }); }
int32_t miraVideoNeedPaint(uint32_t h) { return OnVideo(h, 0, [](CVideo&) { return 0; }); }

}  // extern "C"
