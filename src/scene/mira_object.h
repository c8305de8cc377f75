// The root of every run-time object a script creates: identity (name, tag, priority, kind), the
// numbered property accessors, event posting, and the saved record. Objects belong to the scene
// (TMiraBaseList) that registered them; the scene frees them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/rect.h"
#include "scene/property_table.h"

namespace mira {

class TCustomDIBX;
class TMiraBase;
class TMiraBaseList;
class TMiraControl;
class TStream;

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  bool operator==(const TPoint&) const = default;
};

// The first byte of the names of system objects (the screens, the flip snapshot): never saved,
// sorted below every other child.
constexpr char kSystemNameMark = '\x01';
inline bool IsSystemName(const std::string& name) { return !name.empty() && name[0] == kSystemNameMark; }

class TMiraObject {
 public:
  explicit TMiraObject(TMiraBaseList* scene) : owner_(scene) {}
  virtual ~TMiraObject();
  TMiraObject(const TMiraObject&) = delete;
  TMiraObject& operator=(const TMiraObject&) = delete;

  // Second step of creation, run by the scene once the object is fully constructed: the
  // automatic name (when NeedsAutoName) and registration. Derived classes extend it.
  virtual void Created();

  TMiraBaseList* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  const std::string& Tag() const { return tag_; }
  int32_t Priority() const { return priority_; }
  int32_t MotionPriority() const { return motion_priority_; }
  // Written by an attached film; drawing order uses Priority + MotionPriority.
  void SetMotionPriority(int32_t p) { motion_priority_ = p; }
  // Writes Priority as PR_PRIORITY does but leaves re-sorting the siblings to the caller, which
  // moves many children at once and sorts once (particles).
  void StorePriority(int32_t p) { priority_ = p, motion_priority_ = 0; }
  // Stores a name as it stands, with no collision handling (renames made by SetName, deletion).
  void StoreName(std::string name);

  // Identity and the tree.
  virtual void SetName(const std::string& name);
  virtual TCustomDIBX* GetSurface() { return nullptr; }
  virtual uint8_t GetCompoType() const { return LT_NONE; }
  virtual bool GetVisible() const { return false; }
  virtual void SetVisible(bool) {}
  virtual TMiraControl* GetParent() const { return nullptr; }
  virtual void SetParent(TMiraControl*) {}
  virtual TMiraControl* GetChild(int32_t) const { return nullptr; }
  virtual int32_t ChildCount() const { return 0; }
  virtual TMiraBase* GetBase() { return nullptr; }
  virtual TMiraControl* AsControl() { return nullptr; }

  // The property accessors, one pair per value type; index is 0..kPropCount-1. An index the class
  // gives no meaning reads as the table's fallback and ignores writes.
  virtual int32_t GetIntProp(int32_t index) const;
  virtual void SetIntProp(int32_t index, int32_t value);
  virtual bool GetFlagProp(int32_t index) const;
  virtual void SetFlagProp(int32_t index, bool value);
  virtual long double GetRealProp(int32_t index) const;
  virtual void SetRealProp(int32_t index, long double value);
  virtual std::string GetStrProp(int32_t index) const;
  virtual void SetStrProp(int32_t index, const std::string& value);

  // True while a closing menu or selection image must post nothing.
  virtual bool IsEventSuppressed() const { return false; }
  // The object's own off-screen surface, if it has one.
  virtual TCustomDIBX* GetDrawSurface() { return nullptr; }
  // A response buffer (HTTP); none by default.
  virtual TStream* GetDataStream() { return nullptr; }
  void AppendText(const std::string& s) { SetStrProp(PR_TEXT, GetStrProp(PR_TEXT) + s); }

  // Behaviour. Update returns true when the object asks to be scrapped.
  virtual void Invalidate() {}
  virtual void Draw() {}
  virtual bool Update(int32_t frame_ms);
  virtual void SaveToStream(TStream& s) const;
  virtual void LoadFromStream(TStream& s, int32_t version);
  virtual bool NeedsAutoName() const { return true; }
  // Sound and video restart from the beginning; nothing by default.
  virtual void Replay() {}
  virtual void ReleaseSurfaces() {}
  virtual void RecreateSurfaces() {}
  virtual bool IsAncestorOf(const TMiraObject*) const { return false; }
  virtual bool IsInCabinet() const { return false; }
  virtual bool IsShownOnActiveBase() { return false; }

  bool Paused() const { return GetFlagProp(PR_PAUSED); }
  bool IsRegistered() const;

  // Queues the handler of event property prop (code = prop) unless it is empty, the object is
  // event-suppressed, or (with pending_check) an entry of that code is already queued for it.
  bool PostEvent(int32_t prop, std::vector<std::string> args = {}, bool pending_check = false);

 protected:
  // Objects made by the scene itself (the screens) stay out of its object list.
  bool registered_by_scene_ = true;

 private:
  friend class TMiraBaseList;
  TMiraBaseList* owner_;
  bool listed_ = false;  // in its scene's object list, which follows its name
  std::string name_;
  std::string tag_;
  int32_t priority_ = 0;
  int32_t motion_priority_ = 0;
};

// A non-visual component (sound, timer, property motion, HTTP) and the base of controls.
class TMiraComponent : public TMiraObject {
 public:
  using TMiraObject::TMiraObject;
  ~TMiraComponent() override;
};

}  // namespace mira
