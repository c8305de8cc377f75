/*
 * Drives one media item from the sound's settings. SetSource records a file and drops any open
 * item. SetPlayState opens the item on play or fade-in, then either plays it at the mapped volume
 * or hands it to a fade-in mixer; a fade-out keeps the item until its fade ends, and a stop
 * releases it and has the owning list delete the component. Update, called each frame, detects the
 * item's end or a failed open, rewinds a repeating sound and steps the current fade; its true
 * result comes from an auto-scrapped end or a finished fade-out. SaveToStream and LoadFromStream
 * use one field order, and loading rebuilds the play state through SetPlayState.
 */
#include "components/sound.h"

#include <algorithm>

#include "common/cp932.h"
#include "components/mixer_fade.h"
#include "data/encodings.h"
#include "data/stream.h"
#include "media/media_item.h"
#include "media/media_managers.h"
#include "scene/mira_base_list.h"

namespace mira {

TMiraSound::~TMiraSound() {
  // Silences the item before the fade and the item are released; -10000 is the lowest value
  // MappedVolume gives.
  if (item_) item_->SetVol(-10000);
  fade_.reset();
  ReleaseItem();
}

int32_t TMiraSound::MappedVolume(int32_t volume, bool midi) {
  // A MIDI item gets ten units per Volume step, from -10000 at 0 to 0 at 1000, e.g. 500 gives
  // -5000; the 64-bit product keeps extreme settings from overflowing.
  if (midi) return int32_t(std::clamp<int64_t>(int64_t(volume) * 10 - 10000, -10000, 0));
  // Other items get five units per step, e.g. 500 gives -2500; anything at or below -5000 drops to
  // -10000, so Volume 0 is silent on both scales.
  const int64_t v = int64_t(volume) * 5 - 5000;
  if (v <= -5000) return -10000;
  return v > 0 ? 0 : int32_t(v);
}

// Without an item the non-MIDI scale is used.
int32_t TMiraSound::Mapped() const { return MappedVolume(volume_, item_ && item_->IsMidi()); }

void TMiraSound::ReleaseItem() {
  if (!item_) return;
  // The fade was built on the item, so it goes before the item is handed back.
  fade_.reset();
  DeleteMediaItem(item_);
  item_ = nullptr;
}

bool TMiraSound::OpenItem() {
  if (!HasMediaEngine(source_)) return false;
  item_ = AddMediaItem(source_);
  // failed_ is set only when an engine exists but no item could be made; with no engine it keeps
  // its value.
  failed_ = !item_;
  return item_ != nullptr;
}

void TMiraSound::SetSource(const std::string& source) {
  // The same source keeps the item and all state; a new one resets every play field, so the next
  // SetPlayState opens the new file.
  if (source == source_) return;
  ReleaseItem();
  source_ = source;
  play_state_ = kStopped;
  paused_ = false;
  start_pos_ = 0;
  ended_ = false;
  failed_ = false;
}

void TMiraSound::StartFadeIn() {
  // The fade-in runs toward the mapped volume over delay_; callers must have an open item.
  fade_ = std::make_unique<TMiraMixerFadein>(*item_, Mapped(), delay_);
  fading_out_ = false;
}

void TMiraSound::SetPlayState(uint8_t state) {
  // Any running fade is dropped and the end flag cleared before the new state is applied.
  fade_.reset();
  ended_ = false;
  play_state_ = state;
  // A fade-in with no delay is a plain play, e.g. state 1 with delay 0 is stored as 0.
  if (state == kFadingIn && delay_ <= 0) play_state_ = kPlaying;
  switch (play_state_) {
    case kPlaying:
    case kFadingIn:
      // An already open item is left as it is; when opening fails the state stays recorded and
      // Update later treats the failure as an end.
      if (item_ || !OpenItem()) return;
      item_->SetPan(balance_);
      if (start_pos_ > 0) item_->SetPosition(start_pos_);
      item_->SetAutoRepeat(repeat_);
      if (play_state_ == kPlaying) {
        item_->SetVol(Mapped());
        if (paused_) item_->Pause();
        else item_->Play();
        // The start position is applied again once the item has been started or paused.
        if (start_pos_ > 0) item_->SetPosition(start_pos_);
      } else if (!paused_) {
        // A paused fade-in opens without volume or fade; ApplyPause starts the fade when the pause
        // is lifted.
        StartFadeIn();
      }
      return;
    case kStopped:
    case kFadingOut:
      if (item_ && play_state_ == kFadingOut) {
        // The item stays open during the fade-out, and fading_out_ makes Update report true once
        // the fade finishes.
        fade_ = std::make_unique<TMiraMixerFadeout>(*item_, delay_);
        fading_out_ = true;
        start_pos_ = 0;
        // The name is free at once for a new sound; this one goes when its fade ends.
        SetName(std::string(1, kSystemNameMark) + "SCRAP_" + Name());
        return;
      }
      // Stopping a sound that never opened leaves it (2) or removes it (3).
      if (!item_ && play_state_ == kStopped) return;
      // A fade-out of an unopened sound also lands here: the component is marked for deletion by
      // its owning list.
      ReleaseItem();
      start_pos_ = 0;
      if (Owner()) Owner()->MarkForDeletion(this);
      return;
    default: return;
  }
}

void TMiraSound::Replay() {
  start_pos_ = 0;
  paused_ = false;
  ended_ = false;
  // SetPlayState opens the item if needed; the fade it may start is then replaced so that an
  // already open item is rewound too.
  SetPlayState(kFadingIn);
  if (!item_) return;
  fade_.reset();
  // With no delay the item plays at once at the mapped volume; otherwise it is paused, silenced
  // and rewound so the fade-in starts from silence.
  if (delay_ <= 0) {
    item_->SetVol(Mapped());
    item_->SetPosition(0);
    if (!item_->IsPlaying()) item_->Play();
  } else {
    item_->Pause();
    item_->SetVol(-10000);
    item_->SetPosition(0);
    StartFadeIn();
  }
}

void TMiraSound::ApplyPause() {
  if (!item_) return;
  // Either pause flag silences and pauses the item; once both are clear a fade-in restarts its
  // fade and any other state resumes at the mapped volume.
  if (paused_ || ani_paused_) {
    item_->Pause();
    item_->SetVol(-10000);
  } else if (play_state_ == kFadingIn) {
    StartFadeIn();
  } else {
    item_->SetVol(Mapped());
    item_->Play();
  }
}

int32_t TMiraSound::Length() const {
  if (item_) return item_->GetLen();
  // With no source or engine the length is 0.
  if (source_.empty() || !HasMediaEngine(source_)) return 0;
  // A temporary item answers, and goes at once.
  TDMediaItem* probe = AddMediaItem(source_);
  if (!probe) return 0;
  const int32_t len = probe->GetLen();
  DeleteMediaItem(probe);
  return len;
}

int32_t TMiraSound::GetIntProp(int32_t index) const {
  switch (index) {
    case PR_VOLUME: return volume_;
    case PR_BALANCE: return balance_;
    case PR_DELAY: return delay_;
    // The position comes from the open item, 0 without one; the count is the item's length.
    case PR_INDEX: return item_ ? item_->GetPosition() : 0;
    case PR_COUNT: return Length();
    default: return TMiraComponent::GetIntProp(index);
  }
}

void TMiraSound::SetIntProp(int32_t index, int32_t value) {
  switch (index) {
    case PR_VOLUME:
      // Volume is stored unclamped; MappedVolume clamps it on the way to the item.
      if (value == volume_) return;
      volume_ = value;
      if (item_) item_->SetVol(Mapped());
      return;
    case PR_BALANCE:
      // Balance is kept within -10000..10000, e.g. 12000 is stored as 10000.
      value = std::clamp(value, -10000, 10000);
      if (value == balance_) return;
      balance_ = value;
      if (item_) item_->SetPan(balance_);
      return;
    case PR_DELAY: delay_ = value; return;
    case PR_INDEX:
      // The position is kept for an item opened later; with an item open it seeks, clears the end
      // and resumes unless paused.
      start_pos_ = value;
      if (!item_) return;
      item_->SetPosition(value);
      ended_ = false;
      if (!paused_ && !item_->IsPlaying()) item_->Play();
      return;
    default: TMiraComponent::SetIntProp(index, value);
  }
}

bool TMiraSound::GetFlagProp(int32_t index) const {
  switch (index) {
    case PR_REPEAT: return repeat_;
    case PR_PAUSED: return paused_;
    case PR_AUTOSCRAP: return autoscrap_;
    case PR_REWINDONLOAD: return rewind_on_load_;
    case PR_ANIPAUSED: return false;
    case PR_PLAYING: return item_ && item_->IsPlaying();
    default: return TMiraComponent::GetFlagProp(index);
  }
}

void TMiraSound::SetFlagProp(int32_t index, bool value) {
  switch (index) {
    case PR_REPEAT:
      repeat_ = value;
      if (!item_) return;
      item_->SetAutoRepeat(repeat_);
      // A sound that has finished starts again from the beginning once it is set to repeat.
      if (repeat_ && !paused_ && (ended_ || int64_t(item_->GetPosition()) >= int64_t(item_->GetLen()) - 1)) {
        item_->SetPosition(0);
        ended_ = false;
        if (!item_->IsPlaying()) item_->Play();
      }
      return;
    case PR_PAUSED:
      // Unchanged values skip ApplyPause, so the item is not paused or restarted again.
      if (value == paused_) return;
      paused_ = value;
      ApplyPause();
      return;
    case PR_ANIPAUSED:
      if (value == ani_paused_) return;
      ani_paused_ = value;
      ApplyPause();
      return;
    case PR_AUTOSCRAP: autoscrap_ = value; return;
    case PR_REWINDONLOAD: rewind_on_load_ = value; return;
    default: TMiraComponent::SetFlagProp(index, value);
  }
}

std::string TMiraSound::GetStrProp(int32_t index) const {
  switch (index) {
    case PR_SOURCE: return source_;
    case PR_ONPLAYEND: return on_play_end_;
    default: return TMiraComponent::GetStrProp(index);
  }
}

void TMiraSound::SetStrProp(int32_t index, const std::string& value) {
  switch (index) {
    case PR_SOURCE: SetSource(value); return;
    case PR_ONPLAYEND: on_play_end_ = value; return;
    default: TMiraComponent::SetStrProp(index, value);
  }
}

bool TMiraSound::Update(int32_t) {
  bool result = false;
  // An item at its end, or a sound that could not be opened, which counts as finished at once
  // (unless it repeats: a missing loop stays silent).
  const bool failed_end = failed_ && !ended_ && !repeat_ && play_state_ != kStopped;
  if ((item_ && item_->IsEnd()) || failed_end) {
    // ended_ keeps a failed sound from ending again on later updates.
    ended_ = true;
    if (repeat_ && item_) {
      item_->SetPosition(0);
    } else if (autoscrap_) {
      result = true;
    } else {
      PostEvent(PR_ONPLAYEND);
    }
  }
  // Step returns true when the fade has finished; only a finished fade-out makes the result true.
  if (fade_ && fade_->Step()) {
    fade_.reset();
    if (fading_out_) result = true;
  }
  return result;
}

void TMiraSound::SaveToStream(TStream& s) const {
  // LoadFromStream reads these fields in this order; the position is the item's live one, 0
  // without an item, and the state is one raw byte.
  TMiraComponent::SaveToStream(s);
  StreamWriteStr(s, source_);
  StreamWriteBool(s, repeat_);
  StreamWriteBool(s, autoscrap_);
  StreamWriteBool(s, paused_);
  StreamWriteBool(s, ani_paused_);
  StreamWriteBool(s, ended_);
  StreamWriteInt(s, volume_);
  StreamWriteInt(s, balance_);
  StreamWriteInt(s, delay_);
  StreamWriteInt(s, item_ ? item_->GetPosition() : 0);
  s.WriteBuffer(&play_state_, 1);
  StreamWriteStr(s, on_play_end_);
  StreamWriteBool(s, rewind_on_load_);
}

void TMiraSound::LoadFromStream(TStream& s, int32_t version) {
  TMiraComponent::LoadFromStream(s, version);
  const std::string source = StreamReadStr(s);
  repeat_ = StreamReadBool(s);
  autoscrap_ = StreamReadBool(s);
  const bool paused = StreamReadBool(s), ani_paused = StreamReadBool(s), ended = StreamReadBool(s);
  volume_ = StreamReadInt(s);
  balance_ = std::clamp(StreamReadInt(s), -10000, 10000);
  const int32_t delay = StreamReadInt(s);
  // delay_ is held at 0 while the state is rebuilt, so a restored play or fade-in starts without a
  // fade; the saved delay comes back afterward.
  delay_ = 0;
  const int32_t position = StreamReadInt(s);
  uint8_t state = 0;
  s.ReadBuffer(&state, 1);
  // An out-of-range state byte is read as stopped.
  if (state > kFadingOut) state = kStopped;
  on_play_end_ = StreamReadStr(s);
  // Streams of version 107 and below carry no rewind flag, so the current value stays.
  if (version > 107) rewind_on_load_ = StreamReadBool(s);

  // SetSource resets the state fields, so the saved position, pause and end flags are applied
  // after it.
  SetSource(source);
  start_pos_ = rewind_on_load_ ? 0 : position;
  paused_ = paused;
  ani_paused_ = ani_paused;
  ended_ = ended;
  // A saved fade-out is first opened as playing; the following SetPlayState then starts the
  // fade-out with the saved delay.
  if (state == kFadingOut) SetPlayState(kPlaying);
  delay_ = delay;
  // An ended sound gets its state back without opening the item.
  if (ended_) play_state_ = state;
  else SetPlayState(state);
  // Applied last, so a restored paused sound is paused and silenced over the play just started.
  if (paused_ || ani_paused_) ApplyPause();
}

}  // namespace mira
