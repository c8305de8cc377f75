// The film player: a film's tracks, loaded and prepared, and SetFrame, which makes the scene show
// a given film frame (60 a second). In scene mode every track has a component of its own in the
// target scene, created when the frame enters the track's range and removed when it leaves it;
// transition tracks flip the target scene's screens and sound tracks play sound components. In
// motion mode the tracks move one existing control (its motion offset, zoom, alpha …) instead.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cinema/film_record.h"

namespace mira {

class TMiraBaseList;
class TMiraControl;
class TMiraImageList;
class TMiraObject;
class TCustomDIBX;

// One track as it plays: the stored record (start values already taken from its parent), its
// place in the chain, its frames and the component that shows it.
struct TFilmTrack {
  explicit TFilmTrack(TFilmTrackRecord r);
  ~TFilmTrack();
  TFilmTrackRecord rec;
  TFilmTrack* parent = nullptr;
  bool followed = false;    // another track has this one as parent
  int32_t eff_start = 0;    // own start, or the parent's effective start plus its length
  std::string file;         // the resolved file name
  std::unique_ptr<TMiraImageList> images;  // image and tile tracks
  std::vector<int32_t> frame_ends;         // cumulative frame durations in film frames
  TMiraObject* component = nullptr;        // the one that shows the track (checked before use)
  std::string component_name;
  TFilmTrack* sound_head = nullptr;        // the first track of a sound chain
  int32_t End() const { return int32_t(std::min<int64_t>(int64_t(eff_start) + rec.length, INT32_MAX)); }
  bool Contains(int32_t frame) const { return frame >= eff_start && frame < End(); }
  // Frames the easing spreads over.
  int32_t EaseLength() const { return rec.length + (followed ? 1 : 0); }
};

class TFilmManager {
 public:
  // Frames a track may start at or last at most; more is taken as the most.
  static constexpr int32_t kMaxFrames = 1 << 24;
  static constexpr int32_t kMaxScreen = 4096;  // a film screen larger than this is taken as this
  static constexpr int32_t kMaxFontHeight = 1024;
  static constexpr double kFrameMs = 1000.0 / 60.0;

  TFilmManager();
  ~TFilmManager();
  TFilmManager(const TFilmManager&) = delete;
  TFilmManager& operator=(const TFilmManager&) = delete;

  // Reads the film from the game's files. A film that cannot be read leaves the manager empty
  // (length 0); the reason is said once per film name. False then.
  bool LoadFromFile(const std::string& name);
  // The same from bytes; film_path gives the folder relative names count from.
  bool LoadFromBytes(const uint8_t* data, size_t size, const std::string& film_path);
  // Takes a film already read.
  void Load(TFilmFile film, const std::string& film_path);
  // Frees the tracks and their components; the header values go back to their defaults.
  void Clear();

  void SetTargetScene(TMiraBaseList* scene) { scene_ = scene; }
  TMiraBaseList* TargetScene() const { return scene_; }
  // The cinema that plays the film in its own scene: it parents the components and the sounds
  // go to its scene.
  void SetOwner(TMiraControl* owner) { owner_ = owner; }
  TMiraControl* Owner() const { return owner_; }
  // The scene the sound tracks' sounds go to when the film plays in a scene of its own.
  void SetSoundScene(TMiraBaseList* scene) { sound_scene_ = scene; }
  void SetMotionTarget(TMiraControl* target) { motion_target_ = target; }
  bool MotionMode() const { return motion_target_ != nullptr; }

  // After loading: the scene takes the film's size and background (scene mode without an
  // owner) and the sound tracks make their sound components.
  void Start();
  void SetFrame(int32_t frame);

  int32_t Length() const { return length_; }
  int32_t CurrentFrame() const { return current_frame_; }
  int32_t LoopStart() const { return loop_start_; }
  int32_t ScreenWidth() const { return width_; }
  int32_t ScreenHeight() const { return height_; }
  int32_t Background() const { return background_; }
  bool IsMotionFilm() const { return kind_ == 1; }
  bool Relative() const { return relative_; }
  TFilmPoint HeaderOrigin() const { return header_origin_; }
  // Where an absolute motion film counts its positions from (the control's place).
  void SetOrigin(TFilmPoint p) { origin_ = p; }
  void SetBasePriority(int32_t p) { base_priority_ = p; }
  // A transition track, or a track on the incoming layer: the film needs two screens of its own.
  bool NeedsOwnScene() const;
  int32_t TrackCount() const { return int32_t(tracks_.size()); }
  const TFilmTrack& Track(int32_t i) const { return *tracks_[size_t(i)]; }
  // The component a track shows now (nullptr outside its range or in motion mode).
  TMiraObject* TrackComponent(int32_t i);

  void SetVolumeFactor(int32_t f) { volume_factor_ = f; }
  int32_t VolumeFactor() const { return volume_factor_; }
  void SetSoundEnabled(bool on);
  void SetSoundPaused(bool on);

 private:
  void Normalise(TFilmTrackRecord& r, int32_t version) const;
  void Link();
  void Prepare(TFilmTrack& t);
  TMiraObject* Live(TFilmTrack& t);
  void RemoveComponent(TFilmTrack& t);
  void EvaluateTrack(TFilmTrack& t, int32_t frame);
  void EvaluateVisual(TFilmTrack& t, int32_t frame);
  void ApplyToMotionTarget(TFilmTrack& t, int32_t frame);
  void EvaluateSounds(int32_t frame);
  void DriveSound(TFilmTrack& t, TMiraObject& sound, int32_t frame);
  TMiraObject* CreateComponent(TFilmTrack& t);
  TMiraControl* LayerFor(const TFilmTrack& t) const;
  int32_t Parity(int32_t frame, bool before) const;
  void RunTransitions(int32_t frame);
  void CreateSound(TFilmTrack& t);
  TMiraBaseList* SoundScene() const;

  std::vector<std::unique_ptr<TFilmTrack>> tracks_;
  std::string film_name_, folder_;
  int32_t width_ = 0, height_ = 0, background_ = -1;
  int32_t current_frame_ = 0;
  const TFilmTrack* applied_wipe_ = nullptr;
  bool sound_enabled_ = true, sound_paused_ = false;
  bool relative_ = false;
  TFilmPoint header_origin_, origin_;
  int32_t loop_start_ = 0;
  int32_t volume_factor_ = 1000;
  int32_t length_ = 0;
  int32_t last_sound_frame_ = 0;
  uint8_t kind_ = 0;
  int32_t base_priority_ = 0;
  TMiraControl* owner_ = nullptr;
  TMiraBaseList* scene_ = nullptr;
  TMiraBaseList* sound_scene_ = nullptr;
  TMiraControl* motion_target_ = nullptr;
};

}  // namespace mira
