// The film that moves one control (a ".mmt" source of an image, tile, box, label or button):
// its clock, its start-up frames, its end and its repeat, and the film player in motion mode.
#pragma once
#include <memory>
#include <string>

#include "cinema/film_manager.h"
#include "scene/mira_control.h"

namespace mira {

class TFilmMotion : public TMiraMotion {
 public:
  TFilmMotion(TMiraControl& control, const std::string& file);
  // True once when a non-repeating film has just stopped on its last frame.
  bool Update(TMiraControl& control, int32_t frame_ms) override;
  void Restart() override;
  bool Playing() const override { return !finished_; }
  TFilmManager& Film() { return film_; }
  int32_t Elapsed() const { return elapsed_; }

 private:
  TFilmManager film_;
  bool loaded_ = false;
  int32_t elapsed_ = 0;
  int32_t countdown_ = 2;  // the first two updates show the frame without moving the clock
  TPoint last_pos_;
  bool finished_ = false;
};

// What TMiraControl::LoadMotion makes (registered by RegisterFilmComponents).
std::unique_ptr<TMiraMotion> LoadFilmMotion(TMiraControl& control, const std::string& file);

}  // namespace mira
