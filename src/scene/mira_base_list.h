// The scene root: the two screens, every registered object, the event queue, deferred deletion,
// the per-frame input step, update pass and dirty-rectangle drawing, the keyboard state and
// focus, and the scene's part of a game save.
//
// The main window feeds input as plain state (MouseDown/MouseMove/KeyDown…); the frame loop calls
// InputStep, the interpreter runs, then Update and, on drawn frames, Draw and ClearDirtyRects.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scene/mira_base.h"
#include "scene/timer_list.h"
#include "wipes/wipe.h"

namespace mira {

class TStream;

class TMiraBaseList : public TMiraComponent {
 public:
  static constexpr int32_t kKeyRepeatDelay = 300;     // ms before a held key starts repeating
  static constexpr int32_t kKeyRepeatInterval = 50;   // ms between repeats
  // Hit-test masks: bit v accepts controls whose IgnoreMouse is v.
  static constexpr uint32_t kMaskLeftClick = 17;   // IM_NONE, IM_RCLICK
  static constexpr uint32_t kMaskRightClick = 9;   // IM_NONE, IM_LCLICK
  static constexpr uint32_t kMaskHover = 29;       // all but IM_ALL

  TMiraBaseList(int32_t width, int32_t height, int bit_count = 32);
  ~TMiraBaseList() override;
  bool NeedsAutoName() const override { return false; }
  int32_t GetIntProp(int32_t index) const override;

  // Creation. New<T>() constructs, names and registers an object of a class of this program;
  // CreateByKind makes the class of a saved kind code (low 7 bits) or returns nullptr when that
  // kind has no class in this player.
  template <typename T, typename... A>
  T* New(A&&... args) {
    T* o = new T(this, std::forward<A>(args)...);
    Adopt(o);
    return o;
  }
  TMiraObject* CreateByKind(int32_t kind);
  using TKindFactory = TMiraObject* (*)(TMiraBaseList& scene);
  // Component families register the classes of their kinds here.
  static void RegisterKind(int32_t kind, TKindFactory factory);
  static bool KindHasClass(int32_t kind);

  // Registration (creation order) and lookup by exact name.
  void RegisterObject(TMiraObject* o);
  void UnregisterObject(TMiraObject* o);
  bool IsRegistered(const TMiraObject* o) const;
  int32_t ObjectCount() const { return int32_t(objects_.size()); }
  TMiraObject* Object(int32_t i) const { return objects_[size_t(i)]; }
  int32_t IndexOfName(const std::string& name) const;
  // "" and "\x01BASE0": the active screen; "\x01" and "\x01BASE1": the inactive one.
  TMiraObject* FindObject(const std::string& name);
  TMiraControl* FindControl(const std::string& name);
  // "object0", "object1" …: the smallest counter no object of the list is named with.
  std::string MakeAutoName(const std::string& prefix) const;
  // An object of the list changes its name (the automatic names' counters follow).
  void NameChanging(const std::string& from, const std::string& to);

  // Deletion: marking frees the name at once and the object at the end of the next update.
  void MarkForDeletion(TMiraObject* o);
  bool IsMarkedForDeletion(const TMiraObject* o) const;
  // Immediate removal (the object's children go with it).
  void Free(TMiraObject* o);

  // Screens.
  TMiraBase* Screen(int32_t i) const { return screens_[size_t(i & 1)].get(); }
  TMiraBase* ActiveScreen() const { return Screen(active_index_); }
  TMiraBase* InactiveScreen() const { return Screen(active_index_ ^ 1); }
  int32_t ActiveIndex() const { return active_index_; }
  // Makes screen index the active one. startNew ends the running transition, repaints both
  // screens and moves the focus off the old screen; with a transition kind it then starts that
  // transition from the active screen's picture to the inactive one's, shown in the
  // presentation surface, and returns it (nullptr: none, the flip is immediate). The elapsed
  // time goes to the running transition either way.
  TCustomWipe* SetActiveScreen(int32_t index, int32_t transition_kind, bool start_new, bool reverse = false,
                               int32_t elapsed = 0, int32_t duration = 0);
  int32_t TransitionKind() const { return transition_kind_; }
  TCustomWipe* Transition() const { return transition_.get(); }
  // The surface the screen manager presents; the active screen paints into it directly. Without
  // one the active screen paints into its own Surface, and flips have no transition.
  void SetPresentationSurface(TCustomDIBX* surface);
  TCustomDIBX* PresentationSurface() const { return presentation_; }
  bool TransitionRunning() const { return transition_ != nullptr; }

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // Resizes the screens' surfaces and repaints them whole.
  void SetSize(int32_t width, int32_t height);
  int BitCount() const { return bit_count_; }
  int32_t ViewScale = 100;  // percent; the screen manager scales presented rectangles by it
  TRect UpdateRect{};       // changed by a running transition this frame

  // The frame.
  void InputStep(int32_t frame_ms);
  bool Update(int32_t frame_ms) override;
  void Draw() override;
  void ClearDirtyRects();

  // Input from the main window.
  void MouseDown(bool left);
  void MouseUp(bool left);
  void MouseMove(int32_t x, int32_t y);
  void Wheel(bool down);
  // A script moves the mouse ("@MouseX"/"@MouseY"): the screens take the position and the main
  // window moves the pointer.
  void WarpMouse(int32_t x, int32_t y);
  std::function<void(int32_t, int32_t)> OnWarpMouse;
  void KeyDown(int32_t vk);
  void KeyUp(int32_t vk);
  void Deactivate() { ClearKeys(); }
  // Key queries for components and system values.
  bool IsKeyHeld(int32_t vk) const { return InKeys(vk) && key_held_[size_t(vk)]; }
  bool WasKeyPressed(int32_t vk) const { return InKeys(vk) && key_pressed_prev_[size_t(vk)]; }
  bool WasKeyTriggered(int32_t vk) const { return InKeys(vk) && key_trigger_prev_[size_t(vk)]; }

  // Keyboard focus.
  TMiraControl* Focus() const { return focus_; }
  void SetFocus(TMiraControl* control);
  void RequestRefocus() { refocus_requested_ = true; }
  // Drops the focus without focus events and lets the next input step pick a new one.
  void ClearFocus() { focus_ = nullptr, refocus_requested_ = true; }
  bool RefocusRequested() const { return refocus_requested_; }
  // A control that goes away: drop it as focus, hover object and right-click closer.
  void Forget(TMiraControl* control);

  // Menus and selection images that close on a right click.
  void AddRightClickCloser(TMiraControl* c);
  void RemoveRightClickCloser(TMiraControl* c);

  // Sound switch ("@SoundON") and the image cache's dithering ("@CGDither").
  bool SoundEnabled() const { return sound_enabled_; }
  void SetSoundEnabled(bool on);
  std::function<void(bool)> OnSoundEnabled;
  bool GetDither() const { return dither_; }
  void SetDither(bool on);
  // The picture cache lives below the scene: it hears of a dithering change, and rebuilds its
  // frames when the surfaces are recreated, before the controls take their frames again.
  std::function<void(bool)> OnDitherChanged;
  std::function<void()> OnRecreateSurfaces;

  // The default cursor file ("@Cursor"), kept by the variable store.
  void SetDefaultCursorSource(const std::string* file) { default_cursor_ = file; }
  // Installs a cursor: a file name of the game's data, or empty for the arrow. The main window
  // loads the file; one that cannot be loaded leaves the default shape.
  std::function<void(const std::string&)> OnCursorChange;

  // While a screen repaints, every control keeps its screen position after working it out once
  // (DrawPass is the stamp those memos carry; 0 outside drawing). Anything that may move a
  // control meanwhile calls GeometryChanged, which starts a new stamp so that no memo is reused.
  uint64_t DrawPass() const { return draw_pass_; }
  void GeometryChanged() {
    if (draw_pass_) draw_pass_ = ++pass_counter_;
  }
  // Opens a drawing stamp for the lifetime of the object.
  class TDrawPass {
   public:
    explicit TDrawPass(TMiraBaseList* scene) : scene_(scene) {
      if (scene_) outer_ = scene_->draw_pass_, scene_->draw_pass_ = ++scene_->pass_counter_;
    }
    ~TDrawPass() {
      if (scene_) scene_->draw_pass_ = outer_ ? ++scene_->pass_counter_ : 0;
    }
    TDrawPass(const TDrawPass&) = delete;
    TDrawPass& operator=(const TDrawPass&) = delete;

   private:
    TMiraBaseList* scene_;
    uint64_t outer_ = 0;
  };

  TTimerList EventQueue;
  // True while the scene frees everything at its end: nothing is repainted then.
  bool Destroying() const { return destroying_; }

  // Empties the scene (before a load): objects, events, deferred deletions; new screens.
  void Reset();
  void SaveToStream(TStream& s) const override;
  // A damaged record raises EDataError and leaves the scene empty.
  void LoadFromStream(TStream& s, int32_t version) override;
  void ReleaseSurfaces() override;
  void RecreateSurfaces() override;

  // How deep saved children may nest; deeper records are taken as damaged. The record readers
  // count the depth of the load in progress here.
  static constexpr int32_t kMaxLoadDepth = 200;
  int32_t load_depth = 0;

 private:
  // "\x01BASE0" and "\x01BASE1", which the screens keep whatever a record says.
  static std::string ScreenName(int32_t i) { return std::string(1, kSystemNameMark) + (i == 0 ? "BASE0" : "BASE1"); }
  void Adopt(TMiraObject* o);
  void MakeScreens();
  void SetKey(int32_t vk, bool down);
  void ClearKeys();
  void DispatchMouse(TMiraBase& s);
  bool CloseByRightClick(TMiraBase& s);
  bool CapturedStep(TMiraBase& s);
  void UpdateCursor(TMiraBase& s, TMiraControl* target);
  void ClickEvents(TMiraBase& s, TMiraControl*& target);
  void KeyEvents();
  void KeyRepeat(int32_t frame_ms);
  void FreeMarked();
  void LoadScene(TStream& s, int32_t version);
  void LoadEvents(TStream& s, int32_t version);
  static bool InKeys(int32_t vk) { return vk >= 0 && vk < 256; }

  std::array<std::unique_ptr<TMiraBase>, 2> screens_;
  int32_t width_, height_;
  int bit_count_;
  int32_t transition_kind_ = 0;
  std::unique_ptr<TCustomWipe> transition_;
  TCustomDIBX* presentation_ = nullptr;
  int32_t active_index_ = 0;
  std::vector<TMiraObject*> objects_;
  // How many objects of the list carry each automatic name ("object<k>", k below the limit),
  // and a counter below which every one is taken: new names cost no scan of the list.
  static constexpr int64_t kCountedAutoNames = 1 << 22;
  void CountAutoName(const std::string& name, int32_t delta);
  std::vector<int32_t> auto_name_counts_;
  mutable size_t auto_name_floor_ = 0;
  std::vector<TMiraObject*> deferred_;
  int32_t update_index_ = 0;
  std::vector<TMiraControl*> right_click_closers_;
  std::array<uint8_t, 256> key_held_{}, key_pressed_{}, key_pressed_prev_{}, key_trigger_{}, key_trigger_prev_{};
  std::array<int32_t, 256> key_countdown_{};
  bool sound_enabled_ = true;
  bool dither_ = false;
  TMiraControl* focus_ = nullptr;
  bool refocus_requested_ = false;
  bool key_down_flag_ = false, key_up_flag_ = false, key_repeat_flag_ = false;
  const std::string* default_cursor_ = nullptr;
  bool destroying_ = false;
  uint64_t draw_pass_ = 0, pass_counter_ = 0;
};

}  // namespace mira
