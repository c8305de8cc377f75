/*
 * Runs the sound settings dialog as a state machine fed by mouse and keyboard events and drawn on
 * demand. The input handlers update focus, the pressed control, dragging and the form's values,
 * and set changed_ whenever the picture would differ; Draw paints from that state and clears
 * changed_. The pointer handlers use the position of the last MouseMove, so a move must come
 * before a press for the press to land on the right control. Finish ends the dialog only once and
 * records whether it was accepted; SaveDialogSettings then writes the form into game.ini.
 */
#include "shell/config_dialog.h"

#include <algorithm>
#include <cstdlib>

#include "platform/host_files.h"
#include "platform/ini_file.h"
#include "platform/window_events.h"
#include "shell/dialog_painter.h"

namespace mira {

namespace {

constexpr int32_t kVkTab = 0x09, kVkReturn = 0x0D, kVkShift = 0x10, kVkEscape = 0x1B, kVkSpace = 0x20;
constexpr int32_t kVkPageUp = 0x21, kVkPageDown = 0x22, kVkEnd = 0x23, kVkHome = 0x24;
constexpr int32_t kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28;
// The underlined letters of the check box and of the delay's label.
constexpr int32_t kVkSound = 'S', kVkDelay = 'D';

const char* const kCheckCaption = "DirectSoundを使用する(&S)";
const char* const kDelayCaption = "サウンドの遅延時間(&D)：";
const char* const kOkCaption = "OK";
const char* const kCancelCaption = "キャンセル";

// The controls' places in the dialog.
constexpr TRect kCheckArea{16, 12, 264, 32};  // the box and its caption answer the mouse
constexpr int32_t kBoxX = 16, kBoxY = 16, kCheckTextX = 34;
constexpr int32_t kDelayX = 16, kDelayY = 44;
constexpr TRect kTrackArea{12, 64, 204, 94};
constexpr int32_t kInfoRight = 264, kInfoY = 70;
constexpr TRect kOkArea{104, 114, 179, 137};
constexpr TRect kCancelArea{189, 114, 264, 137};

}  // namespace

// The four areas do not overlap, so the order of the tests does not change the answer.
TConfigDialog::Control TConfigDialog::At(int32_t x, int32_t y) const {
  if (Contains(kCheckArea, x, y)) return Control::Check;
  if (Contains(kTrackArea, x, y)) return Control::Track;
  if (Contains(kOkArea, x, y)) return Control::Ok;
  if (Contains(kCancelArea, x, y)) return Control::Cancel;
  return Control::None;
}

bool TConfigDialog::Usable(Control c) const {
  // The slider takes focus and clicks only while the form enables the delay; None is never usable.
  return c != Control::None && (c != Control::Track || form_.DelayEnabled());
}

void TConfigDialog::Focus(Control c) {
  // A shortcut or click aimed at the disabled slider leaves focus where it was.
  if (!Usable(c) || c == focus_) return;
  focus_ = c;
  changed_ = true;
}

void TConfigDialog::MoveFocus(bool backwards) {
  static const Control kOrder[] = {Control::Check, Control::Track, Control::Ok, Control::Cancel};
  constexpr int n = 4;
  // At step n the search comes back to the focused control itself, which Focus ignores.
  int at = int(std::find(kOrder, kOrder + n, focus_) - kOrder);
  for (int step = 1; step <= n; ++step) {
    // The double modulo keeps the index in 0..3 going backwards: from Check (0) one step back
    // gives (-1 % 4 + 4) % 4 = 3, Cancel.
    Control next = kOrder[((at + (backwards ? -step : step)) % n + n) % n];
    if (Usable(next)) return Focus(next);
  }
}

void TConfigDialog::SetPosition(int32_t position) {
  if (!form_.DelayEnabled()) return;
  int32_t before = form_.Position();
  form_.SetPosition(position);
  // Only a position that actually changed asks for a redraw.
  if (form_.Position() != before) changed_ = true;
}

void TConfigDialog::Finish(bool ok) {
  // A second close is ignored, so the first result (OK or cancel) stands.
  if (!showing_) return;
  showing_ = false;
  accepted_ = ok;
  changed_ = true;
}

// The thumb goes to the position nearest the pointer.
void TConfigDialog::TrackTo(int32_t x) {
  // Every position is checked against the pointer; on a tie the lower position is kept because
  // only a strictly nearer one replaces it.
  int32_t count = TFormConfig::kMaxPosition - TFormConfig::kMinPosition + 1, best = 0;
  for (int32_t i = 1; i < count; ++i)
    if (std::abs(TDialogPainter::TrackX(kTrackArea, count, i) - x) <
        std::abs(TDialogPainter::TrackX(kTrackArea, count, best) - x))
      best = i;
  SetPosition(TFormConfig::kMinPosition + best);
}

void TConfigDialog::MouseMove(int32_t x, int32_t y) {
  mouse_x_ = x;
  mouse_y_ = y;
  if (dragging_) TrackTo(x);
  if (pressed_ != Control::None) changed_ = true;  // a held button looks pressed only under the pointer
}

void TConfigDialog::MouseDown(bool left) {
  if (!left || !showing_) return;
  Control c = At(mouse_x_, mouse_y_);
  if (!Usable(c)) return;
  pressed_ = c;
  Focus(c);
  changed_ = true;
  if (c != Control::Track) return;
  int32_t count = TFormConfig::kMaxPosition - TFormConfig::kMinPosition + 1;
  int32_t thumb = TDialogPainter::TrackX(kTrackArea, count, form_.Position() - TFormConfig::kMinPosition);
  // A press within 5 pixels of the thumb's x starts a drag; farther away it steps by one position.
  if (std::abs(mouse_x_ - thumb) <= 5) {
    dragging_ = true;  // on the thumb: it follows the pointer
  } else {
    SetPosition(form_.Position() + (mouse_x_ < thumb ? -1 : 1));  // beside it: one page towards the pointer
  }
}

void TConfigDialog::MouseUp(bool left) {
  if (!left) return;
  // The press state is cleared on every left release, even after the dialog has closed, so no
  // button stays drawn pressed.
  Control released = At(mouse_x_, mouse_y_), pressed = pressed_;
  pressed_ = Control::None;
  dragging_ = false;
  changed_ = true;
  // A click counts only when the button is released over the control it went down on; a press and
  // release on the slider does nothing more.
  if (released != pressed || !showing_) return;
  if (pressed == Control::Check) form_.SetCheckSound(!form_.CheckSound());
  if (pressed == Control::Ok) Finish(true);
  if (pressed == Control::Cancel) Finish(false);
}

void TConfigDialog::KeyDown(int32_t vk) {
  if (!showing_) return;
  switch (vk) {
    case kVkShift: shift_ = true; return;
    case kVkTab: return MoveFocus(shift_);
    // Enter cancels only while Cancel has focus; with focus on the check box or the slider it
    // accepts.
    case kVkReturn: return Finish(focus_ != Control::Cancel);  // OK is the default button
    case kVkEscape: return Finish(false);
    case kVkSpace:
      if (focus_ == Control::Check) {
        form_.SetCheckSound(!form_.CheckSound());
        changed_ = true;
      }
      if (focus_ == Control::Ok || focus_ == Control::Cancel) Finish(focus_ == Control::Ok);
      return;
    // The letter alone toggles the check box as well as focusing it, the same as a click.
    case kVkSound:
      Focus(Control::Check);
      form_.SetCheckSound(!form_.CheckSound());
      changed_ = true;
      return;
    case kVkDelay: return Focus(Control::Track);
    default: break;
  }
  // Arrow, page, Home and End keys act only on a focused slider.
  if (focus_ != Control::Track) return;
  int32_t p = form_.Position();
  switch (vk) {
    case kVkLeft:
    case kVkUp:
    case kVkPageUp: return SetPosition(p - 1);
    case kVkRight:
    case kVkDown:
    case kVkPageDown: return SetPosition(p + 1);
    case kVkHome: return SetPosition(TFormConfig::kMinPosition);
    case kVkEnd: return SetPosition(TFormConfig::kMaxPosition);
    default: return;
  }
}

void TConfigDialog::KeyUp(int32_t vk) {
  if (vk == kVkShift) shift_ = false;
}

void TConfigDialog::Draw(TDialogPainter& painter) {
  using namespace dialog_colours;
  bool held_here = pressed_ != Control::None && At(mouse_x_, mouse_y_) == pressed_;
  int32_t line = painter.LineHeight();
  painter.Background();

  painter.CheckBox(kBoxX, kBoxY, form_.CheckSound(), held_here && pressed_ == Control::Check, true);
  // Centres the caption on the 13-pixel box: with a 16-pixel line, (13 - 16) / 2 truncates to -1,
  // so the text starts at y 15.
  int32_t text_y = kBoxY + (13 - line) / 2;
  painter.Text(kCheckTextX, text_y, kCheckCaption, true);
  if (focus_ == Control::Check)
    painter.FocusFrame(Rect(kCheckTextX - 2, text_y - 1, kCheckTextX + painter.TextWidth(kCheckCaption) + 2,
                            text_y + line + 1));

  bool delay = form_.DelayEnabled();
  painter.Text(kDelayX, kDelayY, kDelayCaption, delay);
  int32_t count = TFormConfig::kMaxPosition - TFormConfig::kMinPosition + 1;
  painter.TrackBar(kTrackArea, count, form_.Position() - TFormConfig::kMinPosition, delay);
  if (focus_ == Control::Track) painter.FocusFrame(kTrackArea);
  std::string info = form_.DelayLabel();
  // The delay label is right-aligned to kInfoRight by subtracting its drawn width.
  painter.Text(kInfoRight - painter.TextWidth(info), kInfoY, info, delay);

  // The default frame sits on the button Enter would press.
  bool cancel_default = focus_ == Control::Cancel;
  painter.Button(kOkArea, kOkCaption, !cancel_default, held_here && pressed_ == Control::Ok, focus_ == Control::Ok);
  painter.Button(kCancelArea, kCancelCaption, cancel_default, held_here && pressed_ == Control::Cancel,
                 focus_ == Control::Cancel);
  // Cleared only after painting, so a change made by input arriving afterwards is not lost.
  changed_ = false;
}

platform::WindowEvents TConfigDialog::Routes() {
  platform::WindowEvents ev;
  ev.mouse_move = [this](int32_t x, int32_t y) { MouseMove(x, y); };
  ev.mouse_down = [this](bool left) { MouseDown(left); };
  ev.mouse_up = [this](bool left) { MouseUp(left); };
  ev.key_down = [this](int32_t vk) { KeyDown(vk); };
  ev.key_up = [this](int32_t vk) { KeyUp(vk); };
  // Alt with an underlined letter reaches its control, as the letter alone does.
  ev.shortcut = [this](int32_t vk) {
    // Only the two underlined letters are claimed; the false return reports any other key as not
    // handled.
    if (vk != kVkSound && vk != kVkDelay) return false;
    KeyDown(vk);
    return true;
  };
  return ev;
}

bool SaveDialogSettings(const TConfigDialog& dialog, const std::string& program_folder, std::string& error) {
  std::string path = program_folder + "game.ini";
  platform::IniFile ini;
  // A file that is there but cannot be read keeps what it holds: writing would lose it.
  if (!ini.Load(path) && (platform::FileExists(path) || platform::DirectoryExists(path))) {
    error = "cannot be read";
    return false;
  }
  dialog.Form().WriteTo(ini);
  return ini.Save(path, error);
}

}  // namespace mira
