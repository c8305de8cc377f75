/*
 * Sends message boxes to an installed handler and falls back to a stderr box. g_handler_failed
 * records the first time a handler returns nullopt and stays set until a handler is installed
 * again.
 */
#include "platform/message_box.h"

#include <cstdio>

#include "common/cp932.h"

namespace mira::platform {
namespace {

MessageBoxHandler g_handler;
bool g_handler_failed = false;
int g_answer = 0;

MbResult DefaultButton(MbButtons buttons) {
  switch (buttons) {
    case MbButtons::Ok:
    case MbButtons::OkCancel: return MbResult::Ok;
    case MbButtons::YesNo:
    case MbButtons::YesNoCancel: return MbResult::Yes;
  }
  return MbResult::Ok;
}

MbResult StderrBox(const MessageBoxRequest& r) {
  // A positive g_answer is cast to MbResult as given; 0 or less picks the first button.
  MbResult answer = g_answer > 0 ? MbResult(g_answer) : DefaultButton(r.buttons);
  std::fprintf(stderr, "[%s] %s\n", Cp932ToUtf8(r.caption).c_str(), Cp932ToUtf8(r.text).c_str());
  return answer;
}

}  // namespace

MbResult ShowMessageBox(const MessageBoxRequest& request) {
  if (g_handler) {
    if (std::optional<MbResult> answer = g_handler(request)) return *answer;
    // After the handler fails, the request is still answered by the stderr box.
    g_handler_failed = true;
  }
  return StderrBox(request);
}

void SetMessageBoxHandler(MessageBoxHandler handler) {
  g_handler = std::move(handler);
  g_handler_failed = false;
}

bool MessageBoxIsInteractive() { return g_handler && !g_handler_failed; }
void SetHeadlessAnswer(int answer) { g_answer = answer; }

}  // namespace mira::platform
