// Video items played by the media library into a bitmap (frames copied into the scene) or, in
// overlay mode, drawn over the scene at a rectangle the control gives; and their manager, which
// makes them from game file names, gives them back, and pauses and resumes them all together.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/media_item.h"
#include "media/media_item_list.h"
#include "medialib/mira_exports.h"

namespace mira {

class TStream;

class TVideoItem : public TDMediaItem {
 public:
  // `name` is what the library reads (the game name, or a host path for Windows Media files).
  TVideoItem(std::string name, std::unique_ptr<TStream> stream, bool grab);
  ~TVideoItem() override;
  bool Opened() const { return handle_ != 0; }

  bool GetAutoRepeat() override;
  void SetAutoRepeat(bool repeat) override;
  int32_t GetPan() override;
  void SetPan(int32_t pan) override;
  int32_t GetVol() override;
  void SetVol(int32_t volume) override;
  int32_t GetPosition() override;
  void SetPosition(int32_t ms) override;
  int32_t GetLen() override;
  bool IsPlaying() override;
  bool IsPaused() override;
  // Not latched: true in every call while the video stands at its end.
  bool IsEnd() override;
  void Play() override;
  void Pause() override;

  bool NeedPaint();
  // The newest frame (24-bit rows bottom-up), or nullptr before there is a picture.
  const MiraVideoDC* GetDC();
  int32_t SourceWidth();
  int32_t SourceHeight();
  void SetRect(const MiraRect& source, const MiraRect& dest);
  bool GetVisible();
  void SetVisible(bool visible);
  bool grab() const { return grab_; }
  const MiraRect& SourceRect() const { return source_; }
  const MiraRect& DestRect() const { return dest_; }

  bool suspended = false;  // paused by SuspendAll

 private:
  std::string name_;  // the library reads it (a copy it never changes)
  std::unique_ptr<TStream> stream_;
  uint32_t handle_ = 0;
  bool grab_;
  MiraRect source_{}, dest_{};
};

class TVideoManager : public TMediaItemList<TVideoItem> {
 public:
  ~TVideoManager() override { Clear(); }

  // An item for a game file (or an absolute host path), or nullptr when the file cannot be found
  // or the library is missing; said once on the log per name.
  TVideoItem* AddItem(const std::string& file_name, bool grab);

 protected:
  // A video that stands at its end is not paused (it would not resume).
  bool Suspendable(TVideoItem& item) override { return item.IsPlaying() && !item.IsPaused() && !item.IsEnd(); }
};

TVideoManager& VideoManager();

}  // namespace mira
