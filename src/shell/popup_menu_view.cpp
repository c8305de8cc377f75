#include "shell/popup_menu_view.h"

#include <algorithm>
#include <utility>

#include "graphics/dibx.h"
#include "platform/window_events.h"
#include "shell/dialog_painter.h"

namespace mira {

namespace {

constexpr int32_t kVkReturn = 0x0D, kVkEscape = 0x1B, kVkUp = 0x26, kVkDown = 0x28;
constexpr int32_t kBorder = 3;          // the raised frame and a pixel of face inside it
constexpr int32_t kCheckColumn = 18;    // the ticks' column left of the captions
constexpr int32_t kShortcutGap = 24;    // between the longest caption and the shortcuts
constexpr int32_t kRightMargin = 12;
constexpr int32_t kSeparatorHeight = 8;

// Where a menu of `size` opens at `at` on a picture of `limit`: after the pointer, or before it
// where it would run past the end, and never before the start.
int32_t Place(int32_t at, int32_t size, int32_t limit) {
  at = std::clamp(at, 0, std::max(0, limit - 1));  // a pointer last seen off the picture
  if (at + size <= limit) return at;
  return std::max(0, at - size >= 0 ? at - size : limit - size);
}

}  // namespace

TPopupMenuView::TPopupMenuView(std::vector<TMenuEntry> entries, int32_t x, int32_t y, int32_t width, int32_t height,
                               TDialogPainter& painter)
    : entries_(std::move(entries)), mouse_x_(x), mouse_y_(y), open_x_(x), open_y_(y) {
  const int32_t row_height = painter.LineHeight() + 4;
  int32_t captions = 0, shortcuts = 0, total_height = 2 * kBorder;
  for (const TMenuEntry& e : entries_) {
    captions = std::max(captions, painter.TextWidth(e.caption));
    shortcuts = std::max(shortcuts, painter.TextWidth(e.shortcut));
    total_height += e.caption.empty() ? kSeparatorHeight : row_height;
  }
  const int32_t total_width = 2 * kBorder + kCheckColumn + captions + kShortcutGap + shortcuts + kRightMargin;
  const int32_t left = Place(x, total_width, width), top = Place(y, total_height, height);
  bounds_ = Rect(left, top, left + total_width, top + total_height);
  caption_x_ = left + kBorder + kCheckColumn;
  shortcut_right_ = bounds_.Right - kBorder - kRightMargin;
  int32_t row_top = top + kBorder;
  for (const TMenuEntry& e : entries_) {
    int32_t h = e.caption.empty() ? kSeparatorHeight : row_height;
    rows_.push_back(Rect(left + kBorder, row_top, bounds_.Right - kBorder, row_top + h));
    row_top += h;
  }
}

int32_t TPopupMenuView::EntryAt(int32_t x, int32_t y) const {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (!entries_[i].caption.empty() && Contains(rows_[i], x, y)) return int32_t(i);
  return -1;
}

void TPopupMenuView::Finish(int32_t chosen) {
  if (!open_) return;
  open_ = false;
  chosen_ = chosen;
  changed_ = true;
}

// The next item up or down, round the ends, over the separators.
void TPopupMenuView::Step(int32_t direction) {
  const int32_t n = int32_t(entries_.size());
  int32_t i = highlight_ < 0 ? (direction > 0 ? -1 : n) : highlight_;
  for (int32_t tries = 0; tries < n; ++tries) {
    i = ((i + direction) % n + n) % n;
    if (!entries_[size_t(i)].caption.empty()) {
      highlight_ = i;
      changed_ = true;
      return;
    }
  }
}

void TPopupMenuView::MouseMove(int32_t x, int32_t y) {
  mouse_x_ = x;
  mouse_y_ = y;
  if (x != open_x_ || y != open_y_) armed_ = true;
  if (!open_) return;
  int32_t under = EntryAt(x, y);
  if (under != highlight_) {
    highlight_ = under;
    changed_ = true;
  }
}

// A press outside the menu closes it; a release over an item chooses it, so that the press that
// opened the menu can be dragged onto an item and let go there. Where the menu had to open under
// the pointer, the release of that press where it began chooses nothing.
void TPopupMenuView::MouseDown(bool) {
  if (!open_) return;
  if (!Contains(bounds_, mouse_x_, mouse_y_)) return Finish(-1);
  armed_ = true;
}

void TPopupMenuView::MouseUp(bool) {
  if (!open_ || !armed_) return;
  int32_t under = EntryAt(mouse_x_, mouse_y_);
  if (under >= 0) Finish(under);
}

void TPopupMenuView::KeyDown(int32_t vk) {
  if (!open_) return;
  switch (vk) {
    case kVkUp: return Step(-1);
    case kVkDown: return Step(1);
    case kVkReturn: return Finish(highlight_);
    case kVkEscape: return Finish(-1);
    default: return;
  }
}

void TPopupMenuView::Draw(TDialogPainter& painter, TCustomDIBX& target) {
  using namespace dialog_colours;
  TCustomDIBX& s = painter.Surface();
  s.SetSize(bounds_.Width(), bounds_.Height(), 32);
  const int32_t dx = -bounds_.Left, dy = -bounds_.Top, line = painter.LineHeight();
  s.Fill(kFace);
  painter.RaisedFrame(Rect(0, 0, bounds_.Width(), bounds_.Height()));
  for (size_t i = 0; i < entries_.size(); ++i) {
    const TMenuEntry& e = entries_[i];
    const TRect r = Rect(rows_[i].Left + dx, rows_[i].Top + dy, rows_[i].Right + dx, rows_[i].Bottom + dy);
    if (e.caption.empty()) {
      painter.Separator(r.Left + 1, r.Right - 1, r.Top + kSeparatorHeight / 2 - 1);
      continue;
    }
    const bool lit = int32_t(i) == highlight_;
    if (lit) s.FillRect(r, kHighlight);
    const uint32_t ink = lit ? kHighlightText : kText;
    const int32_t text_y = r.Top + (r.Height() - line) / 2;
    if (e.checked) painter.Tick(r.Left + (kCheckColumn - 7) / 2, r.Top + (r.Height() - 7) / 2, ink);
    painter.TextIn(caption_x_ + dx, text_y, e.caption, ink);
    painter.TextIn(shortcut_right_ + dx - painter.TextWidth(e.shortcut), text_y, e.shortcut, ink);
  }
  target.Draw(bounds_.Left, bounds_.Top, &s, Rect(0, 0, bounds_.Width(), bounds_.Height()), false, false, false);
  changed_ = false;
}

platform::WindowEvents TPopupMenuView::Routes() {
  platform::WindowEvents ev;
  ev.mouse_move = [this](int32_t x, int32_t y) { MouseMove(x, y); };
  ev.mouse_down = [this](bool left) { MouseDown(left); };
  ev.mouse_up = [this](bool left) { MouseUp(left); };
  ev.key_down = [this](int32_t vk) { KeyDown(vk); };
  // The player's own keys wait until the menu has closed.
  ev.shortcut = [](int32_t) { return true; };
  ev.menu = [] {};
  return ev;
}

}  // namespace mira
