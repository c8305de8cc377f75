/*
 * Holds the popup menu's fixed table of items and the calls that act on them: a key pressed with
 * Alt is looked up to its item, and applying an item toggles full screen or writes its tag into
 * the view's target interval or frame divisor. The menu shows each item's check state and its
 * shortcut text.
 */
#include "shell/popup_menu.h"

#include "shell/form_view.h"

namespace mira {

namespace {

constexpr int32_t VK_RETURN = 0x0D;

}  // namespace

// Built once on first call. A table entry's address stays valid for the whole run, so callers may
// keep the pointer MenuItemOfShortcut returns.
const std::vector<TMenuItem>& PopupMenuItems() {
  // "FPS AUTO" is left out: nothing in the player would read its flag.
  static const std::vector<TMenuItem> items = {
      {"フルスクリーン", TMenuAction::FullScreen, 0, VK_RETURN},
      {"x1", TMenuAction::Interval, 16, '1'},
      {"x4", TMenuAction::Interval, 64, '2'},
      {"x8", TMenuAction::Interval, 128, '3'},
      {"No Wait", TMenuAction::Interval, 1, '4'},
      {"FPS 1/1", TMenuAction::Divisor, 1, '5'},
      {"FPS 1/2", TMenuAction::Divisor, 2, '6'},
      {"FPS 1/4", TMenuAction::Divisor, 4, '7'},
      {"FPS 1/10", TMenuAction::Divisor, 10, '8'},
  };
  return items;
}

// A linear search that returns the first item whose key matches.
const TMenuItem* MenuItemOfShortcut(int32_t vk) {
  for (const TMenuItem& item : PopupMenuItems())
    if (item.shortcut_vk == vk) return &item;
  return nullptr;
}

void ApplyMenuItem(TFormView& view, const TMenuItem& item) {
  switch (item.action) {
    case TMenuAction::FullScreen: view.SetFullScreen(!view.FullScreen()); break;
    // The tag is milliseconds; for example, "x4" sets the interval to 64.
    case TMenuAction::Interval: view.target_interval = item.tag; break;
    case TMenuAction::Divisor: view.frame_divisor = item.tag; break;
  }
}

bool MenuItemChecked(const TFormView& view, const TMenuItem& item) {
  switch (item.action) {
    case TMenuAction::FullScreen: return view.FullScreen();
    case TMenuAction::Interval: return view.target_interval == item.tag;
    case TMenuAction::Divisor: return view.frame_divisor == item.tag;
  }
  // Reached only for an action value outside the three the enum names.
  return false;
}

std::string MenuItemShortcutText(const TMenuItem& item) {
  if (item.shortcut_vk == VK_RETURN) return "Alt+Enter";
  // Shortcut keys other than Enter are ASCII digits, so '3' gives "Alt+3".
  return std::string("Alt+") + char(item.shortcut_vk);
}

}  // namespace mira
