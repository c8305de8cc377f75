// The text list: one item per line of PR_TEXT, drawn through two label lists (normal and hover
// style), a highlighted item that follows the mouse and the arrow keys, TopIndex scrolling, check
// flags, and the choice handed to the script (PR_INDEX, "@SelStr"/"@SelIndex", PR_ONSELECT).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "components/image_list.h"
#include "components/list_frame.h"
#include "scene/mira_control.h"
#include "text/label_list.h"

namespace mira {

class TMiraCustomListBox : public TMiraControl {
 public:
  explicit TMiraCustomListBox(TMiraBaseList* scene);
  ~TMiraCustomListBox() override;
  void Created() override;

  int32_t Count() const { return int32_t(items_.size()); }
  const std::string& Item(int32_t i) const { return items_[size_t(i)]; }
  int32_t Hover() const { return hover_; }
  int32_t TopIndex() const { return top_index_; }
  // Held to 0 .. max(0, Count - RowCount).
  void SetTopIndex(int32_t top);
  // -1 or an item; PR_INDEX goes back to -1 when it changes.
  void SetHover(int32_t h);
  void SetText(const std::string& text);
  bool GetCheck(int32_t i) const { return i >= 0 && i < Count() && checks_[size_t(i)] != 0; }
  void SetCheck(int32_t i, bool on);
  // Width of a scroll-bar cell (0 without a scroll-bar picture).
  int32_t CellWidth() const;
  // Width of the check picture (0 without one); its column lies left of the item texts.
  int32_t CheckWidth() const;
  // Chooses the hovered item.
  virtual void Decide();
  // The item under the screen point, or -1.
  int32_t ItemAt(TPoint p);
  void Relayout();

  int32_t GetIntProp(int32_t index) const override;
  void SetIntProp(int32_t index, int32_t value) override;
  bool GetFlagProp(int32_t index) const override;
  void SetFlagProp(int32_t index, bool value) override;
  std::string GetStrProp(int32_t index) const override;
  void SetStrProp(int32_t index, const std::string& value) override;

  void Draw() override;
  void LButtonDown() override;
  void LButtonUp() override;
  void MouseMove() override;
  void KeyRepeatEvent() override;
  bool Update(int32_t frame_ms) override;
  void SaveToStream(TStream& s) const override;
  void LoadFromStream(TStream& s, int32_t version) override;

 protected:
  // RowCount as arithmetic uses it: at least 1.
  int32_t Rows() const { return std::max(row_count_, 1); }
  int32_t VisibleRows() const { return std::min(Rows(), Count()); }
  int32_t ItemHeight();
  // Keeps the hovered item in view with the least scrolling.
  void FollowHover();
  // The list-box keys (arrows, pages); the menu adds its own before them.
  void ListKeys();
  void ScrollRepeat(int32_t frame_ms);
  bool relayout_ = false;

 private:
  void ApplyFonts();
  TRect ItemArea();
  // Screen rectangle of an item's row, empty when the item is not shown.
  TRect RowRect(int32_t item);
  void SetScrollSource(const std::string& file);
  void SetCheckSource(const std::string& file);
  void DrawCheck(TCustomDIBX& surface, int32_t x, int32_t y, int32_t row_height);
  int32_t CellHeight() const;
  bool HasScrollBar() const;
  TRect BarPart(int32_t part);
  bool OnPart(int32_t part);
  bool ScrollBarDown();
  void ScrollStep();
  void DragThumb();
  void DrawScrollBar(TCustomDIBX& surface);

  std::vector<std::string> items_;
  std::vector<uint8_t> checks_;
  TTpLabelList normal_, hover_list_;
  std::string text_;
  int32_t border_width_ = 0, border_color_ = -1, line_space_ = 0, margin_x_ = 0, margin_y_ = 0, halign_ = 0;
  int32_t alpha_ = 255, row_count_ = 0, top_index_ = 0, hover_ = -1, index_ = -1, drag_mode_ = -1;
  std::string font_name_;
  int32_t font_height_ = 16, font_style_ = 0, font_color_ = 0xFFFFFF, font_border_color_ = 0,
          font_shadow_color_ = 0, font_border_ = 0, font_shadow_ = 0, hover_border_ = 0, hover_border_color_ = 0,
          hover_shadow_ = 0, hover_shadow_color_ = 0, anti_alias_ = 3;
  bool paused_ = false;
  std::string on_select_, on_idle_;
  int32_t item_height_ = -1;  // -1: to be measured
  TListFrame frame_{this};
  TMiraImageList scroll_{this};
  std::string scroll_source_;
  TMiraImageList check_{this};
  std::string check_source_;
  int32_t grab_ = 0, repeat_ = 0;
  bool step_held_ = false;

 protected:
  // The hover style's colours belong to the menu; the list box draws its hover items with them
  // when it has them.
  int32_t hover_font_color_ = -1, hover_font_style_ = -1, hover_color_ = -1;
};

}  // namespace mira
