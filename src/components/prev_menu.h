// The preview menu: image buttons laid out by a layout file, each shown through a picture child
// (and an overlay child beside it while it is hovered, left or clicked). The mouse or the arrow
// keys hover a button, a click or Enter chooses it; the choice goes to the script as the
// selection result and PR_ONSELECT, and once the click's pictures have played the menu scraps
// itself (PR_AUTOSCRAP) or says PR_ONPLAYEND.
#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "components/image_list.h"
#include "components/prev_menu_layout.h"
#include "scene/mira_control.h"

namespace mira {

class TMiraPrevImages;

class TMiraPrevMenu : public TMiraControl {
 public:
  explicit TMiraPrevMenu(TMiraBaseList* scene);
  ~TMiraPrevMenu() override;
  void Created() override;
  uint8_t GetCompoType() const override { return LT_PREVMENU; }

  // Reads the layout file and makes the buttons, freeing those of the source before.
  void SetSource(const std::string& file);
  int32_t Count() const { return int32_t(items_.size()); }
  int32_t Hover() const { return hover_; }
  int32_t PendingAnimations() const { return pending_; }
  // The button of a script's item: a number, or a name when it is not one; -1 when none.
  int32_t ItemIndex(const std::string& item) const;
  bool InRange(int32_t i) const { return i >= 0 && i < Count(); }
  bool GetEnabled(int32_t i) const { return InRange(i) && items_[size_t(i)].enabled; }
  void SetEnabled(int32_t i, bool on);
  // -1 or a button; ignored while a click's pictures play.
  void SetHover(int32_t i);
  void Click(int32_t i);
  // The picture children tell of their ends and of their going.
  void ImageEnded(TMiraPrevImages* image);
  void ImageGone(TMiraPrevImages* image);
  // The picture child of button i (for tests and drawing checks); null when there is none.
  TMiraPrevImages* ButtonImage(int32_t i) const { return InRange(i) ? items_[size_t(i)].image : nullptr; }
  TMiraPrevImages* ButtonOverlay(int32_t i) const { return InRange(i) ? items_[size_t(i)].overlay : nullptr; }

  int32_t GetIntProp(int32_t index) const override;
  void SetIntProp(int32_t index, int32_t value) override;
  bool GetFlagProp(int32_t index) const override;
  void SetFlagProp(int32_t index, bool value) override;
  std::string GetStrProp(int32_t index) const override;
  void SetStrProp(int32_t index, const std::string& value) override;
  bool IsEventSuppressed() const override { return closing_; }

  TMiraControl* HitTest(TPoint p, uint32_t mask) override;
  std::string GetCursorFile() const override;
  void LButtonDown() override;
  void LButtonUp() override;
  void RButtonDown() override;
  void MouseMove() override;
  void MouseLeave(TMiraControl* next) override;
  void KeyRepeatEvent() override;
  bool Update(int32_t frame_ms) override;
  void SaveToStream(TStream& s) const override;
  void LoadFromStream(TStream& s, int32_t version) override;

 private:
  // One button (TMiraPrevMenuData): its pictures with their names resolved, its state and its
  // children.
  struct TItem {
    TPrevMenuButton data;
    bool enabled = true;
    int32_t index = 0;
    TMiraPrevImages* image = nullptr;
    TMiraPrevImages* overlay = nullptr;
  };

  void ClearButtons();
  void MakeButtons(const TPrevMenuLayout& layout);
  void Hold(const std::string& file);
  TMiraPrevImages* NewPicture(int32_t x, int32_t y, int32_t priority);
  // What a button shows when nothing happens to it: normal, or its disabled picture.
  const std::string& RestingImage(const TItem& item) const;
  void ShowResting(TItem& item);
  // Shows file in the button's overlay (made when missing); an empty file removes the overlay.
  void ShowOverlay(TItem& item, const std::string& file, bool repeat, int32_t priority);
  void RemoveOverlay(TItem& item);
  void ShowHovered(TItem& item);
  void PlayClick(TItem& item);
  int32_t ButtonAt(int32_t x, int32_t y) const;
  // The next enabled button from i in steps of dir (wrapping), or -1 when none is enabled.
  int32_t NextEnabled(int32_t i, int32_t dir) const;
  std::vector<std::string> ItemArgs(int32_t i) const;
  void Finish();
  void Scrap();
  bool Accepts() const;

  std::string source_;
  std::vector<TItem> items_;
  std::vector<std::unique_ptr<TMiraImageList>> held_;
  std::set<std::string> held_names_;
  int32_t hover_ = -1, pressed_ = -1, pending_ = 0, clicked_ = -1;
  std::string on_select_, on_map_in_, on_map_out_, on_play_end_, on_idle_;
  bool autoscrap_ = false, rclick_scrap_ = false, paused_ = false;
  bool closing_ = false;
};

}  // namespace mira
