// The image button: four picture lists (normal, hover, pressed, clicked), a press that clicks
// only when released over the button, and radio-style groups among the children of one parent.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "components/custom_images.h"

namespace mira {

class TMiraButton : public TMiraImages {
 public:
  enum : int32_t { kNormal = 0, kHover = 1, kPressed = 2, kClicked = 3 };

  explicit TMiraButton(TMiraBaseList* scene);
  ~TMiraButton() override;
  uint8_t GetCompoType() const override { return LT_BUTTON; }

  int32_t GetState() const override { return state_; }
  void SetState(int32_t s) override { ChangeState(s, false); }
  int32_t StateCount() const override { return 4; }
  int32_t Phase() const { return phase_; }
  bool Selected() const { return selected_; }
  int32_t GroupIndex() const { return group_index_; }

  void Click();
  void SetSelected(bool v);
  void SetGroupIndex(int32_t g);
  void SetAllowAllUp(bool v);

  int32_t GetIntProp(int32_t index) const override;
  void SetIntProp(int32_t index, int32_t value) override;
  bool GetFlagProp(int32_t index) const override;
  void SetFlagProp(int32_t index, bool value) override;
  std::string GetStrProp(int32_t index) const override;
  void SetStrProp(int32_t index, const std::string& value) override;

  void LButtonDown() override;
  void LButtonUp() override;
  void MouseMove() override;
  void MouseLeave(TMiraControl* next) override;
  void KeyRepeatEvent() override;
  bool Update(int32_t frame_ms) override;
  void SaveToStream(TStream& s) const override;
  void LoadFromStream(TStream& s, int32_t version) override;

 protected:
  bool Repeats() const override { return state_ != kClicked; }

 private:
  // force: the clicked animation's own end, which leaves state 3 even while it runs.
  void ChangeState(int32_t s, bool force);
  // Shows frame 0 of the current state's list again.
  void RestartState();
  void SetStateSource(int32_t state, const std::string& file);
  // Makes the film of state s the control's motion; the one attached before waits for its state.
  void AttachFilmOf(int32_t s);
  bool HitsThis();
  void GroupUpdate();

  int32_t phase_ = 0;
  int32_t state_ = kNormal;
  int32_t return_state_ = kNormal;
  std::string hover_source_, pressed_source_, clicked_source_;
  int32_t group_index_ = 0;
  bool selected_ = false;
  bool allow_all_up_ = false;
  std::string on_notify_, on_idle_;
  // Films (".mmt" sources) of the states not shown now; state 0's is the control's own motion.
  std::array<std::unique_ptr<TMiraMotion>, 4> state_films_;
  int32_t film_state_ = kNormal;  // whose film is attached
};

}  // namespace mira
