/*
 * Plays a film as a scene control by its own clock in milliseconds. SetSource loads the film and
 * places its components either in the owner scene, with this control as the film's owner and sized
 * to the film's screen, or in the private scene sub_, which presents into scene_surface_. Update
 * turns the clock into a frame, handles the end by announcing it once or looping from the loop
 * start, and sets the frame. In the private case it also runs sub_ and forwards its changed areas,
 * which Draw copies from scene_surface_. A record keeps the source, flags, events and frame;
 * loading replays SetSource and then seeks.
 */
#include "cinema/cinema.h"

#include <algorithm>

#include "cinema/film_ease.h"
#include "cinema/film_motion.h"
#include "cinema/particle_film.h"
#include "components/rime_collection.h"
#include "data/encodings.h"
#include "data/file_manager.h"
#include "data/stream.h"
#include "data/stream_check.h"
#include "scene/mira_base.h"
#include "scene/mira_base_list.h"

namespace mira {

TMiraCinema::TMiraCinema(TMiraBaseList* scene)
    : TMiraControl(scene), sub_(std::make_unique<TMiraBaseList>(1, 1, scene ? scene->BitCount() : 32)) {
  // Sizes scene_surface_ to match and sets the width and height properties; without a scene the
  // private one uses 32 bits per pixel.
  ResizeSubScene(1, 1);
}

TMiraCinema::~TMiraCinema() {
  // Repaints the area the control covered, unless the whole scene is being torn down.
  if (Owner() && !Owner()->Destroying()) Invalidate();
  film_.reset();  // its components go before the children and the private scene
}

void TMiraCinema::ResizeSubScene(int32_t width, int32_t height) {
  // Sizes are held to 1..kMaxScreen, so a width of 0 or below becomes 1.
  width = std::clamp(width, 1, TFilmManager::kMaxScreen);
  height = std::clamp(height, 1, TFilmManager::kMaxScreen);
  if (width != sub_->Width() || height != sub_->Height() || width != scene_surface_.Width() ||
      height != scene_surface_.Height()) {
    // The scene is detached from the surface while both change size and attached again after, so
    // it next presents into a surface of its new size.
    sub_->SetPresentationSurface(nullptr);
    sub_->SetSize(width, height);
    scene_surface_.SetSize(width, height, sub_->BitCount());
    sub_->SetPresentationSurface(&scene_surface_);
  }
  // The base setter is called directly, because this class's SetIntProp sends PR_WIDTH and
  // PR_HEIGHT back here and would recurse.
  TMiraControl::SetIntProp(PR_WIDTH, width);
  TMiraControl::SetIntProp(PR_HEIGHT, height);
}

void TMiraCinema::SyncSoundPause() {
  if (film_) film_->SetSoundPaused(paused_ || AniPaused());
}

void TMiraCinema::SetSource(const std::string& s) {
  // Repaints even when the source is unchanged; a repeated name then returns without reloading or
  // rewinding.
  Invalidate();
  if (s == source_) return;
  source_ = s;
  film_.reset();
  in_sub_ = false;
  // A missing file leaves no film but keeps source_, so setting that same name again does nothing.
  if (!s.empty() && RimeCollection().Files().Exists(s)) {
    film_ = std::make_unique<TFilmManager>();
    film_->SetVolumeFactor(volume_);
    film_->LoadFromFile(s);
    // Films with a wipe or incoming track, or a background, play in the private scene, while their
    // sounds still go to the owner scene.
    if (film_->NeedsOwnScene() || film_->Background() >= 0) {
      in_sub_ = true;
      film_->SetTargetScene(sub_.get());
      film_->SetSoundScene(Owner());
    } else {
      film_->SetTargetScene(Owner());
      film_->SetOwner(this);
      ResizeSubScene(film_->ScreenWidth(), film_->ScreenHeight());
    }
    film_->SetSoundPaused(paused_ || AniPaused());
    film_->Start();
    // Re-syncs scene_surface_ and the width and height properties with whatever size the private
    // scene has after Start.
    if (in_sub_) ResizeSubScene(sub_->Width(), sub_->Height());
  }
  sub_->Update(0);
  Invalidate();
  elapsed_ = 0;
  ended_ = false;
  // With two startup frames, the first Update forces SetFrame and the clock only advances from the
  // third Update after a load or seek.
  first_frames_ = 2;
}

void TMiraCinema::Seek(int32_t frame) {
  // The frame's start time is computed in double and held to the int32 range, so a huge frame
  // number cannot overflow.
  elapsed_ = int32_t(std::clamp<double>(double(frame) * TFilmManager::kFrameMs, INT32_MIN, INT32_MAX));
  ended_ = false;
  first_frames_ = 2;
}

int32_t TMiraCinema::GetIntProp(int32_t index) const {
  switch (index) {
    case PR_WIDTH: return sub_->Width();
    case PR_HEIGHT: return sub_->Height();
    case PR_COUNT: return film_ ? film_->Length() : 0;
    case PR_INDEX: return film_ ? film_->CurrentFrame() : 0;
    case PR_VOLUME: return volume_;
    default: return TMiraControl::GetIntProp(index);
  }
}

void TMiraCinema::SetIntProp(int32_t index, int32_t value) {
  switch (index) {
    case PR_WIDTH: return ResizeSubScene(value, sub_->Height());
    case PR_HEIGHT: return ResizeSubScene(sub_->Width(), value);
    case PR_INDEX: return Seek(value);
    case PR_VOLUME:
      // Negative volumes become 0; the value is kept without a film and handed to the next one
      // SetSource loads.
      volume_ = std::max(value, 0);
      if (film_) film_->SetVolumeFactor(volume_);
      return;
    case PR_COUNT: return;
    default: TMiraControl::SetIntProp(index, value);
  }
}

bool TMiraCinema::GetFlagProp(int32_t index) const {
  switch (index) {
    case PR_REPEAT: return repeat_;
    case PR_PAUSED: return paused_;
    case PR_AUTOSCRAP: return autoscrap_;
    case PR_REWINDONLOAD: return rewind_on_load_;
    // A film of length 10 at frame 9 is not playing, since its last frame is reached.
    case PR_PLAYING: return film_ && film_->CurrentFrame() < film_->Length() - 1 && !paused_ && !AniPaused();
    default: return TMiraControl::GetFlagProp(index);
  }
}

void TMiraCinema::SetFlagProp(int32_t index, bool value) {
  switch (index) {
    case PR_REPEAT:
      repeat_ = value;
      // Turning repeat on after the end lets the next Update wrap to the loop start instead of
      // holding the last frame.
      if (value) ended_ = false;
      return;
    case PR_PAUSED:
      if (value == paused_) return;
      paused_ = value;
      return SyncSoundPause();
    case PR_ANIPAUSED:
      TMiraControl::SetFlagProp(index, value);
      return SyncSoundPause();
    case PR_AUTOSCRAP: autoscrap_ = value; return;
    case PR_REWINDONLOAD: rewind_on_load_ = value; return;
    default: TMiraControl::SetFlagProp(index, value);
  }
}

std::string TMiraCinema::GetStrProp(int32_t index) const {
  switch (index) {
    case PR_SOURCE: return source_;
    case PR_ONPLAYEND: return on_play_end_;
    case PR_ONIDLE: return on_idle_;
    default: return TMiraControl::GetStrProp(index);
  }
}

void TMiraCinema::SetStrProp(int32_t index, const std::string& value) {
  switch (index) {
    case PR_SOURCE: return SetSource(value);
    case PR_ONPLAYEND: on_play_end_ = value; return;
    case PR_ONIDLE: on_idle_ = value; return;
    default: TMiraControl::SetStrProp(index, value);
  }
}

bool TMiraCinema::Update(int32_t frame_ms) {
  bool result = TMiraControl::Update(frame_ms);
  if (!film_) return result;
  film_->SetSoundEnabled(!AniPaused() && !paused_);
  // While paused, both the clock and the frame stay put.
  if (paused_) return result;
  // Negative frame times count as 0 and the sum is held at INT32_MAX.
  if (!ended_ && !AniPaused() && first_frames_ < 1)
    elapsed_ = int32_t(std::min<int64_t>(int64_t(elapsed_) + std::max(frame_ms, 0), INT32_MAX));
  int32_t frame = FilmRound(elapsed_ / TFilmManager::kFrameMs);
  const int32_t length = film_->Length();
  if (frame >= length) {
    if (!repeat_) {
      // The end is announced once, when the film reaches it.
      if (!ended_) {
        ended_ = true;
        // With autoscrap the end is reported through Update's result instead of the play-end
        // event.
        if (autoscrap_) result = true;
        else PostEvent(PR_ONPLAYEND);
      }
      // The frame stays at the last one, or 0 for an empty film.
      frame = std::max(length - 1, 0);
    } else {
      // Looping wraps into the film, shifts by the loop start and caps at the last frame, then
      // rewinds the clock there: with length 100 and loop start 20, frame 105 becomes 25 and 190
      // becomes 110, held to 99.
      frame = std::min(frame % std::max(length, 1) + film_->LoopStart(), std::max(length - 1, 0));
      elapsed_ = FilmRound(frame * TFilmManager::kFrameMs);
    }
  }
  // SetFrame runs only when the frame changes, except on the first Update after a load or seek.
  if (first_frames_ == 2 || frame != film_->CurrentFrame()) film_->SetFrame(frame);
  if (first_frames_ > 0) --first_frames_;
  if (in_sub_) {
    sub_->Update(frame_ms);
    ForwardDirtyRects();
  }
  return result;
}

// What changed in the private scene is repainted in the cinema's own screen.
void TMiraCinema::ForwardDirtyRects() {
  if (!GetVisible() || !GetBase()) return;
  const int32_t sx = GetScreenX(), sy = GetScreenY();
  // While a transition runs in the private scene, the whole cinema is repainted instead of its
  // dirty rectangles.
  if (sub_->TransitionRunning()) return InvalidateScreenRect(BoundsRect(sx, sy, Width(), Height()));
  // Each rectangle is moved by the screen position in 64 bits and clamped back to 32, so positions
  // near the limits do not wrap.
  for (const TRect& r : sub_->ActiveScreen()->DirtyRects.Rects())
    InvalidateScreenRect(Rect(Clamp32(int64_t(r.Left) + sx), Clamp32(int64_t(r.Top) + sy),
                              Clamp32(int64_t(r.Right) + sx), Clamp32(int64_t(r.Bottom) + sy)));
}

void TMiraCinema::Draw() {
  TCustomDIBX* target = GetSurface();
  if (film_ && in_sub_ && target) {
    const int32_t sx = GetScreenX(), sy = GetScreenY();
    // The part of the cinema this pass repaints: the private scene paints it, then it is copied.
    const TRect area = Intersect(target->GetClipRect(), BoundsRect(sx, sy, Width(), Height()));
    if (!area.Empty()) {
      // With the cinema at screen (100, 50) and an area of (110, 60)-(130, 80), local is (10,
      // 10)-(30, 30).
      const TRect local = Rect(area.Left - sx, area.Top - sy, area.Right - sx, area.Bottom - sy);
      sub_->ActiveScreen()->AddDirtyRect(local);
      sub_->Draw();
      target->Draw(area.Left, area.Top, &scene_surface_, local, false, false, false);
    }
  }
  // The private scene's dirty rectangles are cleared on every pass, also when nothing was copied,
  // so they do not build up.
  sub_->ClearDirtyRects();
  TMiraControl::Draw();
}

TMiraControl* TMiraCinema::HitTest(TPoint p, uint32_t mask) {
  if (!GetVisible() || !Contains(GetBoundsRect(), p.X, p.Y)) return nullptr;
  // The cinema itself is a target only when IgnoreMouse() is at most 7 and that bit is set in
  // mask: IgnoreMouse 2 hits with mask 4 but not with mask 3.
  TMiraControl* result = IgnoreMouse() <= 7 && (mask >> IgnoreMouse() & 1) ? this : nullptr;
  // The film's own components are pictures, never targets.
  for (auto it = Children().rbegin(); it != Children().rend(); ++it) {
    if (IsSystemName((*it)->Name())) continue;
    if (TMiraControl* hit = (*it)->HitTest(p, mask)) return hit;
  }
  return result;
}

void TMiraCinema::RecreateSurfaces() {
  if (film_ && !paused_) film_->SetFrame(film_->CurrentFrame());
}

void TMiraCinema::SaveToStream(TStream& s) const {
  // Field order must match LoadFromStream; the volume is not stored, and without a film the frame
  // is saved as 0.
  TMiraControl::SaveToStream(s);
  StreamWriteStr(s, source_);
  StreamWriteBool(s, repeat_);
  StreamWriteBool(s, paused_);
  StreamWriteBool(s, autoscrap_);
  StreamWriteStr(s, on_play_end_);
  StreamWriteStr(s, on_idle_);
  StreamWriteInt(s, film_ ? film_->CurrentFrame() : 0);
  StreamWriteBool(s, rewind_on_load_);
}

void TMiraCinema::LoadFromStream(TStream& s, int32_t version) {
  TMiraControl::LoadFromStream(s, version);
  const std::string source = CheckedReadStr(s);
  repeat_ = CheckedReadByte(s) != 0;
  paused_ = CheckedReadByte(s) != 0;
  autoscrap_ = CheckedReadByte(s) != 0;
  on_play_end_ = CheckedReadStr(s);
  // Records up to version 103 lack the idle event, and up to 116 the frame and rewind flag; those
  // fields keep their current values.
  if (version > 103) on_idle_ = CheckedReadStr(s);
  int32_t frame = 0;
  if (version > 116) {
    frame = CheckedReadInt(s);
    rewind_on_load_ = CheckedReadByte(s) != 0;
  }
  // Clearing source_ makes SetSource reload even when the name is unchanged, and the flags read
  // above are already in place when the film starts.
  source_.clear();
  SetSource(source);
  // Frame 0 needs no seek, since SetSource already set the clock to 0.
  if (frame > 0 && !rewind_on_load_) Seek(frame);
}

void RegisterFilmComponents() {
  TMiraBaseList::RegisterKind(LT_CINEMA, [](TMiraBaseList& s) -> TMiraObject* { return s.New<TMiraCinema>(); });
  TMiraControl::SetMotionLoader(&LoadFilmMotion);
  SetParticleFilmLoader(&LoadParticleMotionFilm);
}

}  // namespace mira
