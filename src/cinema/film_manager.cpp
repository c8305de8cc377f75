/*
 * Loads films through the game files and keeps their tracks together with the components they
 * drive in scenes. After the records are read, Normalise brings each to current units and ranges,
 * and Link resolves parents, cutting cycles, and the effective starts. Prepare then resolves files
 * and works out image frame timing and the film's length, and chained tracks finally take their
 * start values from their parents' ends. A track's component is reached through Live, which
 * forgets it once its scene no longer has it registered under the same name, and Clear frees the
 * live ones before the tracks go.
 */
#include "cinema/film_manager.h"

#include <cmath>
#include <set>

#include "cinema/film_ease.h"
#include "cinema/film_path.h"
#include "common/cp932.h"
#include "common/error.h"
#include "components/image_list.h"
#include "components/rime_collection.h"
#include "data/file_manager.h"
#include "data/stream.h"
#include "platform/console.h"
#include "scene/mira_base_list.h"

namespace mira {

namespace {

// Each damaged or missing film is said once, however often the script asks for it.
void SayOnce(const std::string& film, const std::string& why) {
  static std::set<std::string> said;
  // Names are compared upper-cased, so a film named with different case is said once per reason;
  // messages are converted from CP932.
  if (!said.insert(UpperCase(film) + "\n" + why).second) return;
  platform::WriteStderr("miraplayer: " + Cp932ToUtf8(film) + ": " + Cp932ToUtf8(why) + "\n");
}

int32_t ClampFrames(int64_t v, int64_t lo) { return int32_t(std::clamp<int64_t>(v, lo, TFilmManager::kMaxFrames)); }

bool HasImageBlock(uint8_t kind) { return kind == FT_IMAGE || kind == FT_LABEL || kind == FT_TILE; }

void ClampPoint(TFilmPoint& p, int32_t lo, int32_t hi) {
  p.x = std::clamp(p.x, lo, hi);
  p.y = std::clamp(p.y, lo, hi);
}

// A chained track starts where its parent ends.
void TakeStartValues(TFilmTrackRecord& t, const TFilmTrackRecord& p) {
  t.pos_start = p.pos_end;
  t.size_start = p.size_end;
  t.zoom_x_start = p.zoom_x_end;
  t.zoom_y_start = p.zoom_y_end;
  t.angle_start = p.angle_end;
  t.alpha_start = p.alpha_end;
  t.fill_start = p.fill_end;
  t.border_width_start = p.border_width_end;
  t.border_color_start = p.border_color_end;
  t.clip.start_pos = p.clip.end_pos;
  t.clip.start_size = p.clip.end_size;
  t.tile_start = p.tile_end;
  t.scroll_start = p.scroll_end;
  t.volume_start = p.volume_end;
  t.pan_start = p.pan_end;
}

}  // namespace

TFilmTrack::TFilmTrack(TFilmTrackRecord r) : rec(std::move(r)) {}
TFilmTrack::~TFilmTrack() = default;

TFilmManager::TFilmManager() = default;

TFilmManager::~TFilmManager() { Clear(); }

bool TFilmManager::LoadFromFile(const std::string& name) {
  Clear();
  TMemoryStream bytes;
  try {
    RimeCollection().Files().LoadFile(bytes, name);  // the game files the pictures come from
  } catch (const EMiraError& e) {
    SayOnce(name, e.what());
    // The manager is left empty, as Clear already ran.
    return false;
  }
  return LoadFromBytes(bytes.Memory(), size_t(bytes.GetSize()), name);
}

bool TFilmManager::LoadFromBytes(const uint8_t* data, size_t size, const std::string& film_path) {
  Clear();
  TFilmFile film;
  try {
    film = ReadFilmFile(data, size);
  } catch (const EMiraError& e) {
    SayOnce(film_path, e.what());
    return false;
  }
  Load(std::move(film), film_path);
  return true;
}

void TFilmManager::Normalise(TFilmTrackRecord& r, int32_t version) const {
  // Lengths, starts and cycles of old films are doubled, so a length of 45 becomes 90.
  const int64_t factor = version <= 106 ? 2 : 1;  // old films counted 30 frames a second
  r.length = ClampFrames(int64_t(r.length) * factor, 0);
  r.start = ClampFrames(int64_t(r.start) * factor, -kMaxFrames);
  r.cycle = ClampFrames(int64_t(r.cycle) * factor, 0);
  // Before version 105, image, label and tile tracks had a single zoom, which now also serves as
  // the y zoom.
  if (HasImageBlock(r.kind) && version < 105) {
    r.zoom_y_start = r.zoom_x_start, r.zoom_y_end = r.zoom_x_end;
    r.ease_zoom_y = r.ease_zoom_x;
  }
  // A not-a-number zoom becomes 1, and the others are held to 0..64.
  for (double* z : {&r.zoom_x_start, &r.zoom_x_end, &r.zoom_y_start, &r.zoom_y_end}) *z = FilmClampReal(*z, 0, 64, 1);
  for (double& v : r.part_reals) v = FilmClampReal(v, -1e6, 1e6, 0);
  ClampPoint(r.size_start, -4 * kMaxScreen, 4 * kMaxScreen);
  ClampPoint(r.size_end, -4 * kMaxScreen, 4 * kMaxScreen);
  ClampPoint(r.tile_start, 0, kMaxScreen);
  ClampPoint(r.tile_end, 0, kMaxScreen);
  for (TFilmPoint* p : {&r.clip.start_size, &r.clip.end_size}) ClampPoint(*p, -4 * kMaxScreen, 4 * kMaxScreen);
  r.font_height = std::clamp(r.font_height, 1, kMaxFontHeight);
  r.border_width_start = std::clamp(r.border_width_start, 0, kMaxScreen);
  r.border_width_end = std::clamp(r.border_width_end, 0, kMaxScreen);
  if (r.kind == FT_SOUND) {
    if (version <= 107) {  // hundredths of a decibel then
      // A value of -1000 becomes 900, and -10000 or lower becomes 0.
      r.volume_start = int32_t(std::clamp<int64_t>(int64_t(r.volume_start) / 10 + 1000, 0, 1000));
      r.volume_end = int32_t(std::clamp<int64_t>(int64_t(r.volume_end) / 10 + 1000, 0, 1000));
    }
    r.volume_start = std::clamp(r.volume_start, 0, 1000);
    r.volume_end = std::clamp(r.volume_end, 0, 1000);
    r.pan_start = std::clamp(r.pan_start, -10000, 10000);
    r.pan_end = std::clamp(r.pan_end, -10000, 10000);
  }
}

void TFilmManager::Load(TFilmFile film, const std::string& film_path) {
  Clear();
  const TFilmHeader& h = film.header;
  kind_ = h.signature == kMotionSignature ? 1 : 0;
  width_ = std::clamp(h.width, 0, kMaxScreen);
  height_ = std::clamp(h.height, 0, kMaxScreen);
  background_ = h.background;
  relative_ = h.relative != 0;
  header_origin_ = origin_ = h.origin;
  // The loop start is doubled for old films, like the tracks' frame counts.
  loop_start_ = ClampFrames(int64_t(h.loop_start) * (h.version <= 106 ? 2 : 1), 0);
  film_name_ = film_path;
  folder_ = FilmFolder(film_path);
  tracks_.reserve(film.tracks.size());
  for (TFilmTrackRecord& r : film.tracks) {
    Normalise(r, h.version);
    tracks_.push_back(std::make_unique<TFilmTrack>(std::move(r)));
  }
  // Link runs once every track is in place, since parents are named by index.
  Link();
  length_ = 0;
  for (auto& t : tracks_) {
    Prepare(*t);
    length_ = std::max(length_, t->End());
  }
  // The chained tracks' start values come from their parents' end values.
  for (auto& t : tracks_)
    if (t->parent && t->parent->rec.kind == t->rec.kind) TakeStartValues(t->rec, t->parent->rec);
}

// Parents by index; a track that is its own parent, or closes a cycle of parents, is cut loose
// (and said), so that no walk up a chain can go on for ever.
void TFilmManager::Link() {
  const int32_t n = int32_t(tracks_.size());
  // mark holds which walk first reached each track, with -1 for none yet.
  std::vector<int32_t> parent(size_t(n), -1), mark(size_t(n), -1);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t p = tracks_[size_t(i)]->rec.parent;
    // A parent index outside the tracks counts as no parent.
    if (p >= 0 && p < n) parent[size_t(i)] = p;
  }
  int32_t cut = 0;
  for (int32_t i = 0; i < n; ++i) {
    int32_t cur = i;
    if (mark[size_t(cur)] != -1) continue;
    mark[size_t(cur)] = i;
    for (int32_t p = parent[size_t(cur)]; p >= 0; p = parent[size_t(cur)]) {
      // With 0 → 1 and 1 → 0, the walk from 0 marks both and cuts 1's parent, while a track naming
      // itself is cut at once.
      if (mark[size_t(p)] == i) {
        parent[size_t(cur)] = -1;
        ++cut;
        break;
      }
      if (mark[size_t(p)] != -1) break;  // a chain already walked, known to end
      mark[size_t(p)] = i;
      cur = p;
    }
  }
  if (cut) SayOnce(film_name_, std::to_string(cut) + " cycle(s) of parent tracks cut");
  for (int32_t i = 0; i < n; ++i) {
    TFilmTrack& t = *tracks_[size_t(i)];
    t.parent = parent[size_t(i)] >= 0 ? tracks_[size_t(parent[size_t(i)])].get() : nullptr;
    if (t.parent) t.parent->followed = true;
  }
  // Effective starts, root first, without recursion.
  std::vector<uint8_t> done(size_t(n), 0);
  std::vector<int32_t> chain;
  for (int32_t i = 0; i < n; ++i) {
    chain.clear();
    // The chain is gathered up to the first finished track or the root and filled root first, so
    // each parent's start is ready before its child's.
    for (int32_t j = i; j >= 0 && !done[size_t(j)]; j = parent[size_t(j)]) chain.push_back(j);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      TFilmTrack& t = *tracks_[size_t(*it)];
      // A child starts where its parent ends, so a parent at 10 with length 30 gives 40.
      t.eff_start = t.parent ? ClampFrames(int64_t(t.parent->eff_start) + t.parent->rec.length, -kMaxFrames)
                             : t.rec.start;
      done[size_t(*it)] = 1;
    }
  }
  // Chained sound tracks play the sound of their first track.
  for (auto& t : tracks_) {
    if (t->rec.kind != FT_SOUND) continue;
    TFilmTrack* head = t.get();
    while (head->parent && head->parent->rec.kind == FT_SOUND) head = head->parent;
    t->sound_head = head;
  }
}

void TFilmManager::Prepare(TFilmTrack& t) {
  const uint8_t k = t.rec.kind;
  if (k == FT_IMAGE || k == FT_TILE || k == FT_PARTICLE || k == FT_SOUND) t.file = ResolveFilmName(folder_, t.rec.file);
  if (k != FT_IMAGE && k != FT_TILE) return;
  // Image and tile tracks always get an image list, which stays empty when the file is missing or
  // fails to load.
  t.images = std::make_unique<TMiraImageList>(&t);
  if (!t.file.empty() && !RimeCollection().Files().Exists(t.file)) {
    SayOnce(t.file, t.file + ":ファイルがありません");  // the track shows nothing
  } else if (!t.file.empty()) {
    try {
      t.images->Load(t.file, false, false);
    } catch (const EMiraError& e) {
      SayOnce(t.file, e.what());  // the track shows nothing
    }
  }
  int64_t sum = 0;
  for (int32_t i = 0; i < t.images->Count(); ++i) {
    // Frames last their delay in film frames, rounded, at least one.
    const int32_t d = std::max(1, FilmRound(t.images->Delay(i) * 60.0 / 1000.0));
    sum = std::min<int64_t>(sum + d, kMaxFrames);
    // frame_ends holds each picture frame's cumulative end, held to kMaxFrames.
    t.frame_ends.push_back(int32_t(sum));
  }
  t.rec.cycle = int32_t(sum);  // an image with no frames has no cycle
  // A length of 0 means the track plays one cycle of its images.
  if (t.rec.length == 0) t.rec.length = int32_t(sum);
}

void TFilmManager::Clear() {
  // Components still alive are freed before the tracks that point at them go.
  for (auto& t : tracks_) RemoveComponent(*t);
  tracks_.clear();
  width_ = height_ = 0;
  background_ = -1;
  current_frame_ = 0;
  applied_wipe_ = nullptr;
  relative_ = false;
  header_origin_ = origin_ = {};
  loop_start_ = 0;
  length_ = 0;
  last_sound_frame_ = 0;
  kind_ = 0;
}

bool TFilmManager::NeedsOwnScene() const {
  for (const auto& t : tracks_)
    if (t->rec.kind == FT_WIPE || t->rec.incoming) return true;
  return false;
}

TMiraBaseList* TFilmManager::SoundScene() const {
  // A film owned by a control in a scene plays its sounds there; otherwise it uses the sound scene
  // if set, else the target scene.
  if (owner_ && owner_->Owner()) return owner_->Owner();
  return sound_scene_ ? sound_scene_ : scene_;
}

TMiraObject* TFilmManager::Live(TFilmTrack& t) {
  if (!t.component) return nullptr;
  TMiraBaseList* scene = t.rec.kind == FT_SOUND ? SoundScene() : scene_;
  // A component the script or a load freed is forgotten, never touched.
  if (!scene || scene->Destroying() || !scene->IsRegistered(t.component) || t.component->Name() != t.component_name) {
    t.component = nullptr;
    return nullptr;
  }
  return t.component;
}

TMiraObject* TFilmManager::TrackComponent(int32_t i) {
  if (i < 0 || i >= TrackCount()) return nullptr;
  TFilmTrack& t = *tracks_[size_t(i)];
  return Live(t.sound_head ? *t.sound_head : t);
}

void TFilmManager::RemoveComponent(TFilmTrack& t) {
  TMiraObject* c = Live(t);
  t.component = nullptr;
  if (!c) return;
  // The component is freed by the scene that owns it.
  TMiraBaseList* scene = c->Owner();
  if (scene) scene->Free(c);
}

void TFilmManager::SetSoundEnabled(bool on) {
  sound_enabled_ = on;
  // Turning sound back on only records the flag; the sounds paused here are not resumed by this
  // method.
  if (on) return;
  for (auto& t : tracks_)
    if (t->rec.kind == FT_SOUND)
      if (TMiraObject* s = Live(*t)) s->SetFlagProp(PR_PAUSED, true);
}

void TFilmManager::SetSoundPaused(bool on) {
  sound_paused_ = on;
  for (auto& t : tracks_)
    if (t->rec.kind == FT_SOUND)
      if (TMiraObject* s = Live(*t)) s->SetFlagProp(PR_ANIPAUSED, on);
}

}  // namespace mira
