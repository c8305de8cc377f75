/*
 * Implements a scrolling text list whose items come from splitting PR_TEXT at line breaks; each
 * item is held twice, in a normal and a hover label list, so the highlighted row can draw in a
 * different style. Changes to fonts, sizes, pictures or rows only set relayout_; Update then
 * refits the bounds to the content before drawing. Mouse input runs through drag_mode_: -1 idle, 0
 * dragging the thumb, 1 to 4 a held up button, down button, upper track or lower track, 5 a press
 * on the items that chooses at release. Keys move the hover, and save and load write and read the
 * same fields in one fixed order.
 */
#include "components/list_box.h"

#include <algorithm>

#include "common/error.h"
#include "components/component_context.h"
#include "components/rime_collection.h"
#include "data/file_manager.h"
#include "data/encodings.h"
#include "data/stream.h"
#include "graphics/dibx.h"
#include "scene/mira_base.h"
#include "scene/mira_base_list.h"

namespace mira {

namespace {

// Upper bound for RowCount from scripts and records; SetIntProp and LoadFromStream both clamp to
// it.
constexpr int32_t kMaxRowCount = 100000;

}  // namespace

// Runs ApplyFonts so both label lists carry the default font fields before any text arrives.
TMiraCustomListBox::TMiraCustomListBox(TMiraBaseList* scene) : TMiraControl(scene) { ApplyFonts(); }

TMiraCustomListBox::~TMiraCustomListBox() = default;

// Lists are chosen from with the keyboard as much as with the mouse.
void TMiraCustomListBox::Created() {
  TMiraControl::Created();
  TMiraControl::SetFlagProp(PR_HANDLEKEY, true);
}

// Both lists get the shared name, height, antialias and alpha. The hover list takes
// hover_font_style_ or hover_font_color_ only when that value is 0 or more, otherwise the normal
// one; with hover_font_color_ at -1, hovered items use font_color_. Border and shadow always come
// from the hover_ fields for the hover list.
void TMiraCustomListBox::ApplyFonts() {
  for (TTpLabelList* l : {&normal_, &hover_list_}) {
    const bool hover = l == &hover_list_;
    l->SetFontName(font_name_);
    l->SetFontHeight(font_height_);
    l->SetAntiAlias(anti_alias_);
    l->SetAlpha(alpha_);
    l->SetStyle(uint8_t(hover && hover_font_style_ >= 0 ? hover_font_style_ : font_style_));
    l->SetColor(hover && hover_font_color_ >= 0 ? hover_font_color_ : font_color_);
    l->SetBorder(hover ? hover_border_ : font_border_);
    l->SetBorderColor(hover ? hover_border_color_ : font_border_color_);
    l->SetShadow(hover ? hover_shadow_ : font_shadow_);
    l->SetShadowColor(hover ? hover_shadow_color_ : font_shadow_color_);
  }
  // New fonts change label sizes, so the cached row height is dropped and the bounds are refitted
  // at the next Update.
  relayout_ = true;
  item_height_ = -1;
  Invalidate();
}

// Invalidate runs before the items change so the old bounds are repainted. For example
// "\r\nA\r\nB\r\n" is trimmed to "A\r\nB" and gives the items "A" and "B", while "A\n\nB" keeps an
// empty middle item. A lone CR not followed by LF stays inside its item.
void TMiraCustomListBox::SetText(const std::string& text) {
  Invalidate();
  text_ = text;
  normal_.Clear();
  hover_list_.Clear();
  items_.clear();
  // Control characters around the items are no items (a trail byte is never below 32).
  size_t b = 0, e = text.size();
  while (b < e && uint8_t(text[b]) < 32) ++b;
  while (e > b && uint8_t(text[e - 1]) < 32) --e;
  if (b < e) {
    size_t at = b;
    while (true) {
      size_t nl = text.find('\n', at);
      // The trimmed tail may itself hold a newline, so a find past e also ends the last item.
      if (nl == std::string::npos || nl >= e) nl = e;
      std::string line = text.substr(at, nl - at);
      // A CR right before the LF belongs to the CR LF break, not to the item.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      items_.push_back(line);
      if (nl >= e) break;
      at = nl + 1;
    }
  }
  for (const std::string& item : items_) {
    normal_.Add(item);
    hover_list_.Add(item);
  }
  // Every check is cleared and the list scrolls back to the top; index_ is left as it was.
  checks_.assign(items_.size(), 0);
  item_height_ = -1;
  top_index_ = 0;
  // A hover that still names an item survives the new text.
  if (hover_ >= Count()) hover_ = -1;
  relayout_ = true;
}

// An unchanged name returns early, so the picture is not reloaded; LoadFromStream clears the name
// first to get past this. The two Invalidate calls repaint the area before and after the change.
void TMiraCustomListBox::SetScrollSource(const std::string& file) {
  if (file == scroll_source_) return;
  Invalidate();
  scroll_source_ = file;
  LoadListPicture(scroll_, file);
  relayout_ = true;
  Invalidate();
}

void TMiraCustomListBox::SetCheckSource(const std::string& file) {
  if (file == check_source_) return;
  Invalidate();
  check_source_ = file;
  LoadListPicture(check_, file);
  relayout_ = true;
  Invalidate();
}

// Out-of-range indices are ignored, and setting the state it already has causes no repaint.
void TMiraCustomListBox::SetCheck(int32_t i, bool on) {
  if (i < 0 || i >= Count() || bool(checks_[size_t(i)]) == on) return;
  checks_[size_t(i)] = on;
  Invalidate();
}

// Measured once per change of the items or the fonts: drawing and hit tests ask for it often.
int32_t TMiraCustomListBox::ItemHeight() {
  // An empty list uses the font height (never negative), so Relayout can still size it. Otherwise
  // both lists are measured and the taller first item sets the height used for every row.
  if (item_height_ >= 0) return item_height_;
  if (Count() == 0) return item_height_ = std::max(font_height_, 0);
  normal_.Measure();
  hover_list_.Measure();
  return item_height_ = std::max(normal_[0].Height(), hover_list_[0].Height());
}

// Width is the widest label in either list plus borders, margins, frame sides, one scroll cell
// when the bar shows, and the check column. Height is VisibleRows rows plus the gaps between them
// plus the vertical insets. For example, 3 items, RowCount 5, row height 20, line space 4, border
// 1, margins 2 and no frame give rows 3 and h = 60 + 8 + 2 + 4 = 74. Sums are taken in 64 bits and
// clamped; Left and Top are kept.
void TMiraCustomListBox::Relayout() {
  relayout_ = false;
  normal_.Measure();
  hover_list_.Measure();
  int32_t wide = 0;
  for (size_t i = 0; i < normal_.Count(); ++i) wide = std::max({wide, normal_[i].Width(), hover_list_[i].Width()});
  const int32_t rows = VisibleRows();
  const int64_t w = int64_t(wide) + 2 * int64_t(border_width_) + 2 * int64_t(margin_x_) + frame_.LeftWidth() +
                    frame_.RightWidth() + (HasScrollBar() ? CellWidth() : 0) + CheckWidth();
  const int64_t h = int64_t(rows) * ItemHeight() + int64_t(std::max(rows - 1, 0)) * line_space_ +
                    2 * int64_t(border_width_) + 2 * int64_t(margin_y_) + frame_.TopHeight() + frame_.BottomHeight();
  SetBounds(Left(), Top(), Clamp32(w), Clamp32(h));
}

// Bounds less border, margin and frame on each side, and less the scroll column on the right when
// the bar shows; the check column stays inside the area.
TRect TMiraCustomListBox::ItemArea() {
  const TRect b = GetBoundsRect();
  const int64_t inset_x = int64_t(border_width_) + margin_x_, inset_y = int64_t(border_width_) + margin_y_;
  const int64_t bar = HasScrollBar() ? CellWidth() : 0;
  return Rect(Clamp32(b.Left + inset_x + frame_.LeftWidth()), Clamp32(b.Top + inset_y + frame_.TopHeight()),
              Clamp32(b.Right - inset_x - frame_.RightWidth() - bar), Clamp32(b.Bottom - inset_y - frame_.BottomHeight()));
}

// ---- scroll bar ----------------------------------------------------------------------------
// The scroll-bar picture holds three cells across (up button, down button, thumb), the normal
// look in its upper half and the pressed look in its lower half.

int32_t TMiraCustomListBox::CellWidth() const {
  return scroll_.Count() > 0 ? const_cast<TMiraImageList&>(scroll_).Data(0).Surface()->Width() / 3 : 0;
}

int32_t TMiraCustomListBox::CellHeight() const {
  return scroll_.Count() > 0 ? const_cast<TMiraImageList&>(scroll_).Data(0).Surface()->Height() / 2 : 0;
}

int32_t TMiraCustomListBox::CheckWidth() const {
  return check_.Count() > 0 ? const_cast<TMiraImageList&>(check_).Data(0).Surface()->Width() : 0;
}

// The bar shows only when its picture yields non-zero cells and there are more items than the raw
// row_count_.
bool TMiraCustomListBox::HasScrollBar() const { return row_count_ < Count() && CellWidth() > 0 && CellHeight() > 0; }

// Pieces of the bar: 0 up button, 1 down button, 2 thumb, 3 the whole bar.
TRect TMiraCustomListBox::BarPart(int32_t part) {
  const TRect b = GetBoundsRect();
  const int32_t cw = CellWidth(), ch = CellHeight();
  const int32_t right = Clamp32(int64_t(b.Right) - border_width_ - frame_.RightWidth());
  const int32_t top = Clamp32(int64_t(b.Top) + border_width_ + frame_.TopHeight());
  const int32_t bottom = Clamp32(int64_t(b.Bottom) - border_width_ - frame_.BottomHeight());
  const int32_t left = right - cw;
  switch (part) {
    case 0: return Rect(left, top, right, top + ch);
    case 1: return Rect(left, bottom - ch, right, bottom);
    case 2: {
      const int64_t span = std::max<int64_t>(int64_t(bottom - top) - 3 * int64_t(ch), 0);
      // Held to at least 1 so a list with nothing to scroll does not divide by zero.
      const int64_t range = std::max(Count() - Rows(), 1);
      const int32_t y = Clamp32(int64_t(top) + ch + span * top_index_ / range);
      return Rect(left, y, right, y + ch);
    }
    default: return Rect(left, top, right, bottom);
  }
}

// Tests the base's last mouse position; with no base, nothing is hit.
bool TMiraCustomListBox::OnPart(int32_t part) {
  TMiraBase* base = GetBase();
  return base && Contains(BarPart(part), base->MouseX, base->MouseY);
}

// One step of the held element while the pointer stays on it.
void TMiraCustomListBox::ScrollStep() {
  TMiraBase* base = GetBase();
  if (!base) return;
  const TRect thumb = BarPart(2), bar = BarPart(3);
  const int32_t y = base->MouseY;
  const bool inside = Contains(bar, base->MouseX, y);
  switch (drag_mode_) {
    case 1: step_held_ = OnPart(0); if (step_held_) SetTopIndex(top_index_ - 1); break;
    case 2: step_held_ = OnPart(1); if (step_held_) SetTopIndex(top_index_ + 1); break;
    case 3: step_held_ = inside && y < thumb.Top && !OnPart(0); if (step_held_) SetTopIndex(top_index_ - Rows()); break;
    case 4: step_held_ = inside && y >= thumb.Bottom && !OnPart(1); if (step_held_) SetTopIndex(top_index_ + Rows()); break;
    default: break;
  }
  Invalidate();
}

// True when the press went to the scroll bar.
bool TMiraCustomListBox::ScrollBarDown() {
  if (!HasScrollBar() || !OnPart(3)) return false;
  TMiraBase* base = GetBase();
  if (OnPart(2)) {
    drag_mode_ = 0;
    grab_ = base->MouseY - BarPart(2).Top;
    return true;
  }
  const TRect thumb = BarPart(2);
  drag_mode_ = OnPart(0) ? 1 : OnPart(1) ? 2 : base->MouseY < thumb.Top ? 3 : 4;
  ScrollStep();
  repeat_ = TMiraBaseList::kKeyRepeatDelay;
  return true;
}

// Reverses the thumb placement of BarPart: the pointer, less the grab offset, is measured from the
// start of the track and scaled by range/span, rounded to the nearest row. For example, with span
// 70, range 15 and pos 35, (1050 + 70) / 140 = 8. A bar too short for any track leaves TopIndex
// alone.
void TMiraCustomListBox::DragThumb() {
  TMiraBase* base = GetBase();
  if (!base) return;
  const TRect bar = BarPart(3);
  const int64_t ch = CellHeight();
  const int64_t span = int64_t(bar.Height()) - 3 * ch;
  if (span <= 0) return;
  const int64_t pos = int64_t(base->MouseY) - grab_ - (bar.Top + ch);
  const int64_t range = std::max(Count() - Rows(), 0);
  SetTopIndex(int32_t(std::clamp<int64_t>((pos * range * 2 + span) / (2 * span), 0, range)));
}

// Each cell's column in the picture is its part number, and its row is the upper normal half or
// the lower pressed half. Buttons look pressed only while held with the pointer still on them, and
// the thumb only while it is dragged.
void TMiraCustomListBox::DrawScrollBar(TCustomDIBX& surface) {
  TMiraImageData& d = scroll_.Data(0);
  const int32_t cw = CellWidth(), ch = CellHeight();
  for (int32_t part = 0; part < 3; ++part) {
    const bool pressed = (part == 0 && drag_mode_ == 1 && step_held_) || (part == 1 && drag_mode_ == 2 && step_held_) ||
                         (part == 2 && drag_mode_ == 0);
    const TRect src = BoundsRect(part * cw, pressed ? ch : 0, cw, ch);
    const TRect at = BarPart(part);
    DrawCell(d.Frame(), surface, at.Left, at.Top, alpha_, false, false, src);  // 255 copies, not blends
  }
}

// Rows are counted from the area's top less half the line spacing, so a point in the gap above a
// row already belongs to it. The first row is TopIndex itself.
int32_t TMiraCustomListBox::ItemAt(TPoint p) {
  if (Count() == 0) return -1;
  const TRect a = ItemArea();
  // The hit band reaches half the line space above and below the area, but never further than the
  // vertical margin.
  const int64_t half = std::min<int64_t>(line_space_ / 2, std::max(margin_y_, 0));
  if (p.X < a.Left || p.X >= a.Right || p.Y < a.Top - half || p.Y >= a.Bottom + half) return -1;
  const int64_t pitch = std::max<int64_t>(int64_t(ItemHeight()) + line_space_, 1);
  // For example, with top 10, row height 20 and line space 4 the pitch is 24: y 31 gives (31 - 8)
  // / 24 = 0, and y 32 gives row 1, so the gap 30..34 splits at 32.
  const int64_t row = (int64_t(p.Y) - (a.Top - line_space_ / 2)) / pitch;
  if (row < 0) return -1;
  // A point in the half gap below the last visible row counts as that row.
  const int64_t item = top_index_ + std::min<int64_t>(row, VisibleRows() - 1);
  return item < Count() ? int32_t(item) : -1;
}

void TMiraCustomListBox::SetTopIndex(int32_t top) {
  // For example, Count 20 and Rows 5 allow 0..15; an unchanged value causes no repaint.
  top = std::clamp(top, 0, std::max(0, Count() - Rows()));
  if (top == top_index_) return;
  top_index_ = top;
  Invalidate();
}

TRect TMiraCustomListBox::RowRect(int32_t item) {
  // Rows start at a.Top + r * (height + line space) and exclude the gap; hover -1 or a row
  // scrolled out of view gives an empty rectangle.
  const int32_t r = item - top_index_;
  if (item < 0 || r < 0 || r >= VisibleRows()) return TRect{};
  const TRect a = ItemArea();
  const int32_t ih = ItemHeight();
  return BoundsRect(a.Left, Clamp32(int64_t(a.Top) + int64_t(r) * (int64_t(ih) + line_space_)), a.Width(), ih);
}

// Only the two rows whose style changes are repainted: a long menu stays cheap to hover over.
void TMiraCustomListBox::SetHover(int32_t h) {
  // Any value out of range becomes -1. A new hover clears index_, so a past choice no longer reads
  // from PR_INDEX. While hidden or awaiting relayout, row rectangles may be stale, so the whole
  // control is repainted instead.
  if (h < -1 || h >= Count()) h = -1;
  if (h == hover_) return;
  const bool visible = GetVisible();
  if (visible && !relayout_) InvalidateScreenRect(RowRect(hover_));
  hover_ = h;
  index_ = -1;
  if (visible && !relayout_) InvalidateScreenRect(RowRect(hover_));
  else Invalidate();
}

// Example: TopIndex 0, Rows 5, hover 7 scrolls to TopIndex 3 so item 7 is the last visible row.
void TMiraCustomListBox::FollowHover() {
  if (hover_ < 0) return;
  if (hover_ < top_index_) SetTopIndex(hover_);
  else if (hover_ >= top_index_ + Rows()) SetTopIndex(hover_ - Rows() + 1);
}

// Stores the choice in PR_INDEX, passes its text and index to the selection result, then posts
// PR_ONSELECT with the text and the index as a string.
void TMiraCustomListBox::Decide() {
  if (hover_ < 0 || hover_ >= Count()) return;
  index_ = hover_;
  SetSelectionResult(items_[size_t(hover_)], hover_);
  PostEvent(PR_ONSELECT, {items_[size_t(hover_)], std::to_string(hover_)}, true);
}

// ---- input ---------------------------------------------------------------------------------

void TMiraCustomListBox::LButtonDown() {
  TMiraBase* base = GetBase();
  // When paused or without a base, the press is left to TMiraControl.
  if (paused_ || !base) return TMiraControl::LButtonDown();
  base->LeftClickPrev = 0;
  // Sets the left capture flag; LButtonUp clears it again.
  base->CaptureFlags |= TMiraBase::CAPTURE_LEFT;
  // A press outside the bar is a press on the items, chosen only at release.
  if (!ScrollBarDown()) drag_mode_ = 5;
}

void TMiraCustomListBox::LButtonUp() {
  if (TMiraBase* base = GetBase()) base->CaptureFlags &= uint8_t(~TMiraBase::CAPTURE_LEFT);
  // A choice needs a press that began on the items, a hovered item and no suppression of events;
  // drag_mode_ is back to -1 before Decide runs.
  const bool decide = drag_mode_ == 5 && hover_ >= 0 && !IsEventSuppressed();
  drag_mode_ = -1;
  if (decide) Decide();
  Invalidate();
}

void TMiraCustomListBox::MouseMove() {
  TMiraBase* base = GetBase();
  // While a button or the track is held, moving does nothing here; ScrollRepeat rechecks the
  // pointer on each step.
  if (drag_mode_ == 0) DragThumb();
  else if (base && !paused_ && (drag_mode_ == 5 || drag_mode_ == -1)) SetHover(ItemAt({base->MouseX, base->MouseY}));
  TMiraControl::MouseMove();
}

void TMiraCustomListBox::ListKeys() {
  TMiraBaseList* scene = Owner();
  const int32_t n = Count();
  if (!scene || n == 0) return;  // no item to move to
  const int32_t last = n - 1;
  int32_t h = hover_;
  // Only the first of the four keys found triggered counts. The two keys that step back start from
  // the last item when nothing is hovered, and the two that step forward start from the first;
  // page keys move by Rows. For example, Count 10, Rows 4, hover 8 paging forward gives min(9, 12)
  // = 9.
  if (scene->WasKeyTriggered(38)) h = h < 0 ? last : std::max(0, h - 1);
  else if (scene->WasKeyTriggered(40)) h = h < 0 ? 0 : std::min(last, h + 1);
  else if (scene->WasKeyTriggered(33)) h = h < 0 ? last : std::max(0, h - Rows());
  else if (scene->WasKeyTriggered(34)) h = h < 0 ? 0 : std::min(last, h + Rows());
  if (h == hover_) return;
  SetHover(h);
  FollowHover();
}

void TMiraCustomListBox::KeyRepeatEvent() {
  // Pausing stops list navigation, but TMiraControl still receives the repeat.
  if (!paused_) ListKeys();
  TMiraControl::KeyRepeatEvent();
}

// A held scroll button or track repeats: first after 300 ms, then every 50 ms.
void TMiraCustomListBox::ScrollRepeat(int32_t frame_ms) {
  if (drag_mode_ < 1 || drag_mode_ > 4) return;
  // Only held buttons or track run this; negative frame times count as zero.
  repeat_ -= std::max(frame_ms, 0);
  if (repeat_ <= 0) {
    // Time past the deadline carries into the next wait, and at most one step runs per Update.
    repeat_ = std::max(repeat_ + TMiraBaseList::kKeyRepeatInterval, 1);
    ScrollStep();
  }
}

bool TMiraCustomListBox::Update(int32_t frame_ms) {
  // The relayout runs before scrolling and drawing so both use the refitted bounds.
  if (relayout_) Relayout();
  ScrollRepeat(frame_ms);
  return TMiraControl::Update(frame_ms);
}

// ---- drawing -------------------------------------------------------------------------------

void TMiraCustomListBox::Draw() {
  TCustomDIBX* surface = GetSurface();
  if (!surface) return;
  const TRect b = GetBoundsRect();
  const TRect clip = Intersect(surface->GetClipRect(), b);
  // With nothing of the list to repaint, only the children are drawn.
  if (clip.Empty()) return DrawChildren();
  const TRect saved = surface->GetClipRect();
  surface->SetClipRect(clip);
  // Painted in order: fill (unless Color is -1), frame, border, rows, scroll bar; the clip is
  // restored before the children draw.
  if (Color() != -1) surface->FillRectAlpha(b, uint32_t(surface->ColorToPixel(Color())), alpha_);
  frame_.Draw(*surface, b, alpha_);
  if (border_width_ > 0 && border_color_ != -1)
    surface->FrameRect(b, border_width_, uint32_t(surface->ColorToPixel(border_color_)));
  const TRect a = ItemArea();
  const int32_t ih = ItemHeight();
  // The label lists point at the surface only during this paint and are set back to null
  // afterwards.
  normal_.SetTarget(surface);
  hover_list_.SetTarget(surface);
  const int64_t pitch = std::max<int64_t>(int64_t(ih) + line_space_, 1);
  // Rows above the repainted area are skipped without a look at their labels.
  const int32_t first = int32_t(std::clamp<int64_t>((int64_t(clip.Top) - a.Top) / pitch, 0, VisibleRows()));
  // For example, clip.Top 100, a.Top 40 and pitch 24 start at row 2.
  for (int32_t r = first; r < VisibleRows(); ++r) {
    const int32_t i = top_index_ + r;
    if (i >= Count()) break;
    const int32_t y = Clamp32(int64_t(a.Top) + int64_t(r) * pitch);
    if (y >= clip.Bottom) break;
    const bool hot = i == hover_;
    // The hover fill covers the full row width at fixed half alpha.
    if (hot && hover_color_ != -1)
      surface->FillRectAlpha(BoundsRect(a.Left, y, a.Width(), ih), uint32_t(surface->ColorToPixel(hover_color_)), 128);
    TTpLabelDIB& label = hot ? hover_list_[size_t(i)] : normal_[size_t(i)];
    // Text starts right of the check column: halign 1 aligns it to the area's right edge, 2
    // centres it in the space right of the column, and any other value leaves it at the left.
    const int32_t text_left = Clamp32(int64_t(a.Left) + CheckWidth());
    int32_t x = text_left;
    if (halign_ == 1) x = Clamp32(int64_t(a.Right) - label.Width());
    else if (halign_ == 2) x = Clamp32(int64_t(text_left) + (int64_t(a.Right) - text_left - label.Width()) / 2);
    label.Draw(x, y);
    if (checks_[size_t(i)]) DrawCheck(*surface, a.Left, y, ih);
  }
  normal_.SetTarget(nullptr);
  hover_list_.SetTarget(nullptr);
  if (HasScrollBar()) DrawScrollBar(*surface);
  surface->SetClipRect(saved);
  DrawChildren();
}

// The check picture stands in its column, centred on the row; a list without one marks a checked
// item with a short bar in the font colour just left of the text.
void TMiraCustomListBox::DrawCheck(TCustomDIBX& surface, int32_t x, int32_t y, int32_t row_height) {
  // The fallback is a 2-wide frame of width 2, a solid column just left of x.
  if (check_.Count() == 0)
    return surface.FrameRect(BoundsRect(x - 2, y, 2, row_height), 2, uint32_t(surface.ColorToPixel(font_color_)));
  const TRimeItemFrame& f = check_.Data(0).Frame();
  // Centred vertically: a 12-high picture in a 20-high row sits at y + 4.
  const int32_t top = Clamp32(int64_t(y) + (int64_t(row_height) - f.Surface.Height()) / 2);
  DrawCell(f, surface, x, top, alpha_, false, false, Rect(0, 0, f.Surface.Width(), f.Surface.Height()));
}

// ---- properties ----------------------------------------------------------------------------

int32_t TMiraCustomListBox::GetIntProp(int32_t index) const {
  // The frame alignment properties form a range, passed on by their offset from its first index.
  if (index >= PR_BORDERHALIGNT && index <= PR_BORDERVALIGNR) return frame_.Align(index - PR_BORDERHALIGNT);
  switch (index) {
    case PR_INDEX: return index_;
    case PR_COUNT: return Count();
    case PR_TOPINDEX: return top_index_;
    case PR_ROWCOUNT: return row_count_;
    case PR_BORDERWIDTH: return border_width_;
    case PR_BORDERCOLOR: return border_color_;
    case PR_LINESPACE: return line_space_;
    case PR_MARGINX: return margin_x_;
    case PR_MARGINY: return margin_y_;
    case PR_HALIGN: return halign_;
    case PR_ALPHA: return alpha_;
    case PR_FONTHEIGHT: return font_height_;
    case PR_FONTSTYLE: return font_style_;
    case PR_FONTCOLOR: return font_color_;
    case PR_FONTBORDERCOLOR: return font_border_color_;
    case PR_FONTSHADOWCOLOR: return font_shadow_color_;
    case PR_FONTBORDER: return font_border_;
    case PR_FONTSHADOW: return font_shadow_;
    case PR_FONTHOVERBORDER: return hover_border_;
    case PR_FONTHOVERBORDERCOLOR: return hover_border_color_;
    case PR_FONTHOVERSHADOW: return hover_shadow_;
    case PR_FONTHOVERSHADOWCOLOR: return hover_shadow_color_;
    case PR_ANTIALIAS: return anti_alias_;
    default: return TMiraControl::GetIntProp(index);
  }
}

void TMiraCustomListBox::SetIntProp(int32_t index, int32_t value) {
  int32_t* font = nullptr;
  int32_t* layout = nullptr;
  if (index >= PR_BORDERHALIGNT && index <= PR_BORDERVALIGNR) {
    frame_.SetAlign(index - PR_BORDERHALIGNT, value);
    return Invalidate();
  }
  switch (index) {
    case PR_INDEX:
      // An index outside -1..Count-1 is ignored without an error.
      if (value >= -1 && value < Count()) index_ = value;
      return;
    case PR_COUNT: return;  // read only
    case PR_TOPINDEX: return SetTopIndex(value);
    case PR_ROWCOUNT:
      // SetTopIndex then clamps TopIndex again for the new row count.
      row_count_ = std::clamp(value, 0, kMaxRowCount);  // kept as written; Rows() counts 0 as 1
      SetTopIndex(top_index_);
      relayout_ = true;
      return;
    case PR_BORDERCOLOR: border_color_ = value; return Invalidate();
    // HAlign is stored as given; Draw treats values other than 1 and 2 as left.
    case PR_HALIGN: halign_ = value; return Invalidate();
    case PR_BORDERWIDTH: layout = &border_width_; break;
    case PR_LINESPACE: layout = &line_space_; break;
    case PR_MARGINX: layout = &margin_x_; break;
    case PR_MARGINY: layout = &margin_y_; break;
    // Alpha is the only font value clamped; the others are stored as given and pushed to both
    // label lists.
    case PR_ALPHA: font = &alpha_; value = std::clamp(value, 0, 255); break;
    case PR_FONTHEIGHT: font = &font_height_; break;
    case PR_FONTSTYLE: font = &font_style_; break;
    case PR_FONTCOLOR: font = &font_color_; break;
    case PR_FONTBORDERCOLOR: font = &font_border_color_; break;
    case PR_FONTSHADOWCOLOR: font = &font_shadow_color_; break;
    case PR_FONTBORDER: font = &font_border_; break;
    case PR_FONTSHADOW: font = &font_shadow_; break;
    case PR_FONTHOVERBORDER: font = &hover_border_; break;
    case PR_FONTHOVERBORDERCOLOR: font = &hover_border_color_; break;
    case PR_FONTHOVERSHADOW: font = &hover_shadow_; break;
    case PR_FONTHOVERSHADOWCOLOR: font = &hover_shadow_color_; break;
    case PR_ANTIALIAS: font = &anti_alias_; break;
    default: return TMiraControl::SetIntProp(index, value);
  }
  if (layout) {
    // Sizes come from scripts; negative ones would turn the item area inside out.
    *layout = std::clamp(value, 0, 10000);
    relayout_ = true;
    Invalidate();
  } else if (font) {
    *font = value;
    ApplyFonts();
  }
}

bool TMiraCustomListBox::GetFlagProp(int32_t index) const {
  return index == PR_PAUSED ? paused_ : TMiraControl::GetFlagProp(index);
}

void TMiraCustomListBox::SetFlagProp(int32_t index, bool value) {
  // Paused is kept by the list itself; other flags go to TMiraControl.
  if (index == PR_PAUSED) paused_ = value;
  else TMiraControl::SetFlagProp(index, value);
}

std::string TMiraCustomListBox::GetStrProp(int32_t index) const {
  // Frame picture names are a range of properties, passed on by offset.
  if (index >= PR_BORDERSOURCETL && index <= PR_BORDERSOURCEBR) return frame_.Source(index - PR_BORDERSOURCETL);
  switch (index) {
    case PR_TEXT: return text_;
    case PR_SCROLLSOURCE: return scroll_source_;
    case PR_CHECKSOURCE: return check_source_;
    case PR_FONTNAME: return font_name_;
    case PR_ONSELECT: return on_select_;
    case PR_ONIDLE: return on_idle_;
    default: return TMiraControl::GetStrProp(index);
  }
}

void TMiraCustomListBox::SetStrProp(int32_t index, const std::string& value) {
  if (index >= PR_BORDERSOURCETL && index <= PR_BORDERSOURCEBR) {
    // Frame widths feed the bounds, so the area is repainted before the change and again after.
    Invalidate();
    frame_.SetSource(index - PR_BORDERSOURCETL, value);
    relayout_ = true;
    return Invalidate();
  }
  switch (index) {
    case PR_TEXT: SetText(value); break;
    case PR_SCROLLSOURCE: SetScrollSource(value); break;
    case PR_CHECKSOURCE: SetCheckSource(value); break;
    case PR_FONTNAME:
      font_name_ = value;
      ApplyFonts();
      break;
    case PR_ONSELECT: on_select_ = value; break;
    case PR_ONIDLE: on_idle_ = value; break;
    default: TMiraControl::SetStrProp(index, value);
  }
}

// ---- record --------------------------------------------------------------------------------

void TMiraCustomListBox::SaveToStream(TStream& s) const {
  // LoadFromStream reads these fields in exactly this order, so both must change together. Items
  // are not written; text_ is, and loading splits it again.
  TMiraControl::SaveToStream(s);
  StreamWriteStr(s, text_);
  // The check count lets loading verify that the text gave the same number of items.
  StreamWriteInt(s, int32_t(checks_.size()));
  for (uint8_t c : checks_) StreamWriteBool(s, c != 0);
  for (int32_t v : {border_width_, border_color_, line_space_, margin_x_, margin_y_, halign_, alpha_, row_count_,
                    top_index_, hover_, index_, font_height_, font_style_, font_color_, font_border_color_,
                    font_shadow_color_, font_border_, font_shadow_, hover_border_, hover_border_color_,
                    hover_shadow_, hover_shadow_color_, anti_alias_})
    StreamWriteInt(s, v);
  StreamWriteStr(s, font_name_);
  StreamWriteBool(s, paused_);
  StreamWriteStr(s, on_select_);
  StreamWriteStr(s, on_idle_);
  frame_.SaveToStream(s);
  StreamWriteStr(s, scroll_source_);
  StreamWriteStr(s, check_source_);
}

void TMiraCustomListBox::LoadFromStream(TStream& s, int32_t version) {
  TMiraControl::LoadFromStream(s, version);
  // SetText rebuilds items and checks; its reset of hover and top is overwritten by the values
  // read below.
  SetText(StreamReadStr(s));
  const int32_t n = StreamReadInt(s);
  if (n != Count()) throw EDataError("リストの項目数が不正です");
  for (int32_t i = 0; i < n; ++i) checks_[size_t(i)] = StreamReadBool(s);
  for (int32_t* v : {&border_width_, &border_color_, &line_space_, &margin_x_, &margin_y_, &halign_, &alpha_,
                     &row_count_, &top_index_, &hover_, &index_, &font_height_, &font_style_, &font_color_,
                     &font_border_color_, &font_shadow_color_, &font_border_, &font_shadow_, &hover_border_,
                     &hover_border_color_, &hover_shadow_, &hover_shadow_color_, &anti_alias_})
    *v = StreamReadInt(s);
  font_name_ = StreamReadStr(s);
  paused_ = StreamReadBool(s);
  on_select_ = StreamReadStr(s);
  on_idle_ = StreamReadStr(s);
  frame_.LoadFromStream(s);
  // Clearing the names gets past the setters' early return, so the pictures are always loaded.
  scroll_source_.clear();
  SetScrollSource(StreamReadStr(s));
  check_source_.clear();
  SetCheckSource(StreamReadStr(s));
  // What a damaged record says is held to what the list can show.
  border_width_ = std::clamp(border_width_, 0, 10000), line_space_ = std::clamp(line_space_, 0, 10000);
  margin_x_ = std::clamp(margin_x_, 0, 10000), margin_y_ = std::clamp(margin_y_, 0, 10000);
  alpha_ = std::clamp(alpha_, 0, 255);
  row_count_ = std::clamp(row_count_, 0, kMaxRowCount);
  // Hover and index values that name no item fall back to -1.
  if (hover_ < -1 || hover_ >= Count()) hover_ = -1;
  if (index_ < -1 || index_ >= Count()) index_ = -1;
  const int32_t top = top_index_;
  // Setting -1 gets past SetTopIndex's unchanged check, so the loaded value is clamped to the
  // current Count and RowCount.
  top_index_ = -1;
  SetTopIndex(top);
  // Pushes the loaded font fields into both label lists and schedules a relayout.
  ApplyFonts();
}

}  // namespace mira
