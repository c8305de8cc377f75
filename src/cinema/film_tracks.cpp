// What SetFrame does with each track: the values of a frame worked out along the track's
// easings, and the component (or, in motion mode, the control) that shows them; transition
// tracks flip the film scene's screens, sound tracks keep their sounds in step with the film.
#include <cmath>
#include <set>

#include "cinema/film_ease.h"
#include "cinema/film_manager.h"
#include "cinema/film_path.h"
#include "components/image_list.h"
#include "components/particle.h"
#include "components/rime_collection.h"
#include "components/sound.h"
#include "platform/console.h"
#include "scene/mira_base.h"
#include "scene/mira_base_list.h"
#include "wipes/wipe.h"

namespace mira {

namespace {

// The values one frame gives a track.
struct TFrameValues {
  // Defaults are what a kind that skips a field keeps: zoom 256 is 1x, angle 0, alpha 255 opaque,
  // and a zeroed clip.
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t zoom_x = 256, zoom_y = 256, angle = 0, alpha = 255;
  int32_t clip_x = 0, clip_y = 0, clip_w = 0, clip_h = 0;
  // -1 means no frame was picked; only image and tile tracks set it, through PickFrame.
  int32_t frame = -1;
};

// Image-block kinds take zoom; rect kinds are placed by a whole rectangle, the others by position,
// hotspot and angle.
bool HasImageBlock(uint8_t kind) { return kind == FT_IMAGE || kind == FT_LABEL || kind == FT_TILE; }
bool IsRect(uint8_t kind) { return kind == FT_BOX || kind == FT_PARTICLE || kind == FT_FIRE; }

// Adds in 64 bits and clamps to the int32 range, so sums of record values never wrap.
int32_t Sum32(int64_t a, int64_t b) { return int32_t(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX)); }

// 0 stands for opaque; below 0 the value turns additive; 0..511 in any case.
int32_t EaseAlpha(const TFilmTrackRecord& r, int32_t n, int32_t t) {
  // Both ends 0 keeps the track opaque without easing; a single 0 end still reads as 255.
  if (r.alpha_start == 0 && r.alpha_end == 0) return 255;
  const int32_t from = r.alpha_start == 0 ? 255 : r.alpha_start, to = r.alpha_end == 0 ? 255 : r.alpha_end;
  int64_t a = FilmEase(0, from, to, n, t);
  // A negative eased value maps above 256, e.g. -10 becomes 266, the additive range; the clamp
  // then keeps 0..511.
  if (a < 0) a = 256 - a;
  return int32_t(std::clamp<int64_t>(a, 0, 511));
}

// Degrees to 256 units a turn.
int32_t EaseAngle(const TFilmTrackRecord& r, int32_t n, int32_t t) {
  if (r.angle_start == 0 && r.angle_end == 0) return 0;
  // The angle is eased in degrees and then scaled: 90 degrees becomes 64 units and 180 becomes
  // 128.
  const int64_t q = FilmRound(FilmEaseReal(r.ease_angle, r.angle_start, r.angle_end, n, t) * 256.0 / 360.0);
  return q >= 0 ? int32_t(q % 256) : int32_t(255 - (-q) % 256);
}

// Zoom factor to 256ths: 1.0 gives 256 and 1.5 gives 384.
int32_t Zoom256(double z) { return FilmRound(z * 256.0); }

void EaseClip(const TFilmTrackRecord& r, int32_t n, int32_t t, TFrameValues& v) {
  const TFilmClip& c = r.clip;
  v.clip_x = FilmEase(c.ease_x, c.start_pos.x, c.end_pos.x, n, t);
  v.clip_y = FilmEase(c.ease_y, c.start_pos.y, c.end_pos.y, n, t);
  v.clip_w = FilmEase(c.ease_x, c.start_size.x, c.end_size.x, n, t);
  v.clip_h = FilmEase(c.ease_y, c.start_size.y, c.end_size.y, n, t);
  // A clip that eases to a zero or negative width or height is zeroed as a whole rather than left
  // half set.
  if (v.clip_w < 1 || v.clip_h < 1) v.clip_x = v.clip_y = v.clip_w = v.clip_h = 0;
}

// A colour moved channel by channel.
int32_t EaseColor(int32_t from, int32_t to, int32_t n, int32_t t) {
  // Equal ends skip the per-channel work and keep the whole value, bits above the low 24 included.
  if (from == to) return from;
  int32_t out = 0;
  // Eases the three low bytes one at a time and clamps each to 0..255, so one channel never
  // carries into the next; the top byte is dropped.
  for (int shift = 0; shift < 24; shift += 8)
    out |= std::clamp(FilmEase(0, (from >> shift) & 255, (to >> shift) & 255, n, t), 0, 255) << shift;
  return out;
}

int32_t PickFrame(const TFilmTrack& tr, int32_t t) {
  // With no frame list the track shows no picked frame (-1).
  if (tr.frame_ends.empty()) return -1;
  // A positive cycle wraps the time so the frames repeat.
  if (tr.rec.cycle > 0) t %= tr.rec.cycle;
  // frame_ends must be ascending end times; upper_bound finds the first frame still running, e.g.
  // ends {10,20,30} with t 15 give frame 1, and a t past the last end holds the last frame, 2.
  auto it = std::upper_bound(tr.frame_ends.begin(), tr.frame_ends.end(), t);
  return it == tr.frame_ends.end() ? int32_t(tr.frame_ends.size()) - 1 : int32_t(it - tr.frame_ends.begin());
}

TFrameValues Evaluate(const TFilmTrack& tr, int32_t frame) {
  const TFilmTrackRecord& r = tr.rec;
  // n is the easing length and t the frame counted from the track's effective start.
  const int32_t n = tr.EaseLength(), t = frame - tr.eff_start;
  TFrameValues v;
  EaseClip(r, n, t, v);
  if (IsRect(r.kind)) {
    v.x = FilmEase(r.ease_x, r.pos_start.x, r.pos_end.x, n, t);
    v.y = FilmEase(r.ease_y, r.pos_start.y, r.pos_end.y, n, t);
    // Rect kinds ease the far corner rather than the size and take the width back as right - x +
    // 1: position 10 with size 20 gives right 29 and width 20.
    const int32_t right = FilmEase(r.ease_x, Sum32(r.pos_start.x, r.size_start.x - 1), Sum32(r.pos_end.x, r.size_end.x - 1), n, t);
    const int32_t bottom = FilmEase(r.ease_y, Sum32(r.pos_start.y, r.size_start.y - 1), Sum32(r.pos_end.y, r.size_end.y - 1), n, t);
    v.width = Sum32(int64_t(right) - v.x, 1);
    v.height = Sum32(int64_t(bottom) - v.y, 1);
    // Fire tracks keep the default alpha 255 here; the callers also skip alpha for them.
    if (r.kind != FT_FIRE) v.alpha = EaseAlpha(r, n, t);
  } else {
    v.x = FilmEase(r.ease_x, r.pos_start.x, r.pos_end.x, n, t);
    v.y = FilmEase(r.ease_y, r.pos_start.y, r.pos_end.y, n, t);
    v.angle = EaseAngle(r, n, t);
    v.alpha = EaseAlpha(r, n, t);
  }
  // Zoom is eased only for image-block and fire kinds; the others keep 256.
  if (HasImageBlock(r.kind) || r.kind == FT_FIRE) {
    v.zoom_x = FilmEase(r.ease_zoom_x, Zoom256(r.zoom_x_start), Zoom256(r.zoom_x_end), n, t);
    v.zoom_y = FilmEase(r.ease_zoom_y, Zoom256(r.zoom_y_start), Zoom256(r.zoom_y_end), n, t);
  }
  // PickFrame receives t, so a cycle counts from the track's own start.
  if (r.kind == FT_IMAGE || r.kind == FT_TILE) v.frame = PickFrame(tr, t);
  return v;
}

void SetClip(TMiraObject& o, const TFrameValues& v) {
  o.SetIntProp(PR_CLIPLEFT, v.clip_x);
  o.SetIntProp(PR_CLIPTOP, v.clip_y);
  o.SetIntProp(PR_CLIPWIDTH, v.clip_w);
  o.SetIntProp(PR_CLIPHEIGHT, v.clip_h);
}

uint8_t ComponentKind(uint8_t track_kind) {
  switch (track_kind) {
    case FT_IMAGE: return LT_IMAGES;
    case FT_LABEL: return LT_LABEL;
    case FT_BOX: return LT_BOX;
    case FT_TILE: return LT_TILE;
    case FT_PARTICLE: return LT_PARTICLE;
    case FT_FIRE: return LT_FIRE;
    case FT_SOUND: return LT_SOUND;
    default: return LT_NONE;
  }
}

// Reports each missing kind once per process: the static set remembers the kinds already written
// to stderr.
void SayMissingKind(uint8_t kind) {
  static std::set<uint8_t> said;
  if (said.insert(kind).second)
    platform::WriteStderr("miraplayer: film tracks of kind " + std::to_string(kind) + " have no component here\n");
}

}  // namespace

void TFilmManager::Start() {
  // Outside motion mode, a film with its own scene resizes it when both film sizes are set and
  // differ, and paints both screens with the background.
  if (!MotionMode() && !owner_ && scene_) {
    if (width_ > 0 && height_ > 0 && (scene_->Width() != width_ || scene_->Height() != height_))
      scene_->SetSize(width_, height_);
    for (int32_t i = 0; i < 2; ++i) scene_->Screen(i)->SetIntProp(PR_COLOR, background_);
  }
  // Motion mode creates no sounds; otherwise each sound chain gets one component, made for its
  // head track (sound_head pointing at itself).
  if (MotionMode()) return;
  for (auto& t : tracks_)
    if (t->rec.kind == FT_SOUND && t->sound_head == t.get()) CreateSound(*t);
}

void TFilmManager::SetFrame(int32_t frame) {
  // The order is visual tracks, then sounds, then screen transitions; last_sound_frame_ is updated
  // only after EvaluateSounds, which compares the new frame against it to notice a backward jump.
  for (auto& t : tracks_) EvaluateTrack(*t, frame);
  if (!MotionMode()) EvaluateSounds(frame);
  if (!MotionMode() && !owner_ && scene_) RunTransitions(frame);
  current_frame_ = frame;
  last_sound_frame_ = frame;
}

void TFilmManager::EvaluateTrack(TFilmTrack& t, int32_t frame) {
  // Wipe and sound tracks carry no visual; RunTransitions and EvaluateSounds handle them.
  if (t.rec.kind == FT_WIPE || t.rec.kind == FT_SOUND) return;
  // Outside motion mode each track owns a component; in motion mode a track only acts on the
  // shared target while its range holds the frame.
  if (!MotionMode()) return EvaluateVisual(t, frame);
  if (t.Contains(frame)) ApplyToMotionTarget(t, frame);
}

int32_t TFilmManager::Parity(int32_t frame, bool) const {
  int32_t n = 0;
  // Counts the wipes that are over by this frame: not running, with End() - 1 at or before it.
  // Each finished wipe swaps the screens, so two finished wipes give parity 0 and three give 1.
  for (const auto& t : tracks_)
    if (t->rec.kind == FT_WIPE && !t->Contains(frame) && int64_t(t->End()) - 1 <= frame) ++n;
  return n & 1;
}

TMiraControl* TFilmManager::LayerFor(const TFilmTrack& t) const {
  // With an owner every component goes under it; otherwise a track goes on the screen that is
  // current when it starts, or on the other screen when it is incoming.
  if (owner_) return owner_;
  return scene_->Screen(Parity(t.eff_start, true) ^ (t.rec.incoming ? 1 : 0));
}

TMiraObject* TFilmManager::CreateComponent(TFilmTrack& t) {
  // Without a scene nothing is made and the track stays empty; EvaluateVisual then returns and
  // tries again on each frame in range.
  if (!scene_) return nullptr;
  TMiraObject* o = scene_->CreateByKind(ComponentKind(t.rec.kind));
  if (!o) {
    SayMissingKind(t.rec.kind);
    return nullptr;
  }
  // Names begin with kSystemNameMark, followed by the owner's name and another mark when there is
  // an owner; MakeAutoName completes the name from that prefix.
  const std::string prefix = std::string(1, kSystemNameMark) + (owner_ ? owner_->Name() + kSystemNameMark : "");
  o->SetName(scene_->MakeAutoName(prefix));
  t.component = o;
  t.component_name = o->Name();
  const TFilmTrackRecord& r = t.rec;
  switch (r.kind) {
    case FT_IMAGE:
    case FT_TILE:
      o->SetFlagProp(PR_PAUSED, true);  // the film picks the frames
      o->SetStrProp(PR_SOURCE, t.file);
      break;
    case FT_LABEL:
      o->SetStrProp(PR_FONTNAME, r.font_name);
      o->SetIntProp(PR_FONTHEIGHT, r.font_height);
      o->SetIntProp(PR_FONTSTYLE, r.font_style);
      o->SetIntProp(PR_FONTCOLOR, r.color);
      o->SetFlagProp(PR_ANTIALIAS, r.label_option != 0);
      o->SetStrProp(PR_TEXT, r.text);
      break;
    case FT_PARTICLE:
      o->SetStrProp(PR_SOURCE, t.file);
      o->SetIntProp(PR_PARTMOTION, r.part_motion);
      o->SetIntProp(PR_INDEX, r.part_index);
      break;
    case FT_FIRE: o->SetIntProp(PR_POWER, r.fire_value); break;
    default: break;
  }
  return o;
}

void TFilmManager::EvaluateVisual(TFilmTrack& t, int32_t frame) {
  // Leaving the track's range removes its component, so a track that is entered again later builds
  // a new one.
  if (!t.Contains(frame)) return RemoveComponent(t);
  TMiraObject* o = Live(t);
  const bool fresh = !o;
  // A component made on this frame is filled in completely before it is parented at the end.
  if (fresh && !(o = CreateComponent(t))) return;
  const TFilmTrackRecord& r = t.rec;
  const TFrameValues v = Evaluate(t, frame);
  const int32_t n = t.EaseLength(), a = frame - t.eff_start;
  TMiraControl* c = o->AsControl();
  // A component that is not a control gets no values.
  if (!c) return;
  if (r.kind == FT_IMAGE || r.kind == FT_TILE) o->SetIntProp(PR_INDEX, v.frame);
  if (HasImageBlock(r.kind) || r.kind == FT_FIRE) {
    o->SetIntProp(PR_ZOOMX, v.zoom_x);
    o->SetIntProp(PR_ZOOMY, v.zoom_y);
  }
  if (IsRect(r.kind)) {
    c->SetBounds(v.x, v.y, v.width, v.height);
  } else {
    int32_t hx = r.centre.x, hy = r.centre.y;
    if (v.frame >= 0 && t.images) {  // the hotspot counts from the frame's own offset
      const TRimeItemFrame& f = t.images->Data(v.frame).Frame();
      // The frame's offset is subtracted from the centre, e.g. centre 32 with frame offset 4 gives
      // hotspot 28.
      hx = Sum32(hx, -int64_t(f.OffsetX)), hy = Sum32(hy, -int64_t(f.OffsetY));
    }
    if (r.kind == FT_TILE) {
      TFilmPoint s = r.tile_start, e = r.tile_end;
      if (t.images && t.images->Count() > 0) {  // 0 takes the picture's own size
        const TDIBX* f0 = t.images->Data(0).Surface();
        for (TFilmPoint* p : {&s, &e}) {
          if (p->x == 0) p->x = f0->Width();
          if (p->y == 0) p->y = f0->Height();
        }
      }
      // Tile size and scroll ease with the same n and a as everything else; the spacing is set as
      // it stands.
      o->SetIntProp(PR_WIDTH, FilmEase(r.ease_x, s.x, e.x, n, a));
      o->SetIntProp(PR_HEIGHT, FilmEase(r.ease_y, s.y, e.y, n, a));
      o->SetIntProp(PR_SCROLLX, FilmEase(r.ease_scroll_x, r.scroll_start.x, r.scroll_end.x, n, a));
      o->SetIntProp(PR_SCROLLY, FilmEase(r.ease_scroll_y, r.scroll_start.y, r.scroll_end.y, n, a));
      o->SetIntProp(PR_DISTANCEX, r.distance.x);
      o->SetIntProp(PR_DISTANCEY, r.distance.y);
    }
    o->SetIntProp(PR_OFFSETX, hx);
    o->SetIntProp(PR_OFFSETY, hy);
    o->SetIntProp(PR_LEFT, v.x);
    o->SetIntProp(PR_TOP, v.y);
    o->SetIntProp(PR_ANGLE, v.angle);
    o->SetFlagProp(PR_FLIPH, r.flip_h != 0);
    o->SetFlagProp(PR_FLIPV, r.flip_v != 0);
  }
  if (r.kind != FT_FIRE) o->SetIntProp(PR_ALPHA, v.alpha);
  if (r.kind == FT_BOX) {
    // Fill and border colours ease channel by channel through EaseColor; the border width eases
    // with curve 0.
    o->SetIntProp(PR_COLOR, EaseColor(r.fill_start, r.fill_end, n, a));
    o->SetIntProp(PR_BORDERCOLOR, EaseColor(r.border_color_start, r.border_color_end, n, a));
    o->SetIntProp(PR_BORDERWIDTH, FilmEase(0, r.border_width_start, r.border_width_end, n, a));
  }
  if (r.kind == FT_PARTICLE) {
    for (int32_t i = 0; i < 3; ++i) {
      // part_reals holds the three start values followed by the three end values, and each pair is
      // eased into one real parameter.
      const double g = FilmEaseReal(0, r.part_reals[size_t(i)], r.part_reals[size_t(i + 3)], n, a);
      o->SetRealProp(i == 2 ? PR_PARAM3 : PR_PARAM1 + i, g);
    }
    // The film's random ranges replace the emitter's position and interval expressions.
    if (auto* emitter = dynamic_cast<TMiraParticle*>(o)) {
      const auto& q = r.part_ints;  // A, B, C, D, E, F as the record orders them
      TMiraParticleParam& f = emitter->FilmParams();
      f.BaseX = FilmEase(r.ease_c, q[4], q[6], n, a);
      f.BaseY = FilmEase(r.ease_d, q[5], q[7], n, a);
      f.RangeX = FilmEase(0, q[8], q[10], n, a);
      f.RangeY = FilmEase(0, q[9], q[11], n, a);
      f.IntervalRange = FilmEase(0, q[2], q[3], n, a);
      // The interval is centred on the eased base: base 100 with range 40 gives IntervalBase 80
      // and IntervalRange 40.
      f.IntervalBase = Sum32(FilmEase(0, q[0], q[1], n, a), -int64_t(f.IntervalRange / 2));
    }
  }
  SetClip(*o, v);
  // Priority is offset by the manager's base and is written only when it changes.
  const int32_t priority = Sum32(base_priority_, r.priority);
  if (o->Priority() != priority) o->SetIntProp(PR_PRIORITY, priority);
  // Parenting comes last and happens once, so the layer receives an already configured component;
  // because LayerFor uses the track's start, the track stays on the screen chosen when it first
  // appeared.
  if (fresh) c->SetParent(LayerFor(t));
}

// Motion mode: the control stays where its script put it and the film moves it by its motion
// offset; a relative film counts from the origin it was made with, an absolute one from the
// control's own place.
void TFilmManager::ApplyToMotionTarget(TFilmTrack& t, int32_t frame) {
  // motion_target_ must be set before SetFrame in motion mode; it is dereferenced without a check.
  TMiraControl& c = *motion_target_;
  const TFilmTrackRecord& r = t.rec;
  const TFrameValues v = Evaluate(t, frame);
  const TFilmPoint from = relative_ ? header_origin_ : origin_;
  // The offset is the eased position minus the chosen origin, e.g. position 120 with origin 100
  // moves the control by 20.
  const int32_t ox = Sum32(v.x, -int64_t(from.x)), oy = Sum32(v.y, -int64_t(from.y));
  if (ox != c.MotionOffsetX() || oy != c.MotionOffsetY()) {
    // Invalidating both before and after the change repaints the old area and the new one.
    c.Invalidate();
    c.SetMotionOffset(ox, oy);
    c.Invalidate();
  }
  if (c.MotionPriority() != r.priority) {
    c.Invalidate();
    c.SetMotionPriority(r.priority);
    // A new priority re-sorts the parent's children so the drawing order follows it.
    if (TMiraControl* p = c.GetParent()) p->SortChildren();
    c.Invalidate();
  }
  // Image-block kinds take zoom, angle and flips and rect kinds take only a size; position always
  // goes through the motion offset.
  if (HasImageBlock(r.kind)) {
    c.SetIntProp(PR_ZOOMX, v.zoom_x);
    c.SetIntProp(PR_ZOOMY, v.zoom_y);
    c.SetIntProp(PR_ANGLE, v.angle);
    c.SetFlagProp(PR_FLIPH, r.flip_h != 0);
    c.SetFlagProp(PR_FLIPV, r.flip_v != 0);
  } else if (IsRect(r.kind)) {
    c.SetIntProp(PR_WIDTH, v.width);
    c.SetIntProp(PR_HEIGHT, v.height);
  }
  if (r.kind != FT_FIRE) c.SetIntProp(PR_ALPHA, v.alpha);
  SetClip(c, v);
}

// ---- transitions ----------------------------------------------------------------------------

void TFilmManager::RunTransitions(int32_t frame) {
  // The first wipe track whose range holds the frame wins; later overlapping wipes are ignored.
  const TFilmTrack* active = nullptr;
  for (const auto& t : tracks_)
    if (t->rec.kind == FT_WIPE && t->Contains(frame)) {
      active = t.get();
      break;
    }
  const int32_t parity = Parity(frame, false);
  if (!active) {
    // With no wipe running, the parity screen is shown directly with kind 0, but only when a wipe
    // has just ended or the wrong screen is active.
    if (applied_wipe_ || scene_->ActiveIndex() != parity) scene_->SetActiveScreen(parity, 0, true);
    applied_wipe_ = nullptr;
    return;
  }
  const TFilmTrackRecord& r = active->rec;
  // fresh is true only on the first frame of a given wipe, so the wipe starts once and later
  // frames advance it.
  const bool fresh = active != applied_wipe_;
  const int32_t elapsed = FilmRound((frame - active->eff_start) * kFrameMs);
  // Frames become milliseconds through kFrameMs, and the duration is kept at least 1.
  const int32_t duration = std::max(1, FilmRound(r.length * kFrameMs));
  // When SetActiveScreen hands back a wipe, its two parameters and any mask, resolved against the
  // film's folder, are set before Prepare.
  if (TCustomWipe* w = scene_->SetActiveScreen(parity, r.wipe_kind, fresh, r.wipe_option != 0, elapsed, duration)) {
    w->SetParam(0, r.param1);
    w->SetParam(1, r.param2);
    if (!r.mask.empty()) w->SetMaskName(ResolveMaskName(folder_, r.mask));
    w->Prepare();
  }
  applied_wipe_ = active;
}

// ---- sounds ---------------------------------------------------------------------------------

void TFilmManager::CreateSound(TFilmTrack& t) {
  // Sounds go to SoundScene rather than scene_; without one, the chain stays silent.
  TMiraBaseList* scene = SoundScene();
  if (!scene) return;
  TMiraObject* o = scene->CreateByKind(LT_SOUND);
  if (!o) return SayMissingKind(FT_SOUND);
  const std::string prefix = std::string(1, kSystemNameMark) + (owner_ ? owner_->Name() + kSystemNameMark : "");
  o->SetName(scene->MakeAutoName(prefix));
  t.component = o;
  t.component_name = o->Name();
  const TFilmTrackRecord& r = t.rec;
  o->SetStrProp(PR_SOURCE, t.file);
  // volume_factor_ is in thousandths: volume 800 with factor 500 gives 400.
  o->SetIntProp(PR_VOLUME, int32_t(int64_t(r.volume_start) * volume_factor_ / 1000));
  // A sound shorter than its track, or one that must go round with a looping film, repeats.
  const int64_t track_ms = int64_t(r.length) * 1000 / 60;
  // Looping with the film needs the track to reach the film's end and to hold a loop start that
  // lies strictly inside the film.
  const bool loops_with_film = t.End() >= length_ && loop_start_ > 0 && loop_start_ < length_ - 1 && t.Contains(loop_start_);
  // PR_COUNT is compared as milliseconds against track_ms, the track's frames at 60 a second: a
  // 120-frame track is 2000 ms, so a 1500 ms sound repeats.
  o->SetFlagProp(PR_REPEAT, o->GetIntProp(PR_COUNT) < track_ms || loops_with_film);
  o->SetIntProp(PR_BALANCE, r.pan_start);
  // The sound is created paused at its first volume and pan; DriveSound seeks and unpauses it once
  // a frame falls in its chain.
  o->SetFlagProp(PR_PAUSED, true);
  o->SetFlagProp(PR_ANIPAUSED, sound_paused_);
  if (auto* sound = dynamic_cast<TMiraSound*>(o)) sound->SetPlayState(TMiraSound::kPlaying);
}

void TFilmManager::EvaluateSounds(int32_t frame) {
  // last is the film's final frame; no track drives a sound on that frame, so the sound pauses
  // there.
  const int32_t last = std::max(0, length_ - 1);
  for (auto& h : tracks_) {
    if (h->rec.kind != FT_SOUND || h->sound_head != h.get()) continue;
    TMiraObject* sound = Live(*h);
    if (!sound) continue;
    // A backward jump pauses the sound so that DriveSound seeks it to the new place rather than
    // letting it run on.
    if (frame < last_sound_frame_ && sound_enabled_) sound->SetFlagProp(PR_PAUSED, true);
    // The track of the chain that holds the frame drives the sound; the others leave it alone.
    TFilmTrack* driver = nullptr;
    for (auto& c : tracks_)
      if (c->sound_head == h.get() && frame >= c->eff_start && frame < std::min(c->End(), last)) {
        driver = c.get();
        break;
      }
    if (driver) DriveSound(*driver, *sound, frame);
    else sound->SetFlagProp(PR_PAUSED, true);
  }
}

void TFilmManager::DriveSound(TFilmTrack& t, TMiraObject& sound, int32_t frame) {
  const TFilmTrackRecord& r = t.rec;
  const int32_t n = t.EaseLength(), a = frame - t.eff_start;
  // Volume and pan ease along the driving track, and the volume is scaled by volume_factor_ in
  // thousandths.
  sound.SetIntProp(PR_VOLUME, int32_t(int64_t(FilmEase(r.ease_volume, r.volume_start, r.volume_end, n, a)) * volume_factor_ / 1000));
  sound.SetIntProp(PR_BALANCE, FilmEase(r.ease_pan, r.pan_start, r.pan_end, n, a));
  // With sound off, volume and pan still follow the film, but the sound stays paused.
  if (!sound_enabled_) return sound.SetFlagProp(PR_PAUSED, true);
  // Where the sound should be: the time since its chain began, within the sound when it repeats.
  int64_t expected = (int64_t(frame) - t.sound_head->eff_start) * 1000 / 60;
  // The expected position counts from the chain head, not from this track: head start 30 with
  // frame 90 gives 1000 ms, which a repeating 800 ms sound wraps to 200.
  const int64_t len = sound.GetIntProp(PR_COUNT);
  if (sound.GetFlagProp(PR_REPEAT) && len > 0) expected %= len;
  const int32_t at = int32_t(std::clamp<int64_t>(expected, 0, INT32_MAX));
  // A paused sound is seeked before it resumes; a playing one is seeked only after drifting 3000
  // ms or more, so small timing differences never cause jumps.
  if (sound.GetFlagProp(PR_PAUSED)) {
    sound.SetIntProp(PR_INDEX, at);
    sound.SetFlagProp(PR_PAUSED, false);
  } else if (std::llabs(int64_t(sound.GetIntProp(PR_INDEX)) - expected) >= 3000) {
    sound.SetIntProp(PR_INDEX, at);
  }
}

}  // namespace mira
