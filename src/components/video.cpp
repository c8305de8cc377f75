/*
 * Plays a video source through an item from the video manager. SetPlayState opens the item when
 * the state becomes playing or fading in, and releases it on stop or when the source changes.
 * Without overlay, Draw copies each new frame into the control's own surface. With overlay,
 * Reposition gives the item a source rectangle and a clipped screen rectangle to show itself in.
 * Update steps the mixer fades, polls for new frames and detects the end, which posts PR_ONPLAYEND
 * or ends the control. The script volume goes through TMiraSound's mapping before reaching the
 * item.
 */
#include "components/video.h"

#include <algorithm>
#include <cstring>

#include "components/sound.h"
#include "data/encodings.h"
#include "data/stream.h"
#include "media/video_manager.h"
#include "scene/mira_base_list.h"

namespace mira {

TMiraVideo::TMiraVideo(TMiraBaseList* scene) : TMiraCustomImage(scene) {}

TMiraVideo::~TMiraVideo() {
  // The fades are built on *item_, so they are destroyed before the item is deleted; ReleaseItem
  // keeps the same order.
  fade_.reset();
  ReleaseItem();
}

int32_t TMiraVideo::Mapped() const { return TMiraSound::MappedVolume(volume_, false); }

void TMiraVideo::ReleaseItem() {
  fade_.reset();
  if (!item_) return;
  Invalidate();
  VideoManager().DeleteItem(item_);
  item_ = nullptr;
  // Without an item the surface shrinks to 1x1, at the scene's bit count or 32 without a scene.
  OwnSurface().SetSize(1, 1, Owner() ? Owner()->BitCount() : 32);
  RecomputeSize();
}

void TMiraVideo::MakeFrameSurface() {
  if (!item_) return;
  const int bits = Owner() ? Owner()->BitCount() : 15;  // 15 bits without a scene, as without a screen manager
  OwnSurface().SetSize(std::max(1, item_->SourceWidth()), std::max(1, item_->SourceHeight()), bits);
  OwnSurface().Fill(0);
  RecomputeSize();
}

void TMiraVideo::SetSource(const std::string& source) {
  // Setting the current source again changes nothing. A new source only drops the old item and
  // stops; the new item is opened by the next SetPlayState.
  if (source == source_) return;
  source_ = source;
  ReleaseItem();
  play_state_ = kStopped;
  end_posted_ = false;
}

void TMiraVideo::StartFadeIn() {
  fade_ = std::make_unique<TMiraMixerFadein>(*item_, Mapped(), delay_);
  fading_out_ = false;
}

void TMiraVideo::SetPlayState(uint8_t state) {
  // Any running fade is dropped first. The first switch opens or closes the item, and the second
  // starts playback for the state now set.
  fade_.reset();
  play_state_ = state;
  end_posted_ = false;
  switch (state) {
    case kPlaying:
    case kFadingIn:
      if (item_ || source_.empty()) break;
      // Nothing opens for an empty source or a failed add, and the playing branches below then
      // return without effect.
      item_ = VideoManager().AddItem(source_, !overlay_);
      if (!item_) break;
      item_->SetAutoRepeat(repeat_);
      MakeFrameSurface();
      Invalidate();
      item_->SetPan(balance_);
      if (overlay_ && GetVisible()) Reposition();
      break;
    case kStopped:
      if (!item_) break;
      ReleaseItem();
      start_pos_ = 0;
      break;
    default: break;
  }
  switch (play_state_) {
    case kPlaying:
      if (!item_) return;
      item_->SetVol(Mapped());
      item_->Play();
      // The item is started and then paused at once when the control is not running, so
      // RunningChanged can resume it later.
      if (!Running()) item_->Pause();
      if (start_pos_ >= 1) item_->SetPosition(start_pos_);
      return;
    case kFadingIn:
      // A fade-in is not started while not running; RunningChanged starts it on resume.
      if (item_ && Running()) StartFadeIn();
      return;
    case kFadingOut:
      // With nothing to fade out, the control is marked for deletion at once.
      if (!item_) {
        if (Owner()) Owner()->MarkForDeletion(this);
        return;
      }
      fade_ = std::make_unique<TMiraMixerFadeout>(*item_, delay_);
      fading_out_ = true;
      start_pos_ = 0;
      return;
    default: return;
  }
}

void TMiraVideo::Replay() {
  start_pos_ = 0;
  paused_ = false;
  // This opens the item if needed. With a delay, playback is paused, silenced and rewound, so the
  // fade-in starts from silence at position 0.
  SetPlayState(kFadingIn);
  if (!item_) return;
  fade_.reset();
  end_posted_ = false;
  if (delay_ > 0) {
    item_->Pause();
    item_->SetVol(-10000);
    item_->SetPosition(0);
    StartFadeIn();
  } else {
    item_->SetVol(Mapped());
    item_->SetPosition(0);
    if (item_->IsPaused()) item_->Play();
  }
}

void TMiraVideo::RunningChanged(bool was_running) {
  // Acts only when the running state has really flipped. Resuming during a fade-in starts the fade
  // again from the beginning.
  if (!item_ || was_running == Running()) return;
  if (!Running()) {
    item_->Pause();
  } else if (play_state_ == kFadingIn) {
    StartFadeIn();
  } else {
    item_->Play();
  }
}

void TMiraVideo::Reposition() {
  if (!item_ || !overlay_) return;
  // Zoom is in 256ths: at zoom 512 a 320-pixel-wide source covers 640 screen pixels.
  const int32_t w = int32_t(int64_t(ZoomX()) * item_->SourceWidth() / 256);
  const int32_t h = int32_t(int64_t(ZoomY()) * item_->SourceHeight() / 256);
  const TRect d = Rect(GetScreenX(), GetScreenY(), GetScreenX() + w, GetScreenY() + h);
  TRect c = d;
  // Fully clipped away, the clip becomes an empty rectangle at the control's corner.
  if (!ClipToParent(c)) c = Rect(d.Left, d.Top, d.Left, d.Top);
  // The clipped edges are mapped back to source pixels. At zoom 512, clipping 100 screen pixels
  // from the left starts the source at x = 50.
  MiraRect s{int32_t(int64_t(c.Left - d.Left) * 256 / ZoomX()), int32_t(int64_t(c.Top - d.Top) * 256 / ZoomY()),
             item_->SourceWidth() - int32_t(int64_t(d.Right - c.Right) * 256 / ZoomX()),
             item_->SourceHeight() - int32_t(int64_t(d.Bottom - c.Bottom) * 256 / ZoomY())};
  const bool shown = s.right > s.left && s.bottom > s.top && IsShownOnActiveBase();
  if (shown) item_->SetRect(s, MiraRect{c.Left, c.Top, c.Right, c.Bottom});
  item_->SetVisible(shown);
}

void TMiraVideo::CopyFrame() {
  const MiraVideoDC* dc = item_->GetDC();
  TDIBX& surface = OwnSurface();
  // Frames are copied only when the item's bitmap matches the surface size.
  if (!dc || !dc->info || dc->info->width != surface.Width() || dc->info->height != surface.Height()) return;
  const int w = surface.Width(), h = surface.Height();
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = dc->bits + size_t(h - 1 - y) * size_t(dc->stride);  // rows bottom-up
    if (surface.BitCount() == 32) {
      auto* dst = reinterpret_cast<uint32_t*>(surface.Lock(0, y));
      // Source pixels are 3 bytes with blue first. On 32-bit surfaces they are packed directly
      // with blue in the low byte.
      for (int x = 0; x < w; ++x, src += 3) dst[x] = uint32_t(src[0]) | uint32_t(src[1]) << 8 | uint32_t(src[2]) << 16;
    } else {
      for (int x = 0; x < w; ++x, src += 3)
        surface.SetPixel(x, y, uint32_t(surface.ColorToPixel(int32_t(src[2] | src[1] << 8 | src[0] << 16))));
    }
  }
  surface.Unlock();
}

void TMiraVideo::Draw() {
  // With no item the control draws as a plain control, without the image drawing.
  if (!item_) return TMiraControl::Draw();
  if (item_->NeedPaint()) CopyFrame();
  // The last frame is drawn whenever the control is, also when no newer one has come.
  TMiraCustomImage::Draw();
}

bool TMiraVideo::Update(int32_t frame_ms) {
  bool result = TMiraCustomImage::Update(frame_ms);
  if (item_) {
    if (overlay_ && IsShownOnActiveBase() != item_->GetVisible()) Reposition();
    // Negative frame times are ignored. The item is polled for a new frame once every kPollMs.
    poll_ms_ += std::max(frame_ms, 0);
    if (poll_ms_ >= kPollMs) {
      poll_ms_ = 0;
      if (item_->NeedPaint()) Invalidate();
    }
    // The end is reported once per arrival: leaving the end (rewind or seek) re-arms it. With
    // AutoScrap the result becomes true instead of posting PR_ONPLAYEND.
    if (!item_->IsEnd()) {
      end_posted_ = false;
    } else if (!repeat_ && !end_posted_) {
      end_posted_ = true;
      if (autoscrap_) result = true;
      else PostEvent(PR_ONPLAYEND);
    }
  }
  if (fade_ && fade_->Step()) {
    const bool finished_out = fading_out_;
    fade_.reset();
    // Only a finished fade-out makes Update return true; a finished fade-in is just dropped.
    if (finished_out) {
      Invalidate();
      result = true;
    }
  }
  return result;
}

void TMiraVideo::CabinetAttached() {
  // While a cabinet is attached, an item in a state ordered before kStopped is paused, and it is
  // resumed on detach.
  if (item_ && Running() && play_state_ < kStopped) item_->Pause();
}

void TMiraVideo::CabinetDetached() {
  if (item_ && Running() && play_state_ < kStopped) item_->Play();
}

void TMiraVideo::ReleaseSurfaces() { OwnSurface().SetSize(1, 1, Owner() ? Owner()->BitCount() : 32); }

void TMiraVideo::RecreateSurfaces() { MakeFrameSurface(); }

int32_t TMiraVideo::Length() const {
  if (item_) return item_->GetLen();
  if (source_.empty()) return 0;
  // Without an open item, a temporary item is opened just to read the length and deleted again.
  // The result is 0 for an empty source or a failed open.
  TVideoItem* probe = VideoManager().AddItem(source_, !overlay_);
  if (!probe) return 0;
  const int32_t len = probe->GetLen();
  VideoManager().DeleteItem(probe);
  return len;
}

int32_t TMiraVideo::GetIntProp(int32_t index) const {
  switch (index) {
    case PR_VOLUME: return volume_;
    case PR_BALANCE: return balance_;
    case PR_DELAY: return delay_;
    case PR_INDEX: return item_ ? item_->GetPosition() : 0;
    case PR_COUNT: return Length();
    default: return TMiraCustomImage::GetIntProp(index);
  }
}

void TMiraVideo::SetIntProp(int32_t index, int32_t value) {
  switch (index) {
    case PR_VOLUME:
      if (value == volume_) return;
      volume_ = value;
      if (item_) item_->SetVol(Mapped());
      // A running fade-in restarts toward the new mapped volume.
      if (fade_ && !fading_out_ && item_) StartFadeIn();
      return;
    case PR_BALANCE:
      balance_ = std::clamp(value, -10000, 10000);
      if (item_) item_->SetPan(balance_);
      return;
    case PR_DELAY: delay_ = value; return;
    case PR_INDEX:
      // The position is kept in start_pos_ so it also applies when the item is opened later.
      start_pos_ = value;
      end_posted_ = false;
      if (item_) item_->SetPosition(value);
      return;
    default:
      TMiraCustomImage::SetIntProp(index, value);
      if (overlay_ && item_ &&
          (index == PR_LEFT || index == PR_TOP || index == PR_OFFSETX || index == PR_OFFSETY || index == PR_ZOOMX ||
           index == PR_ZOOMY))
        Reposition();
  }
}

bool TMiraVideo::GetFlagProp(int32_t index) const {
  switch (index) {
    case PR_REPEAT: return repeat_;
    case PR_PAUSED: return paused_;
    case PR_AUTOSCRAP: return autoscrap_;
    case PR_REWINDONLOAD: return rewind_on_load_;
    case PR_OVERLAY: return overlay_;
    case PR_PLAYING:
      // Widened so that GetLen() - 1 cannot overflow. Without repeat, the last position counts as
      // not playing.
      return item_ && Running() && (repeat_ || int64_t(item_->GetPosition()) < int64_t(item_->GetLen()) - 1);
    default: return TMiraCustomImage::GetFlagProp(index);
  }
}

void TMiraVideo::SetFlagProp(int32_t index, bool value) {
  // Captured before the change so RunningChanged can tell whether pausing really flipped the
  // running state.
  const bool was_running = Running();
  switch (index) {
    case PR_REPEAT:
      repeat_ = value;
      if (!item_) return;
      item_->SetAutoRepeat(repeat_);
      // Turning repeat on at the end rewinds, unless paused.
      if (repeat_ && !paused_ && int64_t(item_->GetPosition()) >= int64_t(item_->GetLen()) - 1) {
        item_->SetPosition(0);
        end_posted_ = false;
      }
      return;
    case PR_PAUSED:
      if (value == paused_) return;
      paused_ = value;
      RunningChanged(was_running);
      return;
    case PR_ANIPAUSED:
      if (value == AniPaused()) return;
      TMiraCustomImage::SetFlagProp(index, value);
      RunningChanged(was_running);
      return;
    case PR_AUTOSCRAP: autoscrap_ = value; return;
    case PR_REWINDONLOAD: rewind_on_load_ = value; return;
    case PR_OVERLAY: {
      if (value == overlay_) return;
      overlay_ = value;
      if (!item_) return;
      // Opened again in the other mode, at the same place.
      const int32_t position = item_->GetPosition();
      // The item is reopened in the other mode in the playing state, whatever the state was
      // before.
      SetPlayState(kStopped);
      start_pos_ = position;
      SetPlayState(kPlaying);
      return;
    }
    default:
      TMiraCustomImage::SetFlagProp(index, value);
      if (index == PR_VISIBLE && overlay_ && item_) Reposition();
  }
}

std::string TMiraVideo::GetStrProp(int32_t index) const {
  switch (index) {
    case PR_SOURCE: return source_;
    case PR_ONPLAYEND: return on_play_end_;
    case PR_ONIDLE: return on_idle_;
    default: return TMiraCustomImage::GetStrProp(index);
  }
}

void TMiraVideo::SetStrProp(int32_t index, const std::string& value) {
  switch (index) {
    case PR_SOURCE: SetSource(value); return;
    case PR_ONPLAYEND: on_play_end_ = value; return;
    case PR_ONIDLE: on_idle_ = value; return;
    default: TMiraCustomImage::SetStrProp(index, value);
  }
}

void TMiraVideo::SaveToStream(TStream& s) const {
  TMiraCustomImage::SaveToStream(s);
  StreamWriteStr(s, source_);
  StreamWriteBool(s, repeat_);
  StreamWriteBool(s, autoscrap_);
  StreamWriteBool(s, paused_);
  StreamWriteInt(s, volume_);
  StreamWriteInt(s, balance_);
  StreamWriteInt(s, delay_);
  StreamWriteInt(s, item_ ? item_->GetPosition() : 0);
  s.WriteBuffer(&play_state_, 1);
  StreamWriteStr(s, on_play_end_);
  StreamWriteStr(s, on_idle_);
  StreamWriteBool(s, rewind_on_load_);
  StreamWriteBool(s, overlay_);
}

void TMiraVideo::LoadFromStream(TStream& s, int32_t version) {
  TMiraCustomImage::LoadFromStream(s, version);
  const std::string source = StreamReadStr(s);
  repeat_ = StreamReadBool(s);
  autoscrap_ = StreamReadBool(s);
  const bool paused = StreamReadBool(s);
  volume_ = StreamReadInt(s);
  balance_ = std::clamp(StreamReadInt(s), -10000, 10000);
  const int32_t delay = StreamReadInt(s);
  const int32_t position = StreamReadInt(s);
  uint8_t state = kStopped;
  s.ReadBuffer(&state, 1);
  // Unknown state bytes load as stopped. Streams before 108 lack RewindOnLoad and before 112 lack
  // Overlay; those fields keep their values.
  if (state > kFadingOut) state = kStopped;
  on_play_end_ = StreamReadStr(s);
  on_idle_ = StreamReadStr(s);
  if (version > 107) rewind_on_load_ = StreamReadBool(s);
  if (version >= 112) overlay_ = StreamReadBool(s);

  SetSource(source);
  start_pos_ = rewind_on_load_ ? 0 : position;
  paused_ = paused;
  delay_ = 0;
  // A saved fade-out first reopens the item through kPlaying, because kFadingOut alone opens no
  // item and, with none, marks the control for deletion. The saved delay is restored before the
  // final SetPlayState, so that state's fade uses it.
  if (state == kFadingOut) SetPlayState(kPlaying);
  delay_ = delay;
  SetPlayState(state);
}

}  // namespace mira
