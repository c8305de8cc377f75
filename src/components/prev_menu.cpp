/*
 * Builds a menu of buttons from a layout file and runs hover and click on them. Each button gets
 * one picture child, and an overlay child made only when a state needs one. The pictures a button
 * may switch to are held in the frame cache. A click plays its once-only pictures and counts them
 * in pending_; ImageEnded counts each one down and then calls Finish. Finish either marks the menu
 * closing, which Update turns into freeing once its own events are gone, or posts the play-end
 * event. Hover and clicks are refused while pending_ is above zero.
 */
#include "components/prev_menu.h"

#include <charconv>

#include "common/cp932.h"
#include "common/error.h"
#include "components/component_context.h"
#include "components/prev_images.h"
#include "components/rime_collection.h"
#include "data/file_manager.h"
#include "data/stream.h"
#include "platform/console.h"
#include "scene/mira_base_list.h"

namespace mira {

namespace {

// ShowOverlay sets one of these each time it reuses an overlay, so a hover overlay turned into a
// click overlay moves from 1 to 2; button pictures are made at 0.
constexpr int32_t kHoverOverlayPriority = 1, kClickOverlayPriority = 2;

}  // namespace

TMiraPrevMenu::TMiraPrevMenu(TMiraBaseList* scene) : TMiraControl(scene) {}

// The children outlive this part of the menu (the control frees them): they must not call back.
TMiraPrevMenu::~TMiraPrevMenu() {
  for (TMiraControl* c : Children())
    if (auto* p = dynamic_cast<TMiraPrevImages*>(c)) p->ForgetMenu();
}

// A menu of choices is worked with the keys as much as with the mouse.
void TMiraPrevMenu::Created() {
  TMiraControl::Created();
  TMiraControl::SetFlagProp(PR_HANDLEKEY, true);
}

// ---- the buttons ---------------------------------------------------------------------------

void TMiraPrevMenu::SetSource(const std::string& file) {
  // Invalidating first covers the menu's old area, since the early returns below leave the menu
  // empty at its old size.
  Invalidate();
  source_ = file;
  // The buttons go even when the new file cannot be read, so a missing or bad source leaves an
  // empty menu.
  ClearButtons();
  TVrFileManager& files = RimeCollection().Files();
  if (file.empty() || !files.Exists(file)) return;
  TPrevMenuLayout layout;
  try {
    TMemoryStream m;
    files.LoadFile(m, file);
    // Reading starts at the stream's beginning, whatever position LoadFile left.
    m.SetPosition(0);
    if (!ReadPrevMenuLayout(m, layout)) return;  // no layout of ours: an empty menu
  } catch (const EMiraError& e) {
    // A damaged layout leaves the menu empty rather than stopping the game; the log hears why.
    platform::WriteStderr("miraplayer: " + Cp932ToUtf8(file) + ": " + Cp932ToUtf8(e.what()) + "\n");
    return;
  }
  // Negative sizes from the layout become 0; the menu keeps its position.
  SetBounds(Left(), Top(), std::max(layout.Width, 0), std::max(layout.Height, 0));
  MakeButtons(layout);
  Invalidate();
}

void TMiraPrevMenu::ClearButtons() {
  for (TItem& item : items_) {
    for (TMiraPrevImages* p : {item.image, item.overlay}) {
      if (!p) continue;
      p->ForgetMenu();
      if (Owner()) Owner()->Free(p);
    }
  }
  items_.clear();
  held_.clear();
  held_names_.clear();
  hover_ = pressed_ = clicked_ = -1;
  pending_ = 0;
}

void TMiraPrevMenu::MakeButtons(const TPrevMenuLayout& layout) {
  items_.reserve(layout.Buttons.size());
  for (const TPrevMenuButton& b : layout.Buttons) {
    TItem item;
    item.data = b;
    // The copy in item.data gets the names resolved against the menu's source, while b keeps the
    // raw ones; only the position and capture mask are read from b.
    for (std::string* name : {&item.data.Image, &item.data.HoverImage, &item.data.LeaveImage, &item.data.ClickImage,
                              &item.data.DisabledImage, &item.data.HoverOverlay, &item.data.LeaveOverlay,
                              &item.data.ClickOverlay, &item.data.Cursor})
      *name = ResolvePrevMenuName(source_, *name);
    // The button's place in items_: the number ItemIndex accepts and ItemArgs reports.
    item.index = int32_t(items_.size());
    // This is null when the menu has no scene, so every later use checks item.image.
    item.image = NewPicture(b.X, b.Y, 0);
    if (item.image) {
      item.image->SetFlagProp(PR_CAPTUREMASK, b.CaptureMask);
      item.image->SetStrProp(PR_CURSOR, item.data.Cursor);
      item.image->Show(item.data.Image, true);
    }
    items_.push_back(std::move(item));
    // The names are read from items_.back() because item's strings were moved from by push_back.
    for (const std::string* name : {&items_.back().data.HoverImage, &items_.back().data.LeaveImage,
                                    &items_.back().data.ClickImage, &items_.back().data.DisabledImage,
                                    &items_.back().data.HoverOverlay, &items_.back().data.LeaveOverlay,
                                    &items_.back().data.ClickOverlay})
      Hold(*name);
  }
}

// The pictures a button may come to show are kept in the frame cache while the menu stands, so
// that hovering and clicking never wait for a file.
void TMiraPrevMenu::Hold(const std::string& file) {
  // Each file is loaded once, however many buttons name it. The name is recorded before loading,
  // so a file that fails is not tried again either.
  if (file.empty() || held_names_.count(file)) return;
  held_names_.insert(file);
  auto list = std::make_unique<TMiraImageList>(this);
  try {
    TMiraPrevImages::LoadInto(*list, file);
  } catch (const EMiraError&) {
    return;  // the button shows nothing for it
  }
  held_.push_back(std::move(list));
}

TMiraPrevImages* TMiraPrevMenu::NewPicture(int32_t x, int32_t y, int32_t priority) {
  TMiraBaseList* scene = Owner();
  if (!scene) return nullptr;
  // Without a scene no picture is made. Otherwise it becomes this menu's child at (x, y), with a
  // system name from the scene's auto naming.
  auto* p = scene->New<TMiraPrevImages>(this);
  p->SetName(scene->MakeAutoName(std::string(1, kSystemNameMark) + Name() + kSystemNameMark));
  p->SetIntProp(PR_PRIORITY, priority);
  p->SetParent(this);
  p->SetIntProp(PR_LEFT, x);
  p->SetIntProp(PR_TOP, y);
  return p;
}

const std::string& TMiraPrevMenu::RestingImage(const TItem& item) const {
  // A disabled button rests on DisabledImage when it has one; an enabled button, or a disabled one
  // without it, rests on Image.
  return item.enabled || item.data.DisabledImage.empty() ? item.data.Image : item.data.DisabledImage;
}

void TMiraPrevMenu::ShowResting(TItem& item) {
  if (item.image) item.image->Show(RestingImage(item), true);
}

void TMiraPrevMenu::ShowOverlay(TItem& item, const std::string& file, bool repeat, int32_t priority) {
  // An empty file means this state has no overlay, so any overlay already shown is taken away.
  if (file.empty()) return RemoveOverlay(item);
  // The overlay is made on first need at the button's overlay position and reused after that.
  if (!item.overlay) item.overlay = NewPicture(item.data.OverlayX, item.data.OverlayY, priority);
  if (!item.overlay) return;
  item.overlay->SetIntProp(PR_PRIORITY, priority);
  item.overlay->Show(file, repeat);
}

void TMiraPrevMenu::RemoveOverlay(TItem& item) {
  if (!item.overlay) return;
  TMiraPrevImages* p = item.overlay;
  // The item lets go and the picture forgets the menu before it is hidden and marked, so its later
  // end or destruction cannot reach this item.
  item.overlay = nullptr;
  p->ForgetMenu();
  p->SetVisible(false);
  if (Owner()) Owner()->MarkForDeletion(p);
}

void TMiraPrevMenu::ShowHovered(TItem& item) {
  if (item.image) item.image->Show(item.data.HoverImage.empty() ? item.data.Image : item.data.HoverImage, true);
  ShowOverlay(item, item.data.HoverOverlay, true, kHoverOverlayPriority);
}

void TMiraPrevMenu::SetHover(int32_t i) {
  // An index out of range means no hover. Hover is frozen while a click's pictures are still
  // playing.
  if (i < -1 || i >= Count()) i = -1;
  if (pending_ > 0 || i == hover_) return;
  if (hover_ >= 0) {
    TItem& old = items_[size_t(hover_)];
    // A leave picture plays once, and ImageEnded then brings the button to rest; without a leave
    // picture the button rests at once.
    if (!old.data.LeaveImage.empty() && old.image) old.image->Show(old.data.LeaveImage, false);
    else ShowResting(old);
    ShowOverlay(old, old.data.LeaveOverlay, false, kHoverOverlayPriority);
    // The old button's map-out is posted before the new button's map-in.
    PostEvent(PR_ONMAPOUT, ItemArgs(hover_));
  }
  hover_ = i;
  if (hover_ >= 0) {
    ShowHovered(items_[size_t(hover_)]);
    PostEvent(PR_ONMAPIN, ItemArgs(hover_));
  }
}

void TMiraPrevMenu::Click(int32_t i) {
  if (!GetEnabled(i) || pending_ > 0) return;
  TItem& item = items_[size_t(i)];
  clicked_ = i;
  // PlayClick runs first so pending_ already counts the pictures. A click image plus a click
  // overlay gives 2, and Finish waits for both. With neither, pending_ stays 0 and the menu
  // finishes at once.
  PlayClick(item);
  SetSelectionResult(item.data.Name, item.index);
  PostEvent(PR_ONSELECT, ItemArgs(i), true);
  if (pending_ == 0) Finish();
}

// The click's picture and overlay play once; each counts until it has ended.
void TMiraPrevMenu::PlayClick(TItem& item) {
  if (!item.data.ClickImage.empty() && item.image) {
    item.image->Show(item.data.ClickImage, false);
    ++pending_;
  }
  if (!item.data.ClickOverlay.empty()) {
    ShowOverlay(item, item.data.ClickOverlay, false, kClickOverlayPriority);
    ++pending_;
  } else {
    // Without a click overlay, any hover overlay is removed so it does not stay over the clicked
    // button.
    RemoveOverlay(item);
  }
}

void TMiraPrevMenu::ImageEnded(TMiraPrevImages* image) {
  for (TItem& item : items_) {
    if (image != item.image && image != item.overlay) continue;
    if (image == item.image) ShowResting(item);
    else RemoveOverlay(item);
    // Only the clicked button's pictures count down; a leave picture on another button simply
    // comes to rest.
    if (item.index == clicked_ && pending_ > 0 && --pending_ == 0) Finish();
    return;
  }
}

void TMiraPrevMenu::ImageGone(TMiraPrevImages* image) {
  for (TItem& item : items_) {
    // A picture freed elsewhere is dropped from its item, so the menu never uses it again.
    if (item.image == image) item.image = nullptr;
    if (item.overlay == image) item.overlay = nullptr;
  }
}

void TMiraPrevMenu::Finish() {
  if (autoscrap_) Scrap();
  else PostEvent(PR_ONPLAYEND, ItemArgs(clicked_));
}

// Freed by the update pass once its own selection and end events are handled: freeing it at once
// would drop them from the queue unheard.
void TMiraPrevMenu::Scrap() { closing_ = true; }

bool TMiraPrevMenu::Update(int32_t frame_ms) {
  // A true return frees the menu. A closing menu waits until none of its own select or play-end
  // events is still queued.
  if (TMiraControl::Update(frame_ms)) return true;
  if (!closing_ || !Owner()) return false;
  const TTimerList& q = Owner()->EventQueue;
  return q.FindPendingEvent(this, PR_ONSELECT) < 0 && q.FindPendingEvent(this, PR_ONPLAYEND) < 0;
}

std::vector<std::string> TMiraPrevMenu::ItemArgs(int32_t i) const {
  // An index out of range gives an empty name and "-1".
  if (i < 0 || i >= Count()) return {"", "-1"};
  return {items_[size_t(i)].data.Name, std::to_string(items_[size_t(i)].index)};
}

int32_t TMiraPrevMenu::ItemIndex(const std::string& item) const {
  int32_t n = 0;
  const char* end = item.data() + item.size();
  // A whole decimal string, with an optional leading '+', is taken as an index: "+2" gives 2 when
  // there are at least three buttons, else -1. So a button whose name is a number is found only by
  // its index. Any other string is matched against button names, and the first match wins.
  if (!item.empty() && std::from_chars(item.data() + (item[0] == '+'), end, n).ptr == end)
    return n >= 0 && n < Count() ? n : -1;
  for (const TItem& it : items_)
    if (it.data.Name == item) return it.index;
  return -1;
}

void TMiraPrevMenu::SetEnabled(int32_t i, bool on) {
  // Requests out of range, or ones that do not change the state, do nothing.
  if (i < 0 || i >= Count() || items_[size_t(i)].enabled == on) return;
  TItem& item = items_[size_t(i)];
  const std::string before = RestingImage(item);
  item.enabled = on;
  // A button at rest changes its picture at once; a hovered or playing one when it comes to rest.
  if (i != hover_ && item.image && !item.image->PlaysOnce() && RestingImage(item) != before) ShowResting(item);
}

}  // namespace mira
