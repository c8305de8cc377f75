/* The exported interface of libmira.so, the media library: C linkage, bound by name.
 * Handles are opaque non-zero 32-bit values (0 = none); a handle that was deleted or that belongs
 * to another table answers as 0 does. Volumes are hundredths of a decibel (-10000..0), pans
 * -10000 (left) .. 10000 (right), times milliseconds. Every export answers 0 before miraInit. */
#ifndef MIRA_MEDIALIB_MIRA_EXPORTS_H
#define MIRA_MEDIALIB_MIRA_EXPORTS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MIRA_LIBRARY_VERSION 108

/* The caller's stream objects, read only through these (also from the library's threads). */
typedef int32_t (*MiraStreamSize)(void* stream);
typedef int32_t (*MiraStreamRead)(void* stream, void* buffer, int32_t count);
typedef int32_t (*MiraStreamPosition)(void* stream);
typedef int32_t (*MiraStreamSeek)(void* stream, int32_t position);
typedef void (*MiraFpCallback)(void);

/* A window message as the caller forwards it. */
typedef struct MiraMessage {
  uint32_t window;
  uint32_t message;
  uint32_t wparam;
  uint32_t lparam;
} MiraMessage;

/* What the caller's main window handle stands for: where the library's threads post the window
 * messages below (loop point, end of data, graph event, time advance). `post` must be safe to call
 * from any thread; the caller hands each message back on its main thread to the event export of
 * the engine it names. miraInit's first argument is the address of a variable holding a pointer
 * to the caller's sink (null: nothing is posted). */
typedef struct MiraMessageSink {
  void* context;
  void (*post)(void* context, uint32_t message, uint32_t wparam, uint32_t lparam);
} MiraMessageSink;

#define MIRA_MSG_WMP_LOOP 0x680
#define MIRA_MSG_WMP_END 0x681
#define MIRA_MSG_VIDEO_EVENT 0x682
#define MIRA_MSG_WMP_TIME 0x683

/* A video frame as miraVideoGetDIBInfo and miraVideoGetDC give it: the 40-byte bitmap information
 * header (positive height: rows bottom-up; 24 bits per pixel, blue first; rows padded to 4 bytes)
 * followed by one unused colour entry, and the pixels. */
typedef struct MiraBitmapInfo {
  uint32_t size; /* 40 */
  int32_t width;
  int32_t height;
  uint16_t planes;    /* 1 */
  uint16_t bit_count; /* 24 */
  uint32_t compression; /* 0 */
  uint32_t size_image;
  int32_t x_pels_per_meter, y_pels_per_meter;
  uint32_t clr_used, clr_important;
  uint32_t colors[1];
} MiraBitmapInfo;

/* What miraVideoGetDC answers: the newest frame, valid until the next miraVideoGetDC, miraVideoDel
 * or miraFinal. The decoder never writes these pixels. */
typedef struct MiraVideoDC {
  const MiraBitmapInfo* info;
  const uint8_t* bits;
  int32_t stride; /* bytes per row */
} MiraVideoDC;

typedef struct MiraRect {
  int32_t left, top, right, bottom;
} MiraRect;

#define MIRA_EXPORT __attribute__((visibility("default")))

/* Frame. `sound_device` is the address of the caller's variable that holds its mixer interface
 * (a MiraMixerApi pointer, see platform/audio/mixer_api.h), read whenever a voice is made; when
 * it holds null the library opens its own device. */
MIRA_EXPORT int32_t miraVersion(void);
MIRA_EXPORT int32_t miraInit(void* main_window, void* panel_window, void* instance, void** sound_device,
                             MiraStreamSize size, MiraStreamRead read, MiraStreamPosition position,
                             MiraStreamSeek seek, MiraFpCallback fp_save, MiraFpCallback fp_restore, int32_t flag);
MIRA_EXPORT void miraFinal(void);

/* Video. */
MIRA_EXPORT uint32_t miraVidmanAdd(char* name, void* stream, int32_t grab);
MIRA_EXPORT int32_t miraVidmanDel(uint32_t video);
MIRA_EXPORT int32_t miraVidmanProcessEvent(const MiraMessage* message);
MIRA_EXPORT int32_t miraVidmanPause(void);
MIRA_EXPORT int32_t miraVidmanRestart(void);
MIRA_EXPORT int32_t miraVidmanSuspend(void);
MIRA_EXPORT int32_t miraVidmanResume(void);
MIRA_EXPORT uint32_t miraVidmanGetDIB(char* name, void* stream, int32_t ignored, MiraStreamSize size,
                                      MiraStreamRead read, MiraStreamPosition position, MiraStreamSeek seek);
MIRA_EXPORT int32_t miraVidmanFreeDIB(uint32_t video);
MIRA_EXPORT int32_t miraVideoPlay(uint32_t video);
MIRA_EXPORT int32_t miraVideoPause(uint32_t video);
MIRA_EXPORT int32_t miraVideoIsPaused(uint32_t video);
MIRA_EXPORT int32_t miraVideoIsPlaying(uint32_t video);
MIRA_EXPORT int32_t miraVideoIsEnd(uint32_t video);
MIRA_EXPORT int32_t miraVideoGetLen(uint32_t video);
MIRA_EXPORT int32_t miraVideoGetPosition(uint32_t video);
MIRA_EXPORT int32_t miraVideoSetPosition(uint32_t video, int32_t ms);
MIRA_EXPORT int32_t miraVideoSetRect(uint32_t video, const MiraRect* source, const MiraRect* dest);
MIRA_EXPORT int32_t miraVideoGetVisible(uint32_t video);
MIRA_EXPORT int32_t miraVideoSetVisible(uint32_t video, int32_t visible);
MIRA_EXPORT int32_t miraVideoGetVol(uint32_t video);
MIRA_EXPORT int32_t miraVideoSetVol(uint32_t video, int32_t volume);
MIRA_EXPORT int32_t miraVideoGetPan(uint32_t video);
MIRA_EXPORT int32_t miraVideoSetPan(uint32_t video, int32_t pan);
MIRA_EXPORT int32_t miraVideoGetAutoRepeat(uint32_t video);
MIRA_EXPORT int32_t miraVideoSetAutoRepeat(uint32_t video, int32_t repeat);
MIRA_EXPORT int32_t miraVideoGetSourceWidth(uint32_t video);
MIRA_EXPORT int32_t miraVideoGetSourceHeight(uint32_t video);
MIRA_EXPORT int32_t miraVideoSuspend(uint32_t video, int32_t ignored);
MIRA_EXPORT int32_t miraVideoResume(uint32_t video, int32_t ignored);
MIRA_EXPORT int32_t miraVideoGetDIBInfo(uint32_t video, void** bitmap_info, void** pixels);
MIRA_EXPORT void* miraVideoGetDC(uint32_t video);
MIRA_EXPORT int32_t miraVideoReleaseDC(uint32_t video);
MIRA_EXPORT int32_t miraVideoNeedPaint(uint32_t video);

/* Display modes: none on this platform. */
MIRA_EXPORT int32_t miraScreenGetVideoModeCount(void);
MIRA_EXPORT int32_t miraScreenGetVideoMode(int32_t index, void* record);
MIRA_EXPORT int32_t miraScreenSetVideoMode(int32_t index);

/* Windows Media audio. */
MIRA_EXPORT uint32_t miraWmpmanAdd(const void* data, int32_t size);
MIRA_EXPORT int32_t miraWmpmanDel(uint32_t player);
MIRA_EXPORT int32_t miraWmpmanProcessEvent(const MiraMessage* message);
MIRA_EXPORT int32_t miraWmpmanRestore(void);
MIRA_EXPORT int32_t miraWmpPlay(uint32_t player);
MIRA_EXPORT int32_t miraWmpPause(uint32_t player);
MIRA_EXPORT int32_t miraWmpGetLen(uint32_t player);
MIRA_EXPORT int32_t miraWmpGetPosition(uint32_t player);
MIRA_EXPORT int32_t miraWmpSetPosition(uint32_t player, int32_t ms);
MIRA_EXPORT int32_t miraWmpGetBuffPos(uint32_t player);
MIRA_EXPORT int32_t miraWmpGetBuffSize(uint32_t player);
MIRA_EXPORT int32_t miraWmpGetWritePos(uint32_t player);
MIRA_EXPORT int32_t miraWmpGetPan(uint32_t player);
MIRA_EXPORT int32_t miraWmpSetPan(uint32_t player, int32_t pan);
MIRA_EXPORT int32_t miraWmpGetVol(uint32_t player);
MIRA_EXPORT int32_t miraWmpSetVol(uint32_t player, int32_t volume);
MIRA_EXPORT int32_t miraWmpGetAutoRepeat(uint32_t player);
MIRA_EXPORT int32_t miraWmpSetAutoRepeat(uint32_t player, int32_t repeat);
MIRA_EXPORT int32_t miraWmpIsEnd(uint32_t player);
MIRA_EXPORT int32_t miraWmpIsPaused(uint32_t player);
MIRA_EXPORT int32_t miraWmpIsPlaying(uint32_t player);

/* Ogg Vorbis and WAV sound on the device. */
MIRA_EXPORT uint32_t miraOggmanAdd(void* stream, int32_t is_ogg);
MIRA_EXPORT int32_t miraOggmanDel(uint32_t player);
MIRA_EXPORT int32_t miraOggmanProcessEvent(const MiraMessage* message);
MIRA_EXPORT int32_t miraOggmanRestore(void);
MIRA_EXPORT int32_t miraOggmanGetCount(void);
MIRA_EXPORT int32_t miraOggmanSetUseThread(int32_t use_thread);
MIRA_EXPORT int32_t miraOggmanUpdate(void);
MIRA_EXPORT int32_t miraOggPlay(uint32_t player);
MIRA_EXPORT int32_t miraOggPause(uint32_t player);
MIRA_EXPORT int32_t miraOggGetBuffPos(uint32_t player);
MIRA_EXPORT int32_t miraOggGetBuffSize(uint32_t player);
MIRA_EXPORT int32_t miraOggGetWritePos(uint32_t player);
MIRA_EXPORT int32_t miraOggIsPaused(uint32_t player);
MIRA_EXPORT int32_t miraOggIsPlaying(uint32_t player);
MIRA_EXPORT int32_t miraOggIsEnd(uint32_t player);
MIRA_EXPORT int32_t miraOggGetLen(uint32_t player);
MIRA_EXPORT int32_t miraOggGetPosition(uint32_t player);
MIRA_EXPORT int32_t miraOggSetPosition(uint32_t player, int32_t ms);
MIRA_EXPORT int32_t miraOggGetAutoRepeat(uint32_t player);
MIRA_EXPORT int32_t miraOggSetAutoRepeat(uint32_t player, int32_t repeat);
MIRA_EXPORT int32_t miraOggGetPan(uint32_t player);
MIRA_EXPORT int32_t miraOggSetPan(uint32_t player, int32_t pan);
MIRA_EXPORT int32_t miraOggGetVol(uint32_t player);
MIRA_EXPORT int32_t miraOggSetVol(uint32_t player, int32_t volume);

/* Decode-only PCM streams. */
MIRA_EXPORT uint32_t miraOggStrmanAdd(void* stream, int32_t is_ogg);
MIRA_EXPORT int32_t miraOggStrmanDel(uint32_t stream);
MIRA_EXPORT int32_t miraOggStrGetSize(uint32_t stream);
MIRA_EXPORT int32_t miraOggStrRead(uint32_t stream, void* buffer, int32_t count);
MIRA_EXPORT int32_t miraOggStrGetPos(uint32_t stream);
MIRA_EXPORT int32_t miraOggStrSetPos(uint32_t stream, int32_t position);
MIRA_EXPORT int32_t miraOggStrGetLen(uint32_t stream);
MIRA_EXPORT int32_t miraOggStrGetFormat(uint32_t stream, void* format);

#ifdef __cplusplus
}
#endif

#endif
