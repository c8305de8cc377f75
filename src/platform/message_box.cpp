#include "platform/message_box.h"

#include <cstdio>

#include "common/cp932.h"

namespace mira::platform {
namespace {

MessageBoxHandler g_handler;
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
  MbResult answer = g_answer > 0 ? MbResult(g_answer) : DefaultButton(r.buttons);
  std::fprintf(stderr, "[%s] %s\n", Cp932ToUtf8(r.caption).c_str(), Cp932ToUtf8(r.text).c_str());
  return answer;
}

}  // namespace

MbResult ShowMessageBox(const MessageBoxRequest& request) {
  return g_handler ? g_handler(request) : StderrBox(request);
}

void SetMessageBoxHandler(MessageBoxHandler handler) { g_handler = std::move(handler); }
bool MessageBoxIsInteractive() { return static_cast<bool>(g_handler); }
void SetHeadlessAnswer(int answer) { g_answer = answer; }

}  // namespace mira::platform
