/*
 * Registers each object with its scene when created and unregisters it when destroyed, settles
 * name clashes on rename, answers the base properties with the property table's fallbacks, posts
 * events to the scene's queue, and saves and loads the name, priority, motion priority and tag.
 */
#include "scene/mira_object.h"

#include "common/error.h"
#include "data/encodings.h"
#include "data/stream.h"
#include "scene/mira_base_list.h"

namespace mira {

TMiraObject::~TMiraObject() {
  // Objects the scene made itself were never registered, so only the others are removed.
  if (owner_ && registered_by_scene_) owner_->UnregisterObject(this);
}

void TMiraObject::Created() {
  if (!owner_ || !registered_by_scene_) return;
  // The name is stored before RegisterObject, so the scene already sees it when registering.
  if (NeedsAutoName()) StoreName(owner_->MakeAutoName("object"));
  owner_->RegisterObject(this);
}

bool TMiraObject::IsRegistered() const { return owner_ && owner_->IsRegistered(this); }

// A non-visual object takes a name by force: the object that had it goes.
void TMiraObject::SetName(const std::string& name) {
  if (name == name_) return;
  if (owner_ && !name.empty()) {
    int32_t i = owner_->IndexOfName(name);
    // Taking a name that another object holds marks that object for deletion; an empty name skips
    // this check.
    if (i >= 0 && owner_->Object(i) != this) owner_->MarkForDeletion(owner_->Object(i));
  }
  StoreName(name);
}

void TMiraObject::StoreName(std::string name) {
  // Only a listed object tells the scene about the rename, because that list follows names.
  if (listed_ && owner_) owner_->NameChanging(name_, name);
  name_ = std::move(name);
}

int32_t TMiraObject::GetIntProp(int32_t index) const {
  switch (index) {
    case PR_PRIORITY: return priority_;
    case PR_COMPOTYPE: return GetCompoType();
    case PR_ORIGWIDTH: return GetIntProp(PR_WIDTH);
    case PR_ORIGHEIGHT: return GetIntProp(PR_HEIGHT);
    default: return PropInfo(index).fallback;
  }
}

void TMiraObject::SetIntProp(int32_t index, int32_t value) {
  if (index != PR_PRIORITY || value == priority_) return;
  priority_ = value;
  // A new priority clears the film-written part; siblings are re-sorted and the object is redrawn
  // only when it has a parent.
  motion_priority_ = 0;
  if (TMiraControl* parent = GetParent()) {
    parent->SortChildren();
    Invalidate();
  }
}

bool TMiraObject::GetFlagProp(int32_t index) const { return PropInfo(index).fallback != 0; }
void TMiraObject::SetFlagProp(int32_t, bool) {}
long double TMiraObject::GetRealProp(int32_t) const { return 0; }
void TMiraObject::SetRealProp(int32_t, long double) {}

std::string TMiraObject::GetStrProp(int32_t index) const {
  switch (index) {
    case PR_NAME: return name_;
    case PR_TAG: return tag_;
    default: return {};
  }
}

void TMiraObject::SetStrProp(int32_t index, const std::string& value) {
  if (index == PR_NAME) SetName(value);
  else if (index == PR_TAG) tag_ = value;
}

bool TMiraObject::Update(int32_t) { return false; }

bool TMiraObject::PostEvent(int32_t prop, std::vector<std::string> args, bool pending_check) {
  if (!owner_) return false;
  std::string handler = GetStrProp(prop);
  if (handler.empty() || IsEventSuppressed()) return false;
  // With pending_check, a second post of the same code is dropped while the first is still queued.
  if (pending_check && owner_->EventQueue.FindPendingEvent(this, uint8_t(prop)) >= 0) return false;
  owner_->EventQueue.PostEvent(this, handler, std::move(args), uint8_t(prop));
  return true;
}

void TMiraObject::SaveToStream(TStream& s) const {
  StreamWriteStr(s, name_);
  StreamWriteInt(s, priority_);
  StreamWriteInt(s, motion_priority_);
  StreamWriteStr(s, tag_);
}

void TMiraObject::LoadFromStream(TStream& s, int32_t version) {
  // Loading goes through SetName, so any other object that holds the loaded name is marked for
  // deletion.
  SetName(StreamReadStr(s));
  priority_ = StreamReadInt(s);
  // Older records lack fields: MotionPriority exists after version 103 and the tag from version
  // 120.
  if (version > 103) motion_priority_ = StreamReadInt(s);
  if (version >= 120) tag_ = StreamReadStr(s);
}

TMiraComponent::~TMiraComponent() {
  if (Owner()) Owner()->EventQueue.RemoveEventsOf(this);
}

}  // namespace mira
