// The media library's entry points as the player knows them, in the order they are looked up.
// Their types come from the library's own interface header, so a changed signature fails to
// build here instead of being called wrongly.
#pragma once

#include "medialib/mira_exports.h"

#define MIRA_MEDIA_ENTRIES(X) \
  X(miraVersion) \
  X(miraInit) \
  X(miraFinal) \
  X(miraVidmanAdd) \
  X(miraVidmanDel) \
  X(miraVidmanProcessEvent) \
  X(miraVidmanPause) \
  X(miraVidmanRestart) \
  X(miraVidmanGetDIB) \
  X(miraVidmanFreeDIB) \
  X(miraVidmanSuspend) \
  X(miraVidmanResume) \
  X(miraVideoPlay) \
  X(miraVideoPause) \
  X(miraVideoIsPaused) \
  X(miraVideoIsPlaying) \
  X(miraVideoIsEnd) \
  X(miraVideoGetLen) \
  X(miraVideoGetPosition) \
  X(miraVideoSetPosition) \
  X(miraVideoSetRect) \
  X(miraVideoGetVisible) \
  X(miraVideoSetVisible) \
  X(miraVideoGetVol) \
  X(miraVideoSetVol) \
  X(miraVideoGetPan) \
  X(miraVideoSetPan) \
  X(miraVideoGetAutoRepeat) \
  X(miraVideoSetAutoRepeat) \
  X(miraVideoGetSourceWidth) \
  X(miraVideoGetSourceHeight) \
  X(miraVideoGetDC) \
  X(miraVideoNeedPaint) \
  X(miraVideoSuspend) \
  X(miraVideoResume) \
  X(miraVideoGetDIBInfo) \
  X(miraVideoReleaseDC) \
  X(miraScreenGetVideoModeCount) \
  X(miraScreenGetVideoMode) \
  X(miraScreenSetVideoMode) \
  X(miraWmpmanAdd) \
  X(miraWmpmanDel) \
  X(miraWmpmanProcessEvent) \
  X(miraWmpmanRestore) \
  X(miraWmpPlay) \
  X(miraWmpPause) \
  X(miraWmpGetLen) \
  X(miraWmpGetPosition) \
  X(miraWmpSetPosition) \
  X(miraWmpGetPan) \
  X(miraWmpSetPan) \
  X(miraWmpGetVol) \
  X(miraWmpSetVol) \
  X(miraWmpGetAutoRepeat) \
  X(miraWmpSetAutoRepeat) \
  X(miraWmpIsEnd) \
  X(miraWmpIsPaused) \
  X(miraWmpIsPlaying) \
  X(miraWmpGetBuffPos) \
  X(miraWmpGetBuffSize) \
  X(miraWmpGetWritePos) \
  X(miraOggmanAdd) \
  X(miraOggmanDel) \
  X(miraOggmanProcessEvent) \
  X(miraOggmanGetCount) \
  X(miraOggmanRestore) \
  X(miraOggmanSetUseThread) \
  X(miraOggmanUpdate) \
  X(miraOggPlay) \
  X(miraOggPause) \
  X(miraOggIsPaused) \
  X(miraOggIsPlaying) \
  X(miraOggGetLen) \
  X(miraOggGetPosition) \
  X(miraOggSetPosition) \
  X(miraOggGetAutoRepeat) \
  X(miraOggSetAutoRepeat) \
  X(miraOggIsEnd) \
  X(miraOggGetPan) \
  X(miraOggSetPan) \
  X(miraOggGetVol) \
  X(miraOggSetVol) \
  X(miraOggGetBuffPos) \
  X(miraOggGetBuffSize) \
  X(miraOggGetWritePos) \
  X(miraOggStrmanAdd) \
  X(miraOggStrmanDel) \
  X(miraOggStrGetSize) \
  X(miraOggStrRead) \
  X(miraOggStrGetPos) \
  X(miraOggStrSetPos) \
  X(miraOggStrGetLen) \
  X(miraOggStrGetFormat)

namespace mira {

// One pointer per entry; null for a name the loaded library does not export.
struct TMediaEntries {
#define MIRA_MEDIA_ENTRY_FIELD(name) decltype(&::name) name = nullptr;
  MIRA_MEDIA_ENTRIES(MIRA_MEDIA_ENTRY_FIELD)
#undef MIRA_MEDIA_ENTRY_FIELD
};

}  // namespace mira
