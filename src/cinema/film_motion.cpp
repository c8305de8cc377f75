/*
 * Plays a motion film on one control: Update adds the milliseconds passed to a clock, turns that
 * clock into a film frame at 60 a second and passes the frame to a TFilmManager in motion mode.
 * The first two updates after construction or Restart show a frame with the clock held. Later
 * updates re-anchor the film on a moved control and loop or stop at the end.
 */
#include "cinema/film_motion.h"

#include <algorithm>

#include "cinema/film_ease.h"

namespace mira {

TFilmMotion::TFilmMotion(TMiraControl& control, const std::string& file) {
  film_.SetTargetScene(control.Owner());
  film_.SetMotionTarget(&control);
  loaded_ = film_.LoadFromFile(file);
}

void TFilmMotion::Restart() {
  elapsed_ = 0;
  countdown_ = 2;
  finished_ = false;
}

bool TFilmMotion::Update(TMiraControl& control, int32_t frame_ms) {
  const TPoint pos{control.Left(), control.Top()};
  bool reanchored = false;
  // The script moved the control: the film counts from its new place.
  if (countdown_ <= 0 && loaded_ && pos != last_pos_) {
    film_.SetOrigin({pos.X, pos.Y});
    finished_ = false;
    reanchored = true;
  }
  if (finished_) return false;
  if (countdown_ == 2) {
    film_.SetOrigin(loaded_ ? TFilmPoint{pos.X, pos.Y} : TFilmPoint{});
    film_.SetBasePriority(control.Priority());
    last_pos_ = pos;
  }
  // Negative steps count as 0, a paused control holds the clock, and the sum stops at INT32_MAX.
  if (countdown_ < 1 && !control.AniPaused()) elapsed_ = int32_t(std::min<int64_t>(int64_t(elapsed_) + std::max(frame_ms, 0), INT32_MAX));
  int32_t frame = FilmRound(elapsed_ / TFilmManager::kFrameMs);
  const int32_t count = film_.Length();
  bool ended = false;
  if (frame >= count) {
    if (control.GetFlagProp(PR_REPEAT)) {
      // With 120 frames and loop start 30, frame 125 becomes 5 + 30 = 35. The clock is reset to
      // match, so counting goes on from there.
      frame = count > 0 ? std::min(frame % count + film_.LoopStart(), count - 1) : 0;
      elapsed_ = FilmRound(frame * TFilmManager::kFrameMs);
    } else {
      frame = std::max(count - 1, 0);
      finished_ = ended = true;
    }
  }
  if (countdown_ == 2 || film_.CurrentFrame() != frame || reanchored || ended) {
    film_.SetFrame(frame);
    last_pos_ = pos;
  }
  if (countdown_ > 0) --countdown_;
  return ended;
}

std::unique_ptr<TMiraMotion> LoadFilmMotion(TMiraControl& control, const std::string& file) {
  return std::make_unique<TFilmMotion>(control, file);
}

}  // namespace mira
