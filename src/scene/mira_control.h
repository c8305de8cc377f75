// Every visual object: its place in the parent/child tree, where it is drawn (position, anchor,
// zoom, clip), how it is hit by the mouse, the mouse and key events it posts, and its record.
#pragma once
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "scene/mira_object.h"

namespace mira {

class TChildAreas;

// The film attached to one control. The film player drives it; the control only asks it once per
// update whether a non-repeating film has just reached its end. While attached, the film writes
// the control's MotionOffsetX/Y and MotionPriority.
class TMiraMotion {
 public:
  virtual ~TMiraMotion() = default;
  virtual bool Update(TMiraControl& control, int32_t frame_ms) = 0;
  virtual void Restart() = 0;
  // False once a non-repeating film stopped on its last frame.
  virtual bool Playing() const = 0;
};

// Screen arithmetic is done in 64 bits and held to the 32-bit range.
inline int32_t Clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// A rectangle from a position and a size, held to the 32-bit range. Inline: drawing asks for
// one per control.
inline TRect BoundsRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  return Rect(x, y, Clamp32(int64_t(x) + width), Clamp32(int64_t(y) + height));
}

class TMiraControl : public TMiraComponent {
 public:
  explicit TMiraControl(TMiraBaseList* scene) : TMiraComponent(scene) {}
  ~TMiraControl() override;
  void Created() override;
  TMiraControl* AsControl() override { return this; }

  // Fields.
  int32_t Left() const { return left_; }
  int32_t Top() const { return top_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t OffsetX() const { return offset_x_; }
  int32_t OffsetY() const { return offset_y_; }
  int32_t Color() const { return color_; }
  bool OwnVisible() const { return visible_; }
  uint8_t IgnoreMouse() const { return ignore_mouse_; }
  const std::string& Cursor() const { return cursor_; }
  bool PosZoomed() const { return pos_zoomed_; }
  bool HandleKey() const { return handle_key_; }
  TRect ClipRect() const { return BoundsRect(clip_left_, clip_top_, clip_width_, clip_height_); }
  bool HasClip() const { return clip_width_ >= 1 && clip_height_ >= 1; }
  // ClipRect on the screen (meaningful when HasClip).
  TRect ScreenClipRect();
  const TRect& Reserved() const { return reserved_; }
  int32_t MotionOffsetX() const { return motion_offset_x_; }
  int32_t MotionOffsetY() const { return motion_offset_y_; }
  void SetMotionOffset(int32_t x, int32_t y);
  bool Highlighted() const { return highlighted_; }
  void SetHighlighted(bool on);
  // Own flag; a system control with a parent reports its parent's.
  bool AniPaused() const;

  // The tree.
  TMiraControl* GetParent() const override { return parent_; }
  void SetParent(TMiraControl* parent) override;
  // SetParent, leaving the new parent's children in the order they were added: a load adds a
  // control before reading what orders it, and sorts the children once when all are read.
  void AttachTo(TMiraControl* parent, bool keep_order);
  TMiraControl* GetChild(int32_t index) const override;
  int32_t ChildCount() const override { return int32_t(children_.size()); }
  const std::vector<TMiraControl*>& Children() const { return children_; }
  TMiraBase* GetBase() override;
  TCustomDIBX* GetSurface() override;
  bool GetVisible() const override;
  void SetVisible(bool visible) override;
  void AddChild(TMiraControl* child);
  void RemoveChild(TMiraControl* child);
  void SortChildren();
  // The drawing order of two siblings: true when a comes before b.
  static bool DrawsBefore(const TMiraControl* a, const TMiraControl* b);
  void InsertChildInOrder(TMiraControl* child);
  bool IsAncestorOf(const TMiraObject* object) const override;
  bool IsInCabinet() const override;
  bool IsShownOnActiveBase() override;

  // Motion.
  TMiraMotion* GetMotion() const { return motion_.get(); }
  void AttachMotion(std::unique_ptr<TMiraMotion> motion);
  void DetachMotion();
  void RestartMotion();
  // Loads a film file as the control's motion, through the film player the program registers
  // (SetMotionLoader); without one, or for a film that cannot be read, the control has none.
  void LoadMotion(const std::string& file);
  // A film motion for this control that is not attached (nullptr without a film player).
  std::unique_ptr<TMiraMotion> MakeMotion(const std::string& file);
  // Takes the attached motion off, as DetachMotion does, and hands it over instead of freeing it.
  std::unique_ptr<TMiraMotion> ReleaseMotion();
  // Film files (".mmt", any case) are what LoadMotion takes.
  static bool IsMotionFile(const std::string& name);
  using TMotionLoader = std::unique_ptr<TMiraMotion> (*)(TMiraControl& control, const std::string& file);
  static void SetMotionLoader(TMotionLoader loader);

  // Geometry.
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
  int32_t GetScreenX();
  int32_t GetScreenY();
  int32_t GetLocalX() const;
  int32_t GetLocalY() const;
  TPoint GetScreenPoint();
  TPoint ClientToScreen(TPoint p) { return {p.X + GetScreenX(), p.Y + GetScreenY()}; }
  TPoint ScreenToClient(TPoint p) { return {p.X - GetScreenX(), p.Y - GetScreenY()}; }
  // The on-screen rectangle used for hit tests and drawing.
  virtual TRect GetBoundsRect();
  // Everything the control's Draw can touch (its own image and its children). Drawing skips a
  // control whose area lies outside the rectangle being repainted; a control that paints beyond
  // its bounds rectangle (rotated images, waves) widens this.
  virtual TRect PaintBounds() { return GetBoundsRect(); }
  // Cuts r with GetBoundsRect; true when something is left.
  virtual bool ClipToParent(TRect& r);
  // Widens a rectangle about to be repainted for what the control's ancestors do to their
  // children's pixels (a wave shifts them sideways); asks the parent by default.
  virtual void AdjustDirtyRect(TRect& r) {
    if (parent_) parent_->AdjustDirtyRect(r);
  }
  virtual void PositionChanged();
  virtual void ClipChanged();
  // The point and pivot of rotated drawing (image controls and labels); false when none.
  virtual bool GetRotationOrigin(TPoint& /*centre*/, TPoint& /*pivot*/) { return false; }
  // Called by the creating commands just before Left is set: a control whose size follows its
  // picture works the size out first, so that its anchor is right from the start.
  virtual void PrepareForPosition() {}
  // True for a control placed at its Left/Top as they stand: its anchor (PR_OFFSETX/Y, flips)
  // and PR_POSZOOMED do not move it (tiles, whose offsets and zoom belong to the texture).
  virtual bool PositionIgnoresAnchorAndZoom() const { return false; }

  // Properties.
  int32_t GetIntProp(int32_t index) const override;
  void SetIntProp(int32_t index, int32_t value) override;
  bool GetFlagProp(int32_t index) const override;
  void SetFlagProp(int32_t index, bool value) override;
  std::string GetStrProp(int32_t index) const override;
  void SetStrProp(int32_t index, const std::string& value) override;
  void SetName(const std::string& name) override;

  // Drawing. Draw paints the control's own image (nothing here) and then its children.
  void Invalidate() override;
  void Draw() override;
  // The common part every control runs after painting itself: children, then the highlight.
  // areas, when given, holds PaintBounds of each child (empty for a hidden one), taken once for
  // many repainted rectangles.
  void DrawChildren(const TChildAreas* areas = nullptr);
  std::vector<TRect> ChildPaintBounds();
  void FinishDraw(TCustomDIBX* surface, const TRect& bounds, const TRect& clip);
  // Topmost control under p whose IgnoreMouse value is accepted by mask (bit v for value v).
  virtual TMiraControl* HitTest(TPoint p, uint32_t mask);
  virtual TMiraControl* FindFocusTarget();

  // Input. Positions are panel coordinates of the screen's mouse.
  virtual void LButtonDown();
  virtual void LButtonUp();
  virtual void RButtonDown();
  virtual void RButtonUp();
  virtual void MouseMove();
  virtual void MouseLeave(TMiraControl* next);
  virtual void MouseEnter(TMiraControl* previous);
  // Called each input step while the control holds the mouse capture (drags).
  virtual void CaptureStep() {}
  virtual bool CloseOnRightClick() { return false; }
  virtual void KeyDownEvent();
  virtual void KeyUpEvent();
  virtual void KeyRepeatEvent();
  virtual void FocusGained() {}
  virtual void CabinetAttached() {}
  virtual void CabinetDetached() {}
  virtual std::string GetCursorFile() const { return cursor_; }

  bool Update(int32_t frame_ms) override;
  void SaveToStream(TStream& s) const override;
  void LoadFromStream(TStream& s, int32_t version) override;

 protected:
  // Writes one field with an Invalidate before and after (the area may move or change).
  template <typename T>
  void ChangeVisual(T& field, T value) {
    if (field == value) return;
    Invalidate();
    field = value;
    Invalidate();
  }
  // Marks r (screen coordinates) for repainting, as far as the parent's area and the own clip
  // let it show. The caller has checked that the control is visible.
  void InvalidateScreenRect(TRect r);
  void ButtonDown(bool left);
  void ButtonUp(bool left);
  void KeyEvent(int32_t prop);
  std::vector<std::string> MouseArgs();
  bool IsScreen() const { return IsScreenObject(); }
  virtual bool IsScreenObject() const { return false; }

 private:
  std::string* Handler(int32_t prop);
  const std::string* Handler(int32_t prop) const { return const_cast<TMiraControl*>(this)->Handler(prop); }
  // fixed: PositionIgnoresAnchorAndZoom, asked once by the caller for both coordinates.
  int32_t ScreenCoord(bool vertical, bool fixed);
  // ScreenCoord, remembered for the rest of a drawing pass.
  int32_t DrawnScreenCoord(bool vertical);
  // Where the children's positions count from: the screen position less the scroll.
  int64_t ChildOrigin(bool vertical);
  void GeometryChanged();
  int32_t Zoom(bool vertical) const;
  int32_t Anchor(bool vertical, int64_t zoom) const;
  int32_t Anchor(bool vertical, int64_t zoom, bool fixed) const;
  int32_t Position(bool vertical, int64_t zoom) const;
  int32_t Position(bool vertical, int64_t zoom, bool fixed) const;
  void RefocusAfterMove();
  void WriteChildren(TStream& s) const;
  void ReadChildren(TStream& s, int32_t version);

  int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  int32_t offset_x_ = 0, offset_y_ = 0;
  bool visible_ = false;
  TMiraControl* parent_ = nullptr;
  int32_t color_ = 0;
  std::vector<TMiraControl*> children_;
  TRect reserved_{};
  std::string on_mouse_move_, on_mouse_in_, on_mouse_out_, on_lbtn_down_, on_lbtn_up_, on_rbtn_down_,
      on_rbtn_up_, on_wheel_down_, on_wheel_up_;
  uint8_t ignore_mouse_ = IM_NONE;
  std::string cursor_;
  bool pos_zoomed_ = false;
  bool highlighted_ = false;
  int32_t clip_left_ = 0, clip_top_ = 0, clip_width_ = 0, clip_height_ = 0;
  int32_t motion_offset_x_ = 0, motion_offset_y_ = 0;
  bool ani_paused_ = false;
  bool handle_key_ = false;
  std::string on_key_down_, on_key_up_, on_key_repeat_, on_focus_in_, on_focus_out_;
  std::unique_ptr<TMiraMotion> motion_;
  // Drawing-pass memos (see TMiraBaseList::DrawPass): the screen position and the children's origin.
  uint64_t screen_pass_ = 0, origin_pass_ = 0;
  int32_t screen_x_ = 0, screen_y_ = 0;
  int64_t origin_x_ = 0, origin_y_ = 0;
};

// An always-invisible container: what lies below it is kept (scripts save and restore its
// contents) but not drawn, updated, auto-scrapped or given idle events.
class TMiraCabinet : public TMiraControl {
 public:
  using TMiraControl::TMiraControl;
  uint8_t GetCompoType() const override { return LT_CABINET; }
  bool GetVisible() const override { return false; }
  void Draw() override {}
};

}  // namespace mira
