/*
 * Drives frame-set playback: SetIndex borrows a cached frame, adds that frame's delay to
 * remaining_ and resizes, and Update counts the time down and then steps, loops, scraps or posts
 * the play-end event. TMiraImages keeps one image list per state, fills list 0 from its source
 * file, and hands playback to a film when the source is one. The record stores the playback fields
 * and the last-frame wait; loading fills the frames again from the source and shows the saved
 * index without touching its time.
 */
#include "components/custom_images.h"

#include <algorithm>
#include <string_view>

#include "common/cp932.h"
#include "components/component_context.h"
#include "data/encodings.h"
#include "data/stream.h"
#include "expr/mira_parser.h"
#include "scene/mira_base_list.h"

namespace mira {

namespace {

// True when the file name ends in ext (".rim"), in any letter case.
bool HasExtension(std::string_view file, std::string_view ext) {
  // Only the tail is lowered, so ".RIM" matches; ext itself must therefore be lower case.
  return file.size() >= ext.size() && LowerCase(file.substr(file.size() - ext.size())) == ext;
}

}  // namespace

TMiraCustomImages::TMiraCustomImages(TMiraBaseList* scene) : TMiraCustomImage(scene) {}

TMiraCustomImages::~TMiraCustomImages() = default;

void TMiraCustomImages::SetLastFrameWait(std::unique_ptr<TMiraParser> expr) { last_frame_wait_ = std::move(expr); }

// With no wait expression the wait is 0, and EvaluateInt also gives 0 before system functions
// exist.
int32_t TMiraCustomImages::LastFrameWaitValue() { return last_frame_wait_ ? EvaluateInt(*last_frame_wait_) : 0; }

// Delays and waits come from files and scripts: the time left saturates instead of wrapping.
void TMiraCustomImages::AddRemaining(int64_t ms) {
  // Example: remaining_ at INT32_MAX plus 100 stays INT32_MAX instead of turning negative.
  remaining_ = int32_t(std::clamp<int64_t>(int64_t(remaining_) + ms, INT32_MIN, INT32_MAX));
}

void TMiraCustomImages::LoadFrames(TMiraImageList& list, const std::string& file) {
  list.Clear();
  // Any other extension leaves the list empty.
  if (HasExtension(file, ".rim")) list.Load(file, false, false);
}

void TMiraCustomImages::DropFrame() { ShowShared(nullptr, nullptr); }

void TMiraCustomImages::ReleaseFrame() {
  // A rotated control repaints its rotated bounds while it still has the frame's size; this is
  // skipped while the scene is being destroyed.
  if (Angle() != 0 && Owner() && !Owner()->Destroying()) Invalidate();
  DropFrame();
}

void TMiraCustomImages::ShowIndexFrame() {
  // An index outside the list drops the borrowed frame, so the own surface shows again.
  if (!ValidIndex()) return DropFrame();
  TMiraImageData& d = GetImageList()->Data(index_);
  // The brightness is set on the cache item before its surface and mask are borrowed.
  d.SetBrightness(brightness_);
  ShowShared(d.Surface(), d.Mask());
}

void TMiraCustomImages::SetIndex(int32_t i) {
  if (GetMotion()) return;  // a film chooses the frame itself
  if (i == index_) return;
  const bool was_valid = ValidIndex();
  // A shown frame is repainted before the switch; starting from no frame, leftover time is
  // discarded so that the new delay starts fresh.
  if (was_valid) Invalidate();
  else remaining_ = 0;
  index_ = i;
  ShowIndexFrame();
  if (ValidIndex()) {
    const int32_t count = FrameCount();
    AddRemaining(GetImageList()->Delay(i));
    // The wait is added only when a set of two or more frames reaches its last frame; for example,
    // with 3 frames, index 2 gets its delay plus the wait.
    if (i == count - 1 && count > 1) AddRemaining(LastFrameWaitValue());
  }
  RecomputeSize();
  // Coming from no frame, the repaint happens after resizing, at the new frame's size.
  if (!was_valid) Invalidate();
}

int32_t TMiraCustomImages::GetIntProp(int32_t index) const {
  switch (index) {
    case PR_INDEX: return index_;
    case PR_COUNT: return const_cast<TMiraCustomImages*>(this)->FrameCount();
    case PR_BRIGHTNESS: return brightness_;
    default: return TMiraCustomImage::GetIntProp(index);
  }
}

void TMiraCustomImages::SetIntProp(int32_t index, int32_t value) {
  switch (index) {
    case PR_INDEX: SetIndex(value); break;
    case PR_BRIGHTNESS:
      if (value == brightness_) break;
      brightness_ = value;
      // Borrows the current frame again so that the cache item applies the new brightness.
      ShowIndexFrame();
      Invalidate();
      break;
    case PR_COUNT: break;  // read only
    default: TMiraCustomImage::SetIntProp(index, value);
  }
}

bool TMiraCustomImages::Playing() const {
  auto* self = const_cast<TMiraCustomImages*>(this);
  if (const TMiraMotion* m = GetMotion()) return m->Playing() && !paused_ && !AniPaused();
  // A non-repeating set resting on its last frame with no time left counts as stopped.
  if (!Repeats() && index_ == self->FrameCount() - 1 && remaining_ < 1) return false;
  return !paused_ && !AniPaused();
}

bool TMiraCustomImages::GetFlagProp(int32_t index) const {
  switch (index) {
    case PR_PAUSED: return paused_;
    case PR_PLAYING: return Playing();
    default: return TMiraCustomImage::GetFlagProp(index);
  }
}

void TMiraCustomImages::SetFlagProp(int32_t index, bool value) {
  // PR_PLAYING is computed, so writes to it are ignored.
  if (index == PR_PAUSED) paused_ = value;
  else if (index != PR_PLAYING) TMiraCustomImage::SetFlagProp(index, value);
}

bool TMiraCustomImages::Update(int32_t frame_ms) {
  if (TMiraCustomImage::Update(frame_ms)) return true;
  // Frame stepping stops while a film moves the control, when there is no frame, or when the
  // control is hidden or paused.
  if (GetMotion() || !ValidIndex() || !GetVisible() || paused_ || AniPaused()) return false;
  const int32_t count = FrameCount();
  // A set that stopped on its last frame earlier has told its end already.
  const bool ended_before = !Repeats() && index_ == count - 1 && remaining_ < 1;
  // The time is counted down only while it is positive; a frame entered with no time left advances
  // within the same update.
  if (remaining_ > 0) AddRemaining(-int64_t(frame_ms));
  // Loops so that one update can pass several frames: with 50 ms delays, 30 ms left and a 100 ms
  // update, remaining_ goes to -70, then -20 at the next frame, then 30 at the one after.
  while (remaining_ < 1) {
    if (index_ < count - 1) {
      // Two frames restart their time at every change, so lateness does not pile up.
      if (count <= 2) remaining_ = 0;
      SetIndex(index_ + 1);
    } else if (Repeats()) {
      remaining_ = 0;
      if (count == 1) {  // SetIndex(0) would change nothing: start the frame's time again
        remaining_ = GetImageList()->Delay(0);
        break;
      }
      SetIndex(0);
    } else if (AutoScraps()) {
      // True is passed back like the base update's scrap result.
      return true;
    } else {
      // Posted once: ended_before was taken before this update counted down.
      if (!ended_before) PostEvent(PR_ONPLAYEND);
      break;
    }
  }
  return false;
}

void TMiraCustomImages::RecreateSurfaces() {
  TMiraCustomImage::RecreateSurfaces();
  // The cache refilled its frames in place; a brightened copy must be made again.
  if (ValidIndex()) {
    TMiraImageData& d = GetImageList()->Data(index_);
    const int32_t b = d.Brightness();
    // Passing through 0 makes the second call a change even when the brightness is the same.
    d.SetBrightness(0);
    d.SetBrightness(b);
  }
  ShowIndexFrame();
  Invalidate();
}

void TMiraCustomImages::SaveToStream(TStream& s) const {
  TMiraCustomImage::SaveToStream(s);
  StreamWriteInt(s, remaining_);
  StreamWriteInt(s, index_);
  StreamWriteInt(s, brightness_);
  StreamWriteBool(s, paused_);
  // When no wait is set, an empty parser is written, so the record always holds an expression.
  if (last_frame_wait_) {
    last_frame_wait_->SaveToStream(s);
  } else {
    TMiraParser().SaveToStream(s);
  }
}

// The frame itself is shown once the class's own fields have named the picture.
void TMiraCustomImages::LoadFromStream(TStream& s, int32_t version) {
  TMiraCustomImage::LoadFromStream(s, version);
  remaining_ = StreamReadInt(s);
  index_ = StreamReadInt(s);
  brightness_ = StreamReadInt(s);
  paused_ = StreamReadBool(s);
  auto expr = std::make_unique<TMiraParser>();
  expr->LoadFromStream(s);
  // An empty expression reads back as no wait, matching what SaveToStream writes.
  if (expr->Count() > 0) last_frame_wait_ = std::move(expr);
  else last_frame_wait_.reset();
}

// ---- TMiraImages ---------------------------------------------------------------------------

TMiraImages::TMiraImages(TMiraBaseList* scene) : TMiraCustomImages(scene) {
  // List 0 always exists; SetSource and LoadFromStream use it directly.
  image_lists_.push_back(std::make_unique<TMiraImageList>(this));
}

TMiraImageList* TMiraImages::GetImageList() {
  const int32_t state = GetState();
  // A state outside the lists gives no list, so FrameCount is 0 and ValidIndex is false.
  if (state < 0 || size_t(state) >= image_lists_.size()) return nullptr;
  return image_lists_[size_t(state)].get();
}

void TMiraImages::SetSource(const std::string& s) {
  if (s == source_) return;
  source_ = s;
  // Buttons keep their index across a change of source; image sets drop to no frame, so the later
  // SetIndex(0) is a real change.
  if (!IsButton()) {
    SetIndex(-1);
    DropFrame();
  }
  image_lists_[0]->Clear();
  DetachMotion();
  LoadFrames(*image_lists_[0], s);
  if (IsMotionFile(s)) {
    LoadMotion(s);
    if (TMiraMotion* m = GetMotion()) m->Update(*this, 0);  // placed at the film's first frame at once
  }
  // A new image set starts at frame 0, which adds that frame's delay.
  if (!IsButton() && FrameCount() > 0) SetIndex(0);
}

bool TMiraImages::GetFlagProp(int32_t index) const {
  switch (index) {
    case PR_REPEAT: return repeat_;
    case PR_AUTOSCRAP: return autoscrap_;
    default: return TMiraCustomImages::GetFlagProp(index);
  }
}

void TMiraImages::SetFlagProp(int32_t index, bool value) {
  switch (index) {
    case PR_REPEAT:
      repeat_ = value;
      // Turning repeat on restarts a stopped film or starts a set that shows no frame; turning it
      // off changes only the flag.
      if (!value) break;
      if (TMiraMotion* m = GetMotion()) {
        if (!m->Playing()) m->Restart();
      } else if (!ValidIndex()) {
        SetIndex(0);
      }
      break;
    case PR_AUTOSCRAP: autoscrap_ = value; break;
    default: TMiraCustomImages::SetFlagProp(index, value);
  }
}

std::string TMiraImages::GetStrProp(int32_t index) const {
  switch (index) {
    case PR_SOURCE: return source_;
    case PR_ONPLAYEND: return on_play_end_;
    case PR_ONIDLE: return on_idle_;
    default: return TMiraCustomImages::GetStrProp(index);
  }
}

void TMiraImages::SetStrProp(int32_t index, const std::string& value) {
  switch (index) {
    case PR_SOURCE: SetSource(value); break;
    case PR_ONPLAYEND: on_play_end_ = value; break;
    case PR_ONIDLE: on_idle_ = value; break;
    default: TMiraCustomImages::SetStrProp(index, value);
  }
}

void TMiraImages::SaveToStream(TStream& s) const {
  TMiraCustomImages::SaveToStream(s);
  StreamWriteBool(s, repeat_);
  StreamWriteBool(s, autoscrap_);
  StreamWriteStr(s, source_);
  StreamWriteStr(s, on_play_end_);
  StreamWriteStr(s, on_idle_);
}

void TMiraImages::LoadFromStream(TStream& s, int32_t version) {
  TMiraCustomImages::LoadFromStream(s, version);
  repeat_ = StreamReadBool(s);
  autoscrap_ = StreamReadBool(s);
  source_ = StreamReadStr(s);
  on_play_end_ = StreamReadStr(s);
  // on_idle_ is present only in records after version 103.
  if (version > 103) on_idle_ = StreamReadStr(s);
  // The frames and the film come from the source again, then ShowIndexFrame shows the saved index
  // without resetting its time.
  LoadFrames(*image_lists_[0], source_);
  if (IsMotionFile(source_)) LoadMotion(source_);
  ShowIndexFrame();
}

}  // namespace mira
