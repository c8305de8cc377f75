// The entry controls' properties, placement, records and editing.
#include "components/edit.h"

#include <algorithm>
#include <cstdlib>

#include "common/cp932.h"
#include "components/text_entry_host.h"
#include "data/encodings.h"
#include "data/stream_check.h"
#include "platform/clipboard.h"
#include "scene/mira_base.h"
#include "scene/mira_base_list.h"

namespace mira {

namespace {

// These match the Windows virtual-key values; letter keys are compared as their upper-case ASCII
// codes.
constexpr int32_t VK_BACK = 8, VK_RETURN = 13, VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35, VK_HOME = 36,
                  VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40, VK_INSERT = 45, VK_DELETE = 46;

// The host's clipboard holds UTF-8 with LF line ends; entries keep CP932 with CR LF.
std::string ToHostText(const std::string& cp932) {
  // Converted to UTF-8 first; every CR directly followed by LF is then dropped, while a lone CR is
  // kept.
  std::string utf8 = Cp932ToUtf8(cp932), out;
  for (size_t i = 0; i < utf8.size(); ++i)
    if (!(utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n')) out += utf8[i];
  return out;
}

}  // namespace

TMiraTextEntry::TMiraTextEntry(TMiraBaseList* scene, bool multi_line) : TMiraControl(scene), model_(multi_line) {
  // Each entry registers with the host here and unregisters in the destructor.
  TextEntries().Add(this);
}

TMiraTextEntry::~TMiraTextEntry() {
  // A shown entry marks its last area dirty so that the host repaints over it once it is removed.
  if (native_visible_) TextEntries().AddDirty(shown_rect_);
  TextEntries().Remove(this);
}

int32_t TMiraTextEntry::Zoom() const {
  const TMiraBaseList* s = Owner();
  // ViewScale is treated as a percentage; 0, negative values or values above 1000 fall back to
  // 100.
  return s && s->ViewScale > 0 && s->ViewScale <= 1000 ? s->ViewScale : 100;
}

TRect TMiraTextEntry::PanelRect() {
  const int64_t z = Zoom();
  // Scene coordinates are scaled by the percentage in 64 bits; for example, x 300 at 150 gives
  // 450.
  const int64_t x = int64_t(GetScreenX()) * z / 100, y = int64_t(GetScreenY()) * z / 100;
  return Rect(Clamp32(x), Clamp32(y), Clamp32(x + int64_t(Width()) * z / 100), Clamp32(y + int64_t(Height()) * z / 100));
}

bool TMiraTextEntry::HasKeyboard() const { return TextEntries().KeyboardOwner() == this; }

TEntryLook TMiraTextEntry::Look() const {
  TEntryLook l;
  l.face = font_name_;
  // The font height may be negative; its magnitude is scaled by the zoom and kept within 1..1024,
  // so -12 at 200 gives 24.
  l.size = std::clamp<int64_t>(std::abs(int64_t(font_height_)) * Zoom() / 100, 1, 1024);
  l.style = font_style_;
  l.font_color = font_color_;
  l.color = color_;
  // Alignments above 2 fall back to 0.
  l.halign = halign_ <= 2 ? halign_ : 0;
  return l;
}

// ---- placement ----------------------------------------------------------------------------

void TMiraTextEntry::Changed() {
  TTextEntryHost& host = TextEntries();
  // Both the old and the new panel areas are marked dirty, so moving or hiding repaints the area
  // left behind.
  if (!shown_rect_.Empty()) host.AddDirty(shown_rect_);
  shown_rect_ = native_visible_ ? PanelRect() : TRect{};
  if (!shown_rect_.Empty()) host.AddDirty(shown_rect_);
}

void TMiraTextEntry::Reposition() {
  TMiraControl* parent = GetParent();
  TMiraBaseList* scene = Owner();
  // The native panel shows only for an entry on the active screen with a visible parent; it then
  // takes the keyboard if enabled.
  if (parent && parent->GetVisible() && scene && GetBase() == scene->ActiveScreen()) {
    native_visible_ = OwnVisible();
    layout_dirty_ = true;
    Changed();
    if (native_visible_ && enabled_) TakeKeyboard();
  } else {
    native_visible_ = false;
    Changed();
  }
  // A hidden entry gives up the keyboard.
  if (!native_visible_ && HasKeyboard()) TextEntries().SetKeyboardOwner(nullptr);
}

void TMiraTextEntry::TakeKeyboard() {
  if (!native_visible_ || !enabled_) return;
  TTextEntryHost& host = TextEntries();
  // Already owning the keyboard skips the repaint and the focus change.
  if (host.KeyboardOwner() == this) return;
  host.SetKeyboardOwner(this);
  Changed();
  // The native control's focus entry makes it the scene's focus too; a scene being loaded sets
  // its focus from the record instead.
  TMiraBaseList* scene = Owner();
  if (scene && scene->load_depth == 0 && scene->IsRegistered(this)) scene->SetFocus(this);
}

void TMiraTextEntry::SetVisible(bool visible) {
  if (visible == OwnVisible()) return;
  TMiraControl::SetVisible(visible);
  // Recomputed with the same conditions as Reposition, after the base call has updated OwnVisible.
  native_visible_ = visible && IsShownOnActiveBase() && GetParent() && GetParent()->GetVisible();
  if (!native_visible_ && HasKeyboard()) TextEntries().SetKeyboardOwner(nullptr);
  Changed();
}

void TMiraTextEntry::SetParent(TMiraControl* parent) {
  TMiraControl::SetParent(parent);
  Reposition();
}

void TMiraTextEntry::PositionChanged() {
  TMiraControl::PositionChanged();
  Reposition();
}

void TMiraTextEntry::FocusGained() { TakeKeyboard(); }

// PR_HANDLEKEY always holds for an entry: it takes the focus unless paused.
TMiraControl* TMiraTextEntry::FindFocusTarget() {
  if (TMiraControl* t = TMiraControl::FindFocusTarget()) return t;
  return Paused() ? nullptr : this;
}

bool TMiraTextEntry::Update(int32_t frame_ms) {
  // Visibility can change through parents or the active screen without this entry being told, so
  // it is compared every frame.
  const bool shown = IsShownOnActiveBase() && GetParent() && GetParent()->GetVisible() && OwnVisible();
  if (shown != native_visible_) Reposition();
  return TMiraControl::Update(frame_ms);
}

// ---- properties ---------------------------------------------------------------------------

int32_t TMiraTextEntry::GetIntProp(int32_t index) const {
  switch (index) {
    // INT32_MIN has no positive magnitude, so INT32_MAX is reported instead.
    case PR_FONTHEIGHT: return font_height_ == INT32_MIN ? INT32_MAX : std::abs(font_height_);
    case PR_FONTSTYLE: return font_style_;
    case PR_FONTCOLOR: return font_color_;
    case PR_COLOR: return color_;
    case PR_HALIGN: return IsMemo() ? halign_ : TMiraControl::GetIntProp(index);
    default: return TMiraControl::GetIntProp(index);
  }
}

void TMiraTextEntry::SetIntProp(int32_t index, int32_t value) {
  switch (index) {
    case PR_FONTHEIGHT: font_height_ = value; break;
    // Only the low four style bits are kept.
    case PR_FONTSTYLE: font_style_ = uint8_t(value & 15); break;
    case PR_FONTCOLOR: font_color_ = value; break;
    case PR_COLOR: color_ = value; break;
    case PR_HALIGN:
      // Only memos take an alignment; one-line entries ignore the write and skip the relayout.
      if (!IsMemo()) return;
      halign_ = uint8_t(value);
      break;
    case PR_WIDTH:
    case PR_HEIGHT:
      // An unchanged size returns early; a real change goes through Reposition rather than the
      // relayout below.
      if (GetIntProp(index) == value) return;
      TMiraControl::SetIntProp(index, value);
      Reposition();
      return;
    default: TMiraControl::SetIntProp(index, value); return;
  }
  // Cases that break reach here to mark the layout dirty and repaint; the other cases return.
  layout_dirty_ = true;
  Changed();
}

bool TMiraTextEntry::GetFlagProp(int32_t index) const {
  switch (index) {
    case PR_READONLY: return read_only_;
    case PR_PAUSED: return !enabled_;
    case PR_HANDLEKEY: return true;
    default: return TMiraControl::GetFlagProp(index);
  }
}

void TMiraTextEntry::SetFlagProp(int32_t index, bool value) {
  switch (index) {
    case PR_READONLY: read_only_ = value; break;
    case PR_PAUSED:
      enabled_ = !value;
      if (!enabled_ && HasKeyboard()) TextEntries().SetKeyboardOwner(nullptr);
      break;
    // PR_HANDLEKEY is fixed at true and ignores writes.
    case PR_HANDLEKEY: return;
    default: TMiraControl::SetFlagProp(index, value); return;
  }
  Changed();
}

std::string TMiraTextEntry::GetStrProp(int32_t index) const {
  switch (index) {
    case PR_TEXT: return model_.Text();
    case PR_FONTNAME: return font_name_;
    case PR_ONNOTIFY: return on_notify_;
    default: return TMiraControl::GetStrProp(index);
  }
}

void TMiraTextEntry::SetStrProp(int32_t index, const std::string& value) {
  switch (index) {
    case PR_TEXT: SetText(value); return;
    case PR_FONTNAME: font_name_ = value; break;
    // The notify handler changes nothing shown, so it returns before the repaint.
    case PR_ONNOTIFY: on_notify_ = value; return;
    default: TMiraControl::SetStrProp(index, value); return;
  }
  layout_dirty_ = true;
  Changed();
}

void TMiraTextEntry::SetText(const std::string& text) {
  // Any composition in progress is discarded along with the old text.
  composition_.clear();
  model_.SetText(text);
  layout_dirty_ = true;
  Changed();
}

// ---- record -------------------------------------------------------------------------------

void TMiraTextEntry::SaveToStream(TStream& s) const {
  TMiraControl::SaveToStream(s);
  // The record begins with the paused flag, which is enabled_ inverted, and the halign byte is
  // written only for memos; LoadFromStream reads the same order.
  StreamWriteBool(s, !enabled_);
  StreamWriteStr(s, model_.Text());
  StreamWriteStr(s, font_name_);
  StreamWriteInt(s, font_height_);
  s.Write(&font_style_, 1);
  StreamWriteInt(s, font_color_);
  StreamWriteInt(s, color_);
  StreamWriteBool(s, read_only_);
  if (IsMemo()) s.Write(&halign_, 1);
  StreamWriteStr(s, on_notify_);
}

void TMiraTextEntry::LoadFromStream(TStream& s, int32_t version) {
  TMiraControl::LoadFromStream(s, version);
  enabled_ = CheckedReadByte(s) == 0;
  // SetText also drops any composition and marks the layout dirty.
  SetText(CheckedReadStr(s));
  font_name_ = CheckedReadStr(s);
  font_height_ = CheckedReadInt(s);
  font_style_ = uint8_t(CheckedReadByte(s) & 15);
  font_color_ = CheckedReadInt(s);
  color_ = CheckedReadInt(s);
  read_only_ = CheckedReadByte(s) != 0;
  // The alignment byte exists only in memo records, matching SaveToStream.
  if (IsMemo()) halign_ = CheckedReadByte(s);
  on_notify_ = CheckedReadStr(s);
  // The record keeps no caret: a loaded entry takes more text at the end of its own.
  model_.SetCaret(model_.Text().size(), false);
  layout_dirty_ = true;
  Reposition();
}

// ---- layout and drawing -------------------------------------------------------------------

void TMiraTextEntry::Relayout() {
  const int32_t zoom = Zoom();
  // The layout is redone only after a change or a change of zoom; scrolling to the caret runs
  // every time.
  if (layout_dirty_ || zoom != layout_zoom_) {
    // The composition is laid out inserted at the caret: text "ab" with caret 1 and composition
    // "x" lays out "axb".
    const std::string shown = model_.Text().substr(0, model_.Caret()) + composition_ + model_.Text().substr(model_.Caret());
    const TRect r = PanelRect();
    view_.Layout(shown, Look(), r.Width(), r.Height(), zoom, IsMemo());
    layout_dirty_ = false;
    layout_zoom_ = zoom;
  }
  view_.ScrollTo(DisplayCaret());
}

size_t TMiraTextEntry::ModelPos(size_t display) const {
  // Before the caret, display and model positions agree; inside the composition they map to the
  // caret; beyond it the composition's length is subtracted, so with a 2-byte composition display
  // 4 maps to 2.
  if (display < model_.Caret()) return display;
  if (display < DisplayCaret()) return model_.Caret();
  return display - composition_.size();
}

TRect TMiraTextEntry::CaretRect() {
  Relayout();
  const TRect area = PanelRect();
  int32_t row = 0, x = 0;
  view_.PointOf(DisplayCaret(), row, x);
  // The panel left plus the text margin, the row's indent and the x within the row, minus the
  // horizontal scroll; the caret is 1 pixel wide and one row tall.
  const int64_t cx = int64_t(area.Left) + view_.TextLeft() + view_.RowIndent(row) + x - view_.scroll_x;
  const int64_t cy = int64_t(area.Top) + int64_t(row - view_.top_row) * view_.RowHeight();
  return Rect(Clamp32(cx), Clamp32(cy), Clamp32(cx + 1), Clamp32(cy + view_.RowHeight()));
}

void TMiraTextEntry::DrawOn(TCustomDIBX& picture, const TRect& clip) {
  if (!native_visible_) return;
  Relayout();
  TTextEntryView::TDrawState st;
  st.sel_start = DisplayPos(model_.SelStart());
  st.sel_end = DisplayPos(model_.SelEnd());
  // The composition span runs from the model caret to the display caret, where the caret is drawn.
  st.comp_start = model_.Caret();
  st.comp_end = DisplayCaret();
  st.caret = DisplayCaret();
  // The caret shows only on the enabled keyboard owner.
  st.caret_shown = HasKeyboard() && enabled_;
  view_.Draw(picture, PanelRect(), clip, Look(), st);
}

// ---- editing ------------------------------------------------------------------------------

size_t TMiraTextEntry::PosAtPoint(int32_t x, int32_t y) {
  Relayout();
  const TRect area = PanelRect();
  // max(1, ...) guards against a zero row height; the clamp makes clicks above or below the text
  // pick the first or last row.
  const int32_t row = view_.top_row + int32_t((int64_t(y) - area.Top) / std::max(1, view_.RowHeight()));
  const int32_t r = std::clamp(row, 0, view_.RowCount() - 1);
  const int64_t rx = int64_t(x) - area.Left - view_.TextLeft() - view_.RowIndent(r) + view_.scroll_x;
  return ModelPos(view_.PosAt(r, Clamp32(rx)));
}

void TMiraTextEntry::PointerDown(int32_t x, int32_t y, bool extend) {
  // A click takes the keyboard even when a composition then keeps the caret where it is.
  TakeKeyboard();
  if (!composition_.empty()) return;  // the input method keeps the caret while composing
  const TRect bar = view_.ScrollBarRect(PanelRect());
  if (Contains(bar, x, y)) {
    // A click on the scroll bar pages the rows above or below the caret's view.
    int32_t row = 0, cx = 0;
    view_.PointOf(DisplayCaret(), row, cx);
    // The upper half of the bar pages up and the lower half pages down, by the visible row count.
    MoveVertically(y < bar.Top + bar.Height() / 2 ? -view_.VisibleRows() : view_.VisibleRows(), false);
    return;
  }
  model_.SetCaret(PosAtPoint(x, y), extend);
  Changed();
}

void TMiraTextEntry::PointerDrag(int32_t x, int32_t y) {
  if (!composition_.empty()) return;
  const size_t pos = PosAtPoint(x, y);
  // A drag that stays on the caret changes nothing and repaints nothing.
  if (pos == model_.Caret()) return;
  model_.SetCaret(pos, true);
  Changed();
}

void TMiraTextEntry::MoveVertically(int32_t rows, bool extend) {
  Relayout();
  int32_t row = 0, x = 0;
  view_.PointOf(DisplayCaret(), row, x);
  const int32_t target = row + rows;
  size_t pos;
  // Moving past the first or last row goes to the start or end of the text.
  if (target < 0) pos = 0;
  else if (target >= view_.RowCount()) pos = model_.Text().size();
  else pos = view_.PosAt(target, x + view_.RowIndent(row) - view_.RowIndent(target));
  model_.SetCaret(ModelPos(pos), extend);
  // Only memos scroll with the move, and top_row stays within 0..RowCount minus VisibleRows.
  if (IsMemo()) view_.top_row = std::clamp(view_.top_row + rows, 0, std::max(0, view_.RowCount() - view_.VisibleRows()));
}

void TMiraTextEntry::MoveInRow(bool to_end, bool extend) {
  Relayout();
  int32_t row = 0, x = 0;
  view_.PointOf(DisplayCaret(), row, x);
  // An x of INT32_MIN or INT32_MAX picks the row's first or last position.
  model_.SetCaret(ModelPos(view_.PosAt(row, to_end ? INT32_MAX : INT32_MIN)), extend);
}

void TMiraTextEntry::Copy() const {
  // Without a selection, the clipboard is left untouched.
  if (model_.HasSelection()) platform::SetClipboardText(ToHostText(model_.SelectedText()));
}

void TMiraTextEntry::Paste() {
  std::string utf8;
  // A failed clipboard read inserts nothing.
  if (platform::GetClipboardText(utf8)) model_.Insert(Utf8ToCp932(utf8));
}

void TMiraTextEntry::KeyPress(int32_t vk, bool shift, bool ctrl) {
  // Every key goes to the notify handler with the text from before the key, even when the entry is
  // paused.
  PostEvent(PR_ONNOTIFY, {std::to_string(vk), model_.Text()});
  if (!enabled_) return;
  const std::string before = model_.Text();
  // Text, caret and anchor are kept so that the end of the method can tell what changed.
  const size_t caret = model_.Caret(), anchor = model_.Anchor();
  const bool edit = !read_only_;
  switch (vk) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
      const bool back = vk == VK_LEFT || vk == VK_UP;
      if (IsMemo() && (vk == VK_UP || vk == VK_DOWN)) {
        MoveVertically(back ? -1 : 1, shift);
      } else if (!shift && model_.HasSelection()) {
        model_.SetCaret(back ? model_.SelStart() : model_.SelEnd(), false);
      } else {
        model_.SetCaret(back ? model_.PrevPos(caret) : model_.NextPos(caret), shift);
      }
      break;
    }
    case VK_HOME:
    case VK_END:
      // Home and End go to the ends of the whole text with Ctrl or in one-line entries, and
      // otherwise to the ends of the caret's row.
      if (ctrl || !IsMemo()) model_.SetCaret(vk == VK_HOME ? 0 : model_.Text().size(), shift);
      else MoveInRow(vk == VK_END, shift);
      break;
    case VK_PRIOR:
    case VK_NEXT:
      if (IsMemo()) MoveVertically(vk == VK_PRIOR ? -view_.VisibleRows() : view_.VisibleRows(), shift);
      break;
    case VK_BACK:
      if (edit) model_.DeleteBack();
      break;
    case VK_DELETE:
      // Shift+Delete copies and then deletes; Ctrl+Insert copies and Shift+Insert pastes.
      if (shift) Copy();
      if (edit) model_.DeleteForward();
      break;
    case VK_INSERT:
      if (ctrl) Copy();
      else if (shift && edit) Paste();
      break;
    case VK_RETURN:
      // Return inserts nothing in a one-line entry.
      if (IsMemo() && edit) model_.Insert("\r\n");
      break;
    case 'A':
      if (ctrl) model_.SelectAll();
      break;
    case 'C':
      if (ctrl) Copy();
      break;
    case 'X':
      if (ctrl) Copy();
      // A read-only entry still copies on Ctrl+X but keeps its text.
      if (ctrl && edit) model_.DeleteSelection();
      break;
    case 'V':
      if (ctrl && edit) Paste();
      break;
    default: break;
  }
  // Only text changes redo the layout; caret or selection changes only repaint.
  if (model_.Text() != before) layout_dirty_ = true;
  if (model_.Text() != before || model_.Caret() != caret || model_.Anchor() != anchor) Changed();
}

void TMiraTextEntry::Commit(const std::string& cp932) {
  // The composition is cleared even for a disabled or read-only entry, which then inserts nothing.
  const bool had = !composition_.empty();
  composition_.clear();
  if (enabled_ && !read_only_) model_.Insert(cp932);
  layout_dirty_ = true;
  // Repaints when a composition disappeared or committed text arrived.
  if (had || !cp932.empty()) Changed();
}

void TMiraTextEntry::Compose(const std::string& cp932) {
  // A disabled or read-only entry, or the same composition again, changes nothing.
  if (!enabled_ || read_only_ || cp932 == composition_) return;
  // Composing replaces the selection, as committing would.
  if (composition_.empty() && !cp932.empty()) model_.DeleteSelection();
  composition_ = cp932;
  layout_dirty_ = true;
  Changed();
}

}  // namespace mira
