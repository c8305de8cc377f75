// The entry controls of the process as the window sees them: which one holds the keyboard, the
// window's keys, typed and composed text and clicks routed to them before the scene, their
// own key repeat, and their pictures drawn over the presented picture with the areas that must
// be presented again. All on the main thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/rect.h"

namespace mira {

class TCustomDIBX;
class TMiraBaseList;
class TMiraTextEntry;

class TTextEntryHost {
 public:
  // Held keys repeat after this delay and at this interval (ms), as the scene's keys do.
  static constexpr int32_t kRepeatDelay = 300, kRepeatInterval = 50;

  void Add(TMiraTextEntry* e);
  void Remove(TMiraTextEntry* e);
  TMiraTextEntry* KeyboardOwner() const { return owner_; }
  void SetKeyboardOwner(TMiraTextEntry* e);

  // The window's input, before the scene hears it. True when an entry took it (the scene must
  // not see it then). Text is UTF-8.
  bool KeyDown(TMiraBaseList& scene, int32_t vk);
  void KeyUp(int32_t vk);
  void Text(TMiraBaseList& scene, const std::string& utf8);
  void Compose(TMiraBaseList& scene, const std::string& utf8);
  bool MouseDown(TMiraBaseList& scene, int32_t x, int32_t y, bool left);
  bool MouseUp(bool left);
  void MouseMove(int32_t x, int32_t y);
  bool ShiftHeld() const { return shift_; }
  bool CtrlHeld() const { return ctrl_; }
  // The window went to the background: no key stays held.
  void Deactivate() { shift_ = ctrl_ = false, held_ = 0; }
  // Once a frame: the held key repeats for the entry that holds the keyboard.
  void Step(int32_t frame_ms);

  // Areas of the picture (picture pixels) whose entries changed since the last call.
  void AddDirty(const TRect& r);
  std::vector<TRect> TakeDirty();
  bool HasDirty() const { return !dirty_.empty(); }
  // Whether any entry of the scene is shown over its picture.
  bool AnyShown(TMiraBaseList& scene) const;
  // Draws the scene's shown entries within clip, in the order they were made.
  void Draw(TMiraBaseList& scene, TCustomDIBX& picture, const TRect& clip) const;
  // True when the scene's entry holding the keyboard takes text (the input method is then on),
  // with the caret's rectangle for the input method's candidate window.
  bool TextInputWanted(TMiraBaseList& scene, TRect& caret) const;

 private:
  TMiraTextEntry* Owner(TMiraBaseList& scene) const;

  std::vector<TMiraTextEntry*> entries_;
  TMiraTextEntry* owner_ = nullptr;
  TMiraTextEntry* dragging_ = nullptr;
  std::vector<TRect> dirty_;
  bool shift_ = false, ctrl_ = false;
  int32_t held_ = 0, countdown_ = 0;
};

// The process's host.
TTextEntryHost& TextEntries();

}  // namespace mira
