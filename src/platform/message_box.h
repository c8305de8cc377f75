// Message boxes. The texts are CP932 bytes. Without a window (headless runs, tools, tests) the box
// is written to stderr in UTF-8 and answered by the configured answer or its default button.
#pragma once
#include <functional>
#include <optional>
#include <string>

namespace mira::platform {

enum class MbButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MbIcon { None, Information, Warning, Error, Question };
enum class MbResult { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

struct MessageBoxRequest {
  std::string caption;
  std::string text;
  MbButtons buttons = MbButtons::Ok;
  MbIcon icon = MbIcon::None;
};

MbResult ShowMessageBox(const MessageBoxRequest& request);
inline MbResult ShowMessageBox(std::string caption, std::string text, MbButtons buttons = MbButtons::Ok,
                               MbIcon icon = MbIcon::None) {
  return ShowMessageBox({std::move(caption), std::move(text), buttons, icon});
}

// The display installs its own box; nullptr returns to the stderr box. A box that cannot be
// shown (nullopt) is answered as the stderr box answers, and from then on the boxes count as
// not interactive.
using MessageBoxHandler = std::function<std::optional<MbResult>(const MessageBoxRequest&)>;
void SetMessageBoxHandler(MessageBoxHandler handler);
// True when a person answers the boxes (a display installed a box that can be shown). Loops that
// ask again until something changes end instead when nobody can change anything.
bool MessageBoxIsInteractive();
// The answer of the stderr box: a fixed result, or (0) the default button (the first one).
void SetHeadlessAnswer(int answer);

}  // namespace mira::platform
