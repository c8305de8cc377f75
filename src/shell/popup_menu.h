// The main window's popup menu: full screen, the frame loop's target interval and the drawing
// divisor. The window offers each item as a key pressed with Alt, and the whole menu on a right
// click with Ctrl held (see the README).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mira {

class TFormView;

enum class TMenuAction { FullScreen, Interval, Divisor };

struct TMenuItem {
  const char* caption;  // CP932
  TMenuAction action;
  int32_t tag;          // the interval in ms, or the divisor
  int32_t shortcut_vk;  // the virtual key pressed with Alt
};

// In the menu's order.
const std::vector<TMenuItem>& PopupMenuItems();
// The item a key pressed with Alt stands for, or nullptr.
const TMenuItem* MenuItemOfShortcut(int32_t vk);
void ApplyMenuItem(TFormView& view, const TMenuItem& item);
// Shown checked: full screen while it is on, the interval and divisor in use.
bool MenuItemChecked(const TFormView& view, const TMenuItem& item);
// The item's key as the menu shows it: "Alt+Enter", "Alt+1" …
std::string MenuItemShortcutText(const TMenuItem& item);

}  // namespace mira
