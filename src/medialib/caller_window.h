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
  explicit CallerWindow(void* variable) : variable_(static_cast<const MiraWindow* const*>(variable)) {}

  // Any thread. False when there is no usable window to post to.
  bool Post(uint32_t message, uint32_t wparam, uint32_t lparam) const {
    const MiraWindow* w = variable_ ? *variable_ : nullptr;
    if (!w || w->version < MIRA_WINDOW_VERSION || w->size < sizeof(MiraWindow) || !w->post) return false;
    MiraMessage m{0, message, wparam, lparam};
    w->post(w->context, &m);
    return true;
  }

 private:
  const MiraWindow* const* variable_ = nullptr;
};

}  // namespace mira::medialib
