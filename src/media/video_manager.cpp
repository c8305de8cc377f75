/*
 * Wraps media-library video handles in items whose calls each go to an optional library entry,
 * falling back to a fixed value when the handle or entry is missing. An item is given either a
 * host path (Windows Media names) or a content stream that it keeps for the handle's life. The
 * manager turns game file names into items and hands each outcome, with a reason text, to Keep.
 */
#include "media/video_manager.h"

#include <algorithm>
#include <exception>

#include "common/cp932.h"
#include "data/file_manager.h"
#include "data/stream.h"
#include "media/media_library.h"

namespace mira {

namespace {

const TMediaEntries& E() { return MediaLibrary().Entries(); }

// Windows Media files are read by the library from a file of their own, not from a stream.
bool ReadByPath(const std::string& name) {
  // Example: "Intro.WMV" lowers to ".wmv", becomes ".wmv." and is found; the added dot stops ".wm"
  // from matching the front of ".wmv.", and a name ending in a dot gives "." which the size check
  // rejects.
  const std::string lower = LowerCase(name);
  const size_t dot = lower.find_last_of('.');
  if (dot == std::string::npos) return false;
  const std::string ext = lower.substr(dot) + ".";
  return std::string(".wmv.asf.").find(ext) != std::string::npos && ext.size() > 1;
}

}  // namespace

TVideoItem::TVideoItem(std::string name, std::unique_ptr<TStream> stream, bool grab)
    : name_(std::move(name)), stream_(std::move(stream)), grab_(grab) {
  // Without the add entry the handle stays 0, and every call below returns its fallback.
  if (!E().miraVidmanAdd) return;
  std::string copy = name_;  // the library takes a writable string; ours stays as it is
  handle_ = E().miraVidmanAdd(copy.data(), stream_.get(), grab ? 1 : 0);
}

TVideoItem::~TVideoItem() {
  // The library joins its thread (and its reads of the stream) before the stream goes.
  if (handle_ && E().miraVidmanDel) E().miraVidmanDel(handle_);
}

// Yields `none` when the item has no handle or the library lacks the entry, so callers need not
// check Opened first.
#define MIRA_VIDEO_CALL(entry, none, ...) (handle_ && E().entry ? E().entry(handle_, ##__VA_ARGS__) : (none))

bool TVideoItem::GetAutoRepeat() { return MIRA_VIDEO_CALL(miraVideoGetAutoRepeat, 0) != 0; }
void TVideoItem::SetAutoRepeat(bool repeat) { MIRA_VIDEO_CALL(miraVideoSetAutoRepeat, 0, repeat ? -1 : 0); }
int32_t TVideoItem::GetPan() { return MIRA_VIDEO_CALL(miraVideoGetPan, 0); }
void TVideoItem::SetPan(int32_t pan) { MIRA_VIDEO_CALL(miraVideoSetPan, 0, pan); }
int32_t TVideoItem::GetVol() { return MIRA_VIDEO_CALL(miraVideoGetVol, 0); }
void TVideoItem::SetVol(int32_t volume) { MIRA_VIDEO_CALL(miraVideoSetVol, 0, volume); }
int32_t TVideoItem::GetPosition() { return MIRA_VIDEO_CALL(miraVideoGetPosition, 0); }
void TVideoItem::SetPosition(int32_t ms) { MIRA_VIDEO_CALL(miraVideoSetPosition, 0, std::max(ms, 0)); }
int32_t TVideoItem::GetLen() { return MIRA_VIDEO_CALL(miraVideoGetLen, 0); }
bool TVideoItem::IsPlaying() { return MIRA_VIDEO_CALL(miraVideoIsPlaying, 0) != 0; }
bool TVideoItem::IsPaused() { return MIRA_VIDEO_CALL(miraVideoIsPaused, 0) != 0; }
// A video with no handle counts as ended, and a missing entry gives 1 as well.
bool TVideoItem::IsEnd() { return !handle_ || MIRA_VIDEO_CALL(miraVideoIsEnd, 1) != 0; }
void TVideoItem::Play() { MIRA_VIDEO_CALL(miraVideoPlay, 0); }
void TVideoItem::Pause() { MIRA_VIDEO_CALL(miraVideoPause, 0); }
bool TVideoItem::NeedPaint() { return MIRA_VIDEO_CALL(miraVideoNeedPaint, 0) != 0; }
const MiraVideoDC* TVideoItem::GetDC() {
  return static_cast<const MiraVideoDC*>(handle_ && E().miraVideoGetDC ? E().miraVideoGetDC(handle_) : nullptr);
}
int32_t TVideoItem::SourceWidth() { return MIRA_VIDEO_CALL(miraVideoGetSourceWidth, 0); }
int32_t TVideoItem::SourceHeight() { return MIRA_VIDEO_CALL(miraVideoGetSourceHeight, 0); }
void TVideoItem::SetRect(const MiraRect& source, const MiraRect& dest) {
  // Kept so that SourceRect and DestRect report what was last set even when the library call is
  // skipped.
  source_ = source;
  dest_ = dest;
  MIRA_VIDEO_CALL(miraVideoSetRect, 0, &source_, &dest_);
}
bool TVideoItem::GetVisible() { return MIRA_VIDEO_CALL(miraVideoGetVisible, 0) != 0; }
void TVideoItem::SetVisible(bool visible) { MIRA_VIDEO_CALL(miraVideoSetVisible, 0, visible ? 1 : 0); }

#undef MIRA_VIDEO_CALL

TVideoItem* TVideoManager::AddItem(const std::string& file_name, bool grab) {
  // The reason starts as the no-library message and is replaced by the exception text when finding
  // or opening the file throws, leaving item null.
  std::string why = Cp932ToUtf8(file_name) + ": no media library";
  std::unique_ptr<TVideoItem> item;
  try {
    std::unique_ptr<TStream> stream;
    std::string name = file_name;
    // Names read by path get the host path and no stream; all others get a content stream and keep
    // the game name.
    if (ReadByPath(file_name)) name = VrFileManager().GetRealPath(file_name);
    else stream = VrFileManager().OpenContentStream(file_name);
    item = std::make_unique<TVideoItem>(name, std::move(stream), grab);
  } catch (const std::exception& e) {
    why = Cp932ToUtf8(e.what());
  }
  return Keep(std::move(item), file_name, why);
}

TVideoManager& VideoManager() {
  static TVideoManager manager;
  return manager;
}

}  // namespace mira
