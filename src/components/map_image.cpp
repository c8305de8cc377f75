/*
 * Implements the selection-image control. The base picture is drawn everywhere except the current
 * region, and the hover picture is drawn only inside that region. Each TLayer keeps two masks per
 * frame: a copy of the picture's own mask and a work mask. WorkMask rebuilds the work mask as that
 * copy ANDed with the current region, kept inside or outside it. Mouse moves, arrow keys and
 * MouseLeave all change the region through SetCurrent, which posts the out and in events and
 * redraws both regions. Clicks, Enter and Space go through Select, and Update moves close_state_
 * from a close request to shown.
 */
#include "components/map_image.h"

#include <algorithm>

#include "components/component_context.h"
#include "components/rime_collection.h"
#include "data/encodings.h"
#include "data/file_manager.h"
#include "data/stream.h"
#include "scene/mira_base.h"
#include "scene/mira_base_list.h"

namespace mira {

namespace {

// States of close_state_ besides 0 (open); LoadFromStream refuses any other value.
constexpr int32_t kCloseRequested = 100, kClosedShown = 101;
constexpr int32_t VK_RETURN = 13, VK_ESCAPE = 27, VK_SPACE = 32, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40;

}  // namespace

// ---- the picture layers --------------------------------------------------------------------

void TMiraMapImage::TLayer::Load(const std::string& file) {
  // The mask vectors and built_for are rebuilt alongside the list, one entry per frame, so frame i
  // always finds its own entries.
  own_masks.clear();
  work_masks.clear();
  built_for.clear();
  list.Clear();
  // A picture the game does not have leaves a selection image without frames (0 x 0), not with
  // the cache's blank stand-in.
  if (file.empty() || !RimeCollection().Files().Exists(file)) return;
  list.Load(file, false, true);
  for (int32_t i = 0; i < list.Count(); ++i) {
    auto own = std::make_unique<TDIBX>();
    auto work = std::make_unique<TDIBX>();
    // A frame without a mask keeps empty surfaces for both copies.
    if (TDIBX* m = list.Data(i).Mask()) {
      own->SetSize(m->Width(), m->Height(), 8);
      own->Assign(m);
      work->SetSize(m->Width(), m->Height(), 8);
      work->Assign(m);
    }
    own_masks.push_back(std::move(own));
    work_masks.push_back(std::move(work));
    // -1 equals the index DrawFrame passes when no region is current, so the work mask, still an
    // exact copy of the frame mask, is used without rebuilding.
    built_for.push_back(-1);
  }
}

TDIBX* TMiraMapImage::TLayer::WorkMask(int32_t i, const TMapRegion* region, int32_t index, bool inside) {
  TDIBX& work = *work_masks[size_t(i)];
  // The work mask is cached by region index; SetMapSource sets -2, which matches no index and
  // forces a rebuild against the new map.
  if (built_for[size_t(i)] == index) return &work;
  TDIBX& own = *own_masks[size_t(i)];
  TDIBX shape;
  shape.SetSize(own.Width(), own.Height(), 8);
  shape.Fill(0);
  // The region is painted 255 on a zeroed surface of the mask's size, in image pixels.
  if (region) region->Paint(shape, 255);
  for (int32_t y = 0; y < own.Height(); ++y) {
    const uint8_t* o = own.Lock(0, y);
    const uint8_t* r = shape.Lock(0, y);
    uint8_t* w = work.Lock(0, y);
    // inside keeps mask pixels within the region, otherwise those outside it: an own value of 200
    // on a region pixel stays 200 for the hover pass and becomes 0 for the base pass.
    for (int32_t x = 0; x < own.Width(); ++x) w[x] = uint8_t(o[x] & (inside ? r[x] : uint8_t(~r[x])));
  }
  built_for[size_t(i)] = index;
  return &work;
}

// ---- life ----------------------------------------------------------------------------------

TMiraMapImage::TMiraMapImage(TMiraBaseList* scene) : TMiraControl(scene), base_(this), hover_(this) {}

TMiraMapImage::~TMiraMapImage() {
  if (Owner()) Owner()->RemoveRightClickCloser(this);
}

// Registration as a right-click closer here is matched by removal in the destructor.
void TMiraMapImage::Created() {
  TMiraControl::Created();
  if (Owner()) Owner()->AddRightClickCloser(this);
}

void TMiraMapImage::SetSource(const std::string& s) {
  // The first Invalidate covers the old size, the second the size set from the new picture.
  Invalidate();
  source_ = s;
  base_.Load(s);
  const bool any = base_.list.Count() > 0;
  // The size follows frame 0 of the base picture, or 0 x 0 when none is loaded.
  TMiraControl::SetIntProp(PR_WIDTH, any ? base_.list.Data(0).Surface()->Width() : 0);
  TMiraControl::SetIntProp(PR_HEIGHT, any ? base_.list.Data(0).Surface()->Height() : 0);
  Invalidate();
}

void TMiraMapImage::SetHoverSource(const std::string& s) {
  hover_source_ = s;
  hover_.Load(s);
  // Only the current region is redrawn, since the hover picture shows nowhere else.
  DirtyRegion(current_);
}

void TMiraMapImage::SetMapSource(const std::string& s) {
  map_source_ = s;
  // The old map is dropped and current_ reset without posting an out event; a map that fails to
  // load leaves no regions.
  map_ = {};
  current_ = -1;
  for (TLayer* l : {&base_, &hover_}) std::fill(l->built_for.begin(), l->built_for.end(), -2);
  Invalidate();
  TVrFileManager& files = RimeCollection().Files();
  if (s.empty() || !files.Exists(s)) return;
  TMemoryStream m;
  files.LoadFile(m, s);
  map_ = ReadMapFile(m);
}

// ---- regions -------------------------------------------------------------------------------

int32_t TMiraMapImage::RegionAt(int32_t x, int32_t y) const {
  // First match in file order wins, so an earlier region takes overlapping pixels.
  for (int32_t i = 0; i < RegionCount(); ++i)
    if (map_.Regions[size_t(i)].Contains(x, y)) return i;
  return -1;
}

// Event arguments: the region name and its index as decimal text.
std::vector<std::string> TMiraMapImage::RegionArgs(int32_t i) const { return {RegionName(i), std::to_string(i)}; }

void TMiraMapImage::DirtyRegion(int32_t i) {
  if (i < 0 || i >= RegionCount() || !GetVisible()) return;
  const TRect& b = map_.Regions[size_t(i)].Bounds();
  // Bounds are in image pixels; adding the control's screen position, clamped to int32, gives the
  // screen rectangle.
  InvalidateScreenRect(BoundsRect(Clamp32(int64_t(GetScreenX()) + b.Left), Clamp32(int64_t(GetScreenY()) + b.Top),
                                  b.Width(), b.Height()));
}

// The out event for the old region is posted before the in event for the new one, and the hover
// animation restarts at frame 0 on every change, including to -1.
void TMiraMapImage::SetCurrent(int32_t i) {
  if (i == current_) return;
  if (current_ >= 0) {
    PostEvent(PR_ONMAPOUT, RegionArgs(current_));
    DirtyRegion(current_);
  }
  current_ = i;
  hover_.list.Select(0);
  DirtyRegion(current_);
  if (current_ >= 0) PostEvent(PR_ONMAPIN, RegionArgs(current_));
}

void TMiraMapImage::Select() {
  if (current_ < 0) return;
  SetSelectionResult(RegionName(current_), current_);
  PostEvent(PR_ONSELECT, RegionArgs(current_), true);
  // With autoscrap, closing_ is set at once, so further input is ignored before Update handles the
  // request.
  if (autoscrap_) close_state_ = kCloseRequested, closing_ = true;
}

// ---- drawing -------------------------------------------------------------------------------

void TMiraMapImage::DrawFrame(TLayer& layer, TMiraImageList& list, const TMapRegion* region, bool inside) {
  TCustomDIBX* target = GetSurface();
  if (!target || list.Count() == 0 || alpha_ < 1) return;
  // The frame index is clamped into the list's range before use.
  const int32_t i = std::clamp(list.CurrentIndex, 0, list.Count() - 1);
  TMiraImageData& d = list.Data(i);
  d.SetBrightness(brightness_);
  TDIBX* src = d.Surface();
  // With a region, the work mask is keyed by current_; without one, by -1.
  TDIBX* mask = layer.WorkMask(i, region, region ? current_ : -1, inside);
  const TRect whole = Rect(0, 0, src->Width(), src->Height());
  const int32_t x = GetScreenX(), y = GetScreenY();
  // alpha_ picks the blend: 1 to 254 blends, 255 draws plainly, and above 255 draws additively
  // with strength alpha_ - 256 (300 gives 44); below 1 nothing is drawn.
  if (alpha_ <= 254) target->DrawAlphaMask(x, y, src, whole, false, false, mask, alpha_);
  else if (alpha_ == 255) target->DrawMask(x, y, src, whole, false, false, mask);
  else target->DrawAddMask(x, y, src, whole, false, false, mask, alpha_ - 256);
}

void TMiraMapImage::Draw() {
  const TMapRegion* region = current_ >= 0 ? &map_.Regions[size_t(current_)] : nullptr;
  // The base picture everywhere but the current region, the hover picture only inside it.
  DrawFrame(base_, base_.list, region, false);
  if (region) DrawFrame(hover_, hover_.list, region, true);
  TMiraControl::Draw();
}

bool TMiraMapImage::Update(int32_t frame_ms) {
  if (TMiraControl::Update(frame_ms)) return true;
  // A pending request sets closing_, becomes kClosedShown and returns false once; after that,
  // Update returns true and animations stop.
  if (close_state_ == kCloseRequested) {
    closing_ = true;
    close_state_ = kClosedShown;
    return false;
  }
  if (close_state_ == kClosedShown) return true;
  if (AniPaused()) return false;
  if (base_.list.Advance(frame_ms)) Invalidate();
  // The hover animation advances only while a region is current, and only that region is redrawn.
  if (current_ >= 0 && hover_.list.Advance(frame_ms)) DirtyRegion(current_);
  return false;
}

// ---- input ---------------------------------------------------------------------------------

void TMiraMapImage::MouseMove() {
  if (!closing_) {
    if (TMiraBase* base = GetBase()) {
      // The control-relative position is computed in 64 bits; if it does not fit in int32, no
      // region is current.
      const int64_t x = int64_t(base->MouseX) - GetScreenX(), y = int64_t(base->MouseY) - GetScreenY();
      const bool inside = x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX;
      SetCurrent(inside ? RegionAt(int32_t(x), int32_t(y)) : -1);
    }
  }
  TMiraControl::MouseMove();
}

void TMiraMapImage::MouseLeave(TMiraControl* next) {
  SetCurrent(-1);
  TMiraControl::MouseLeave(next);
}

void TMiraMapImage::LButtonDown() {
  // Selection needs not closing, not paused, a current region and IgnoreMouse equal to IM_NONE or
  // IM_RCLICK.
  if (!closing_ && (IgnoreMouse() == IM_NONE || IgnoreMouse() == IM_RCLICK) && !paused_ && current_ >= 0) Select();
  TMiraControl::LButtonDown();
}

void TMiraMapImage::KeyRepeatEvent() {
  TMiraBaseList* scene = Owner();
  const int32_t n = RegionCount();
  if (scene && n > 0) {
    // Arrows step by index and wrap: from -1 or 0, Up/Left goes to n - 1; from -1 or n - 1,
    // Down/Right goes to 0.
    if (scene->WasKeyTriggered(VK_UP) || scene->WasKeyTriggered(VK_LEFT)) {
      SetCurrent(current_ <= 0 ? n - 1 : current_ - 1);
    } else if (scene->WasKeyTriggered(VK_DOWN) || scene->WasKeyTriggered(VK_RIGHT)) {
      SetCurrent(current_ < 0 || current_ >= n - 1 ? 0 : current_ + 1);
    }
  }
  if (scene && (scene->WasKeyPressed(VK_RETURN) || scene->WasKeyPressed(VK_SPACE)) && current_ >= 0) Select();
  // Escape closes with an empty result and index -1 only when rclick_scrap_ is set; closing_
  // follows when Update sees the request.
  if (scene && scene->WasKeyPressed(VK_ESCAPE) && rclick_scrap_) {
    SetSelectionResult("", -1);
    close_state_ = kCloseRequested;
  }
  TMiraControl::KeyRepeatEvent();
}

bool TMiraMapImage::CloseOnRightClick() {
  // Declines when already closing or when IgnoreMouse is neither IM_NONE nor IM_LCLICK; otherwise
  // it records the empty result and requests closing.
  if (closing_ || (IgnoreMouse() != IM_NONE && IgnoreMouse() != IM_LCLICK)) return false;
  closing_ = true;
  SetSelectionResult("", -1);
  close_state_ = kCloseRequested;
  return true;
}

// ---- properties ----------------------------------------------------------------------------

int32_t TMiraMapImage::GetIntProp(int32_t index) const {
  switch (index) {
    case PR_ALPHA: return alpha_;
    case PR_BRIGHTNESS: return brightness_;
    default: return TMiraControl::GetIntProp(index);
  }
}

void TMiraMapImage::SetIntProp(int32_t index, int32_t value) {
  switch (index) {
    case PR_ALPHA: ChangeVisual(alpha_, value); break;
    case PR_BRIGHTNESS: ChangeVisual(brightness_, value); break;
    default: TMiraControl::SetIntProp(index, value);
  }
}

bool TMiraMapImage::GetFlagProp(int32_t index) const {
  switch (index) {
    case PR_AUTOSCRAP: return autoscrap_;
    case PR_RCLICKSCRAP: return rclick_scrap_;
    case PR_PAUSED: return paused_;
    // PR_REPEAT always reads true here, while writes to it go to the base class.
    case PR_REPEAT: return true;
    default: return TMiraControl::GetFlagProp(index);
  }
}

void TMiraMapImage::SetFlagProp(int32_t index, bool value) {
  switch (index) {
    case PR_AUTOSCRAP: autoscrap_ = value; break;
    case PR_RCLICKSCRAP: rclick_scrap_ = value; break;
    case PR_PAUSED: paused_ = value; break;
    default: TMiraControl::SetFlagProp(index, value);
  }
}

std::string TMiraMapImage::GetStrProp(int32_t index) const {
  switch (index) {
    case PR_SOURCE: return source_;
    case PR_HOVERSOURCE: return hover_source_;
    case PR_MAPSOURCE: return map_source_;
    case PR_ONMAPIN: return on_map_in_;
    case PR_ONMAPOUT: return on_map_out_;
    case PR_ONSELECT: return on_select_;
    case PR_ONIDLE: return on_idle_;
    default: return TMiraControl::GetStrProp(index);
  }
}

void TMiraMapImage::SetStrProp(int32_t index, const std::string& value) {
  switch (index) {
    // Source properties reload through their setters at once; handler strings are only stored.
    case PR_SOURCE: SetSource(value); break;
    case PR_HOVERSOURCE: SetHoverSource(value); break;
    case PR_MAPSOURCE: SetMapSource(value); break;
    case PR_ONMAPIN: on_map_in_ = value; break;
    case PR_ONMAPOUT: on_map_out_ = value; break;
    case PR_ONSELECT: on_select_ = value; break;
    case PR_ONIDLE: on_idle_ = value; break;
    default: TMiraControl::SetStrProp(index, value);
  }
}

// ---- record --------------------------------------------------------------------------------

void TMiraMapImage::SaveToStream(TStream& s) const {
  // The order must match LoadFromStream; the fields older records lack come last.
  TMiraControl::SaveToStream(s);
  StreamWriteStr(s, source_);
  StreamWriteStr(s, hover_source_);
  StreamWriteStr(s, map_source_);
  StreamWriteInt(s, alpha_);
  StreamWriteInt(s, brightness_);
  StreamWriteStr(s, on_map_in_);
  StreamWriteStr(s, on_map_out_);
  StreamWriteBool(s, autoscrap_);
  StreamWriteBool(s, rclick_scrap_);
  StreamWriteStr(s, on_idle_);
  StreamWriteBool(s, paused_);
  StreamWriteStr(s, on_select_);
  StreamWriteInt(s, close_state_);
}

void TMiraMapImage::LoadFromStream(TStream& s, int32_t version) {
  TMiraControl::LoadFromStream(s, version);
  source_ = StreamReadStr(s);
  hover_source_ = StreamReadStr(s);
  map_source_ = StreamReadStr(s);
  alpha_ = StreamReadInt(s);
  brightness_ = StreamReadInt(s);
  on_map_in_ = StreamReadStr(s);
  on_map_out_ = StreamReadStr(s);
  autoscrap_ = StreamReadBool(s);
  rclick_scrap_ = StreamReadBool(s);
  // Version 103 or older stops before on_idle_, and 114 or older before close_state_; skipped
  // fields keep their current values.
  if (version > 103) {
    on_idle_ = StreamReadStr(s);
    paused_ = StreamReadBool(s);
    on_select_ = StreamReadStr(s);
  }
  if (version > 114) close_state_ = StreamReadInt(s);
  if (close_state_ != 0 && close_state_ != kCloseRequested && close_state_ != kClosedShown)
    throw EDataError("データが壊れています: 選択画像の状態 " + std::to_string(close_state_));
  // Any nonzero state restores closing_, so a control reloaded while closing keeps suppressing
  // events.
  closing_ = close_state_ != 0;
  LoadPictures();
}

// The cache refilled the frames in place: brightened copies are made again at the next draw.
void TMiraMapImage::RecreateSurfaces() {
  TMiraControl::RecreateSurfaces();
  for (TLayer* l : {&base_, &hover_})
    for (int32_t i = 0; i < l->list.Count(); ++i) l->list.Data(i).SetBrightness(0);
  Invalidate();
}

// The size is the record's; only the pictures and the regions come back.
void TMiraMapImage::LoadPictures() {
  base_.Load(source_);
  hover_.Load(hover_source_);
  const std::string map = map_source_;
  // SetMapSource also clears current_ and the mask caches, so a restored control starts with no
  // region lit.
  SetMapSource(map);
}

}  // namespace mira
