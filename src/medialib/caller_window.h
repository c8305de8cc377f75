// Where the library's threads post their messages: the caller's main window, read through the
// variable whose address miraInit was given (so the caller may fill it later). Without one, nothing
// is posted, as a graph without a notification window reports nothing.
#pragma once
#include <cstdint>

#include "medialib/mira_exports.h"

namespace mira::medialib {

class CallerWindow {
 public:
  CallerWindow() = default;
  explicit CallerWindow(void* variable) : variable_(static_cast<const MiraMessageSink* const*>(variable)) {}

  // Any thread. False when there is no usable window to post to.
  bool Post(uint32_t message, uint32_t wparam, uint32_t lparam) const {
    const MiraMessageSink* w = variable_ ? *variable_ : nullptr;
    if (!w || !w->post) return false;
    w->post(w->context, message, wparam, lparam);
    return true;
  }

 private:
  const MiraMessageSink* const* variable_ = nullptr;
};

}  // namespace mira::medialib
