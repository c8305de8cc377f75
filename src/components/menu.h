// The pop-up menu: a list box that opens and closes (at once or growing over PR_DELAY ms), tells
// the script through its opening/closing events, closes on Escape or a right click when
// PR_RCLICKSCRAP is set, and frees itself once closed and its closing events are handled.
#pragma once
#include "components/list_box.h"

namespace mira {

class TMiraMenu : public TMiraCustomListBox {
 public:
  enum : uint8_t { kOpen = 0, kOpening = 1, kClosed = 2, kClosing = 3 };

  explicit TMiraMenu(TMiraBaseList* scene) : TMiraCustomListBox(scene) {}
  uint8_t GetCompoType() const override { return LT_MENU; }
  void Created() override;

  uint8_t OpenState() const { return open_state_; }
  int32_t AnimState() const { return anim_state_; }
  // 0 open at once, 1 open growing, 2 close at once, 3 close shrinking.
  void SetOpenState(int32_t kind);
  void Decide() override;

  bool IsEventSuppressed() const override { return closing_; }
  bool CloseOnRightClick() override;
  void KeyRepeatEvent() override;
  bool Update(int32_t frame_ms) override;

  int32_t GetIntProp(int32_t index) const override;
  void SetIntProp(int32_t index, int32_t value) override;
  bool GetFlagProp(int32_t index) const override;
  void SetFlagProp(int32_t index, bool value) override;
  std::string GetStrProp(int32_t index) const override;
  void SetStrProp(int32_t index, const std::string& value) override;
  void SaveToStream(TStream& s) const override;
  void LoadFromStream(TStream& s, int32_t version) override;

 private:
  // The menu's own opening and closing events go out even while it suppresses the others.
  void PostOwn(int32_t prop);
  void SetHeightOnly(int32_t h);
  void RefocusIfFocused();

  int32_t delay_ = 0;
  bool autoscrap_ = false, rclickscrap_ = false;
  uint8_t open_state_ = kClosed;
  int32_t anim_state_ = 0;
  int32_t full_height_ = 0;
  int64_t now_ = 0, start_ = 0;
  bool closing_ = false;
  std::string on_opening_, on_opened_, on_closing_, on_closed_;
};

}  // namespace mira
