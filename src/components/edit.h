// Text entry: TMiraEdit (one line) and TMiraMemo (many lines, wrapped, with a vertical scroll
// bar). They stand where the desktop's native entry controls stood over the game picture: they
// are drawn over the presented picture, never into the scene's surfaces (which flips copy), the
// keyboard goes to the entry that holds it and clicks inside them never reach the scene. The
// process's TTextEntryHost (text_entry_host.h) routes the window's input to them and draws them.
#pragma once
#include <cstdint>
#include <string>

#include "components/text_entry_model.h"
#include "components/text_entry_view.h"
#include "scene/mira_control.h"

namespace mira {

class TMiraTextEntry : public TMiraControl {
 public:
  TMiraTextEntry(TMiraBaseList* scene, bool multi_line);
  ~TMiraTextEntry() override;

  const TTextEntryModel& Model() const { return model_; }
  const std::string& Composition() const { return composition_; }
  bool Enabled() const { return enabled_; }
  bool ReadOnly() const { return read_only_; }
  // Shown over the game: visible, with a visible parent, on the active screen.
  bool NativeVisible() const { return native_visible_; }
  bool HasKeyboard() const;
  // The area it covers in picture pixels (the view's zoom applied).
  TRect PanelRect();
  int32_t Zoom() const;

  // Input from the host. A key press (auto-repeats included) first posts OnNotify with the
  // Windows key code and the text as it stands, then edits.
  void KeyPress(int32_t vk, bool shift, bool ctrl);
  void Commit(const std::string& cp932);
  void Compose(const std::string& cp932);
  void PointerDown(int32_t x, int32_t y, bool extend);
  void PointerDrag(int32_t x, int32_t y);
  // Takes the keyboard (and with it the scene's focus) when shown and enabled.
  void TakeKeyboard();
  // The caret's rectangle in picture pixels, for the input method's candidate window.
  TRect CaretRect();
  void DrawOn(TCustomDIBX& picture, const TRect& clip);

  int32_t GetIntProp(int32_t index) const override;
  void SetIntProp(int32_t index, int32_t value) override;
  bool GetFlagProp(int32_t index) const override;
  void SetFlagProp(int32_t index, bool value) override;
  std::string GetStrProp(int32_t index) const override;
  void SetStrProp(int32_t index, const std::string& value) override;

  void SetVisible(bool visible) override;
  void SetParent(TMiraControl* parent) override;
  void PositionChanged() override;
  void FocusGained() override;
  TMiraControl* FindFocusTarget() override;
  bool Update(int32_t frame_ms) override;
  void SaveToStream(TStream& s) const override;
  void LoadFromStream(TStream& s, int32_t version) override;

 protected:
  virtual bool IsMemo() const { return false; }

 private:
  // Where the native control is placed and whether it shows.
  void Reposition();
  void SetText(const std::string& text);
  void Changed();  // the picture of the entry changed
  void Relayout();
  size_t DisplayCaret() const { return model_.Caret() + composition_.size(); }
  size_t DisplayPos(size_t pos) const { return pos < model_.Caret() ? pos : pos + composition_.size(); }
  size_t ModelPos(size_t display) const;
  size_t PosAtPoint(int32_t x, int32_t y);
  void MoveVertically(int32_t rows, bool extend);
  void MoveInRow(bool to_end, bool extend);
  void Copy() const;
  void Paste();
  TEntryLook Look() const;

  TTextEntryModel model_;
  std::string on_notify_;
  std::string font_name_ = "ＭＳ Ｐゴシック";
  int32_t font_height_ = -12;
  uint8_t font_style_ = 0;
  int32_t font_color_ = kClWindowText, color_ = kClWindow;
  bool read_only_ = false, enabled_ = true;
  uint8_t halign_ = 0;
  bool native_visible_ = false;
  std::string composition_;  // CP932, shown at the caret, not part of the text
  TTextEntryView view_;
  bool layout_dirty_ = true;
  int32_t layout_zoom_ = 100;
  TRect shown_rect_{};
};

class TMiraEdit : public TMiraTextEntry {
 public:
  explicit TMiraEdit(TMiraBaseList* scene) : TMiraTextEntry(scene, false) {}
  uint8_t GetCompoType() const override { return LT_EDIT; }
};

class TMiraMemo : public TMiraTextEntry {
 public:
  explicit TMiraMemo(TMiraBaseList* scene) : TMiraTextEntry(scene, true) {}
  uint8_t GetCompoType() const override { return LT_MEMO; }

 protected:
  bool IsMemo() const override { return true; }
};

}  // namespace mira
