// The cinema component: plays a film by its own clock, either straight in the scene it lies in
// (the film's components become its children) or, for a film with transitions, an incoming
// layer or a background, in a private scene whose changed areas it copies into its own screen.
#pragma once
#include <memory>
#include <string>

#include "cinema/film_manager.h"
#include "graphics/dibx.h"
#include "scene/mira_control.h"

namespace mira {

class TMiraBaseList;

class TMiraCinema : public TMiraControl {
 public:
  explicit TMiraCinema(TMiraBaseList* scene);
  ~TMiraCinema() override;
  uint8_t GetCompoType() const override { return LT_CINEMA; }

  void SetSource(const std::string& s);
  TFilmManager* Film() const { return film_.get(); }
  TMiraBaseList& SubScene() const { return *sub_; }
  bool PlaysInSubScene() const { return film_ && in_sub_; }
  bool Ended() const { return ended_; }
  int32_t Elapsed() const { return elapsed_; }

  int32_t GetIntProp(int32_t index) const override;
  void SetIntProp(int32_t index, int32_t value) override;
  bool GetFlagProp(int32_t index) const override;
  void SetFlagProp(int32_t index, bool value) override;
  std::string GetStrProp(int32_t index) const override;
  void SetStrProp(int32_t index, const std::string& value) override;

  bool Update(int32_t frame_ms) override;
  void Draw() override;
  TMiraControl* HitTest(TPoint p, uint32_t mask) override;
  void RecreateSurfaces() override;
  void SaveToStream(TStream& s) const override;
  void LoadFromStream(TStream& s, int32_t version) override;

 private:
  // The control's size is the private scene's, and its surface follows.
  void ResizeSubScene(int32_t width, int32_t height);
  void SyncSoundPause();
  void Seek(int32_t frame);
  void ForwardDirtyRects();

  std::unique_ptr<TMiraBaseList> sub_;
  TDIBX scene_surface_;  // what the private scene's active screen paints into
  std::unique_ptr<TFilmManager> film_;
  bool in_sub_ = false;
  std::string source_;
  int32_t elapsed_ = 0;
  bool repeat_ = false, paused_ = false, autoscrap_ = false;
  std::string on_play_end_, on_idle_;
  bool ended_ = false;
  int32_t first_frames_ = 2;
  // Full volume: a loaded cinema (whose record keeps no volume) is not left silent.
  int32_t volume_ = 1000;
  bool rewind_on_load_ = false;
};

// Makes the cinema kind known to the scene and gives controls their film motions.
void RegisterFilmComponents();

}  // namespace mira
