// The settings dialog "動作設定" as a window: the dialog's controls laid out, drawn with the
// dialog painter and worked by mouse and keyboard the way Windows dialogs are (Tab moves the
// keyboard between controls, the underlined letters reach their control, Enter is OK, Escape
// and closing the window are キャンセル). OK writes game.ini beside the program.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/rect.h"
#include "shell/form_config.h"

namespace mira {

namespace platform {
class Display;
struct WindowEvents;
}  // namespace platform
class TDialogPainter;
struct TInputEvent;
struct TShellOptions;

class TConfigDialog {
 public:
  static constexpr int32_t kWidth = 280, kHeight = 150;

  explicit TConfigDialog(const platform::IniFile& ini) : form_(ini) {}

  const TFormConfig& Form() const { return form_; }
  // True from creation until the dialog closes, by any means.
  bool Showing() const { return showing_; }
  // Closed with OK.
  bool Accepted() const { return accepted_; }
  // Set when something the window shows changed since the last Draw.
  bool Changed() const { return changed_; }

  void Draw(TDialogPainter& painter);

  // Input in dialog coordinates and Windows virtual-key codes.
  void MouseMove(int32_t x, int32_t y);
  void MouseDown(bool left);
  void MouseUp(bool left);
  void KeyDown(int32_t vk);
  void KeyUp(int32_t vk);
  // The window's close box.
  void Close() { Finish(false); }
  // The input routes of a window showing the dialog.
  platform::WindowEvents Routes();

 private:
  enum class Control { None, Check, Track, Ok, Cancel };

  Control At(int32_t x, int32_t y) const;
  bool Usable(Control c) const;
  void Focus(Control c);
  void MoveFocus(bool backwards);
  void SetPosition(int32_t position);
  void Finish(bool ok);
  void TrackTo(int32_t x);

  TFormConfig form_;
  bool showing_ = true, accepted_ = false, changed_ = true;
  Control focus_ = Control::Check;
  Control pressed_ = Control::None;  // where the left button went down
  bool dragging_ = false;            // the slider's thumb follows the pointer
  bool shift_ = false;
  int32_t mouse_x_ = -1, mouse_y_ = -1;
};

// OK's writing: the dialog's settings into [Sound] of game.ini in `program_folder`, keeping the
// file's other settings; false with a reason in `error` when it could not be written.
bool SaveDialogSettings(const TConfigDialog& dialog, const std::string& program_folder, std::string& error);

// The "/config" start: the dialog in a window (or, with --headless, on the headless display
// with the scripted input, ending when the script has nothing more for it), then OK's writing.
// The exit code: 1 when game.ini could not be written or a screenshot failed, else 0.
int RunConfigDialog(const TShellOptions& options, std::vector<TInputEvent> events);

}  // namespace mira
