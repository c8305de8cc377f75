/*
 * Exposes the scene to scripts. Numbered "@" values read and write mouse, click, wheel, key,
 * sound, dithering and focus state on whichever screen is active at the moment of access. System
 * functions look up components by name and read or set their numbered properties, list them, and
 * convert coordinates. The function table holds plain functions, so a static list pairs each
 * function manager with its scene. SceneOf finds that scene for every call and throws when the
 * manager was never registered or has been unregistered.
 */
#include "scene/scene_sys_funcs.h"

#include <functional>
#include <utility>
#include <vector>

#include "common/error.h"
#include "expr/param_collection.h"
#include "expr/param_system.h"
#include "expr/sys_func_man.h"
#include "scene/mira_base_list.h"
#include "scene/property_access.h"

namespace mira {

namespace {

// ---- system values -------------------------------------------------------------------------

// @ActiveCompo: the focused control's name; writing focuses a visible, running control.
class TActiveCompo : public TSysValue {
 public:
  explicit TActiveCompo(TMiraBaseList& scene) : scene_(scene) {}
  uint8_t Kind() override { return PT_STR; }
  const TCustomParam& Read() override {
    TMiraControl* f = scene_.Focus();
    // A focus pointer whose control is no longer registered reads as an empty name.
    value_.SetString(f && scene_.IsRegistered(f) ? f->Name() : std::string());
    return value_;
  }
  void Write(const TCustomParam& v) override {
    const std::string name = v.AsString();
    // Unknown names are ignored, and so is a registered object that is not a control, because
    // FindControl then gives null.
    if (name.empty() || scene_.IndexOfName(name) < 0) return;
    TMiraControl* c = scene_.FindControl(name);
    if (c && c->GetVisible() && !c->Paused()) scene_.SetFocus(c);
  }

 private:
  TMiraBaseList& scene_;
  TParamStr value_;
};

// @KeyPush, @KeyClick, @KeyRepeat: 256 keys by virtual-key code, then wheel down and wheel up.
class TKeyArray : public TSysValue {
 public:
  TKeyArray(TMiraBaseList& scene, bool (TMiraBaseList::*key)(int32_t) const) : scene_(scene), key_(key) {
    // Elements 0..255 are keys by virtual-key code, 256 is wheel down and 257 is wheel up.
    value_.SetDims({258});
  }
  uint8_t Kind() override { return PT_BOOL; }
  const TCustomParam& Read() override {
    // The member pointer picks held, pressed or triggered, so one class serves all three key
    // values.
    for (int32_t k = 0; k < 256; ++k) value_.SetBoolAt(k, (scene_.*key_)(k));
    value_.SetBoolAt(256, scene_.ActiveScreen()->WheelDownPrev != 0);
    value_.SetBoolAt(257, scene_.ActiveScreen()->WheelUpPrev != 0);
    return value_;
  }

 private:
  TMiraBaseList& scene_;
  bool (TMiraBaseList::*key_)(int32_t) const;
  TParamFlag value_;
};

// ---- system functions ----------------------------------------------------------------------

std::vector<std::pair<const TSysFuncMan*, TMiraBaseList*>>& Bindings() {
  static std::vector<std::pair<const TSysFuncMan*, TMiraBaseList*>> bindings;
  return bindings;
}

TMiraBaseList& SceneOf(const TSysCall& c) {
  for (auto& [man, scene] : Bindings())
    if (man == &c.man) return *scene;
  // Reached when the call's manager has no binding, that is before RegisterSceneFuncs or after
  // UnregisterSceneFuncs.
  throw EMiraError("内部エラー");
}

// An unknown name gives null, and GetProp and SetProp then leave everything unchanged.
TMiraObject* Component(const TSysCall& c, int32_t i) { return SceneOf(c).FindObject(c.Str(i)); }

int32_t PropIndex(const TSysCall& c, int32_t i) {
  if (!c.Has(i)) throw EMiraError("プロパティ指定が不正です");
  return c.Int(i);
}

uint8_t GetPropKind(TSysCall& c) {
  const int32_t index = PropIndex(c, 1);
  // GetProp's result kind comes from the property table, so an index outside 0..kPropCount-1 is
  // rejected here, before FnGetProp runs.
  if (index < 0 || index >= kPropCount) throw EMiraError("GetPropエラー");
  return uint8_t(PropInfo(index).type);
}

void FnGetProp(TSysCall& c) {
  const int32_t index = PropIndex(c, 1);
  if (TMiraObject* o = Component(c, 0)) GetProperty(c.dest, *o, index);
}

void FnSetProp(TSysCall& c) {
  const int32_t index = PropIndex(c, 1);
  if (TMiraObject* o = Component(c, 0)) SetProperty(*o, index, c.Arg(2));
}

void FnExists(TSysCall& c) {
  const std::string name = c.Str(0);
  c.dest.SetBool(!name.empty() && SceneOf(c).FindObject(name) != nullptr);
}

// Names in registration order, of one kind (1..27) and, with a parent name, only its direct
// children (a parent that does not exist: only the objects without a parent).
void FnListCompo(TSysCall& c) {
  TCustomParam& a = c.WholeOr(0, "ListCompo");
  TMiraBaseList& scene = SceneOf(c);
  const int32_t kind = c.Has(1) ? c.Int(1) : 0;
  const bool by_parent = c.Has(2);
  TMiraObject* parent = by_parent ? scene.FindObject(c.Str(2)) : nullptr;
  std::vector<std::string> names;
  for (int32_t i = 0; i < scene.ObjectCount(); ++i) {
    TMiraObject* o = scene.Object(i);
    // A kind outside 1..27, such as 0 or 28, applies no kind filter and lists every kind.
    if (kind >= 1 && kind < kKindCount && o->GetCompoType() != kind) continue;
    // When the named parent does not exist, parent is null, so only objects without a parent
    // match.
    if (by_parent && static_cast<TMiraObject*>(o->GetParent()) != parent) continue;
    names.push_back(o->Name());
  }
  // The array keeps its existing value kind and becomes a string array only when it has none.
  auto out = NewParam(a.ValueKind() == PT_NONE ? uint8_t(PT_STR) : a.ValueKind());
  if (!out) return;
  // An empty result still gives a one-element array, but the returned count is 0.
  out->SetDims({int32_t(names.empty() ? 1 : names.size())});
  for (size_t k = 0; k < names.size(); ++k) out->SetStrAt(int32_t(k), names[k]);
  a.CopyMem(*out);
  c.dest.SetInt(int32_t(names.size()));
}

template <bool ToClient, bool Vertical>
void FnConvert(TSysCall& c) {
  const int32_t v = c.Int(1);
  TMiraControl* ctl = SceneOf(c).FindControl(c.Str(0));
  if (!ctl) {
    // An unknown control name returns the coordinate unchanged.
    c.dest.SetInt(v);
    return;
  }
  // Only one axis is converted; the other is fed in as 0 and its result is dropped.
  const TPoint p = Vertical ? TPoint{0, v} : TPoint{v, 0};
  const TPoint r = ToClient ? ctl->ScreenToClient(p) : ctl->ClientToScreen(p);
  c.dest.SetInt(Vertical ? r.Y : r.X);
}

void FnInPrimary(TSysCall& c) {
  const std::string name = c.Str(0);
  TMiraBaseList& scene = SceneOf(c);
  TMiraControl* ctl = name.empty() ? nullptr : scene.FindControl(name);
  c.dest.SetBool(ctl && ctl->GetBase() == scene.ActiveScreen() && !ctl->IsInCabinet());
}

}  // namespace

void RegisterSceneSysValues(TParamCollection& store, TMiraBaseList& scene) {
  TMiraBaseList* s = &scene;
  // The active screen is looked up on every access, so switching screens redirects all these
  // values at once.
  auto active = [s] { return s->ActiveScreen(); };
  // Writing sets the latch that DispatchMouse last filled, so a script can consume or fake this
  // step's click.
  store.SetSysValue(1, std::make_unique<TFlagCallbackValue>([active] { return active()->LeftClickPrev != 0; },
                                                    [active](bool b) { active()->LeftClickPrev = b; }));
  store.SetSysValue(2, std::make_unique<TFlagCallbackValue>([active] { return active()->RightClickPrev != 0; },
                                                    [active](bool b) { active()->RightClickPrev = b; }));
  store.SetSysValue(3, std::make_unique<TFlagCallbackValue>([active] {
    // A button counts as held only when no control has it captured.
    return active()->LeftHeld && !(active()->CaptureFlags & TMiraBase::CAPTURE_LEFT);
  }));
  store.SetSysValue(4, std::make_unique<TFlagCallbackValue>([active] {
    return active()->RightHeld && !(active()->CaptureFlags & TMiraBase::CAPTURE_RIGHT);
  }));
  store.SetSysValue(5, std::make_unique<TIntCallbackValue>([active] { return active()->MouseX; },
                                                   [s, active](int32_t x) { s->WarpMouse(x, active()->MouseY); }));
  store.SetSysValue(6, std::make_unique<TIntCallbackValue>([active] { return active()->MouseY; },
                                                   [s, active](int32_t y) { s->WarpMouse(active()->MouseX, y); }));
  store.SetSysValue(31, std::make_unique<TFlagCallbackValue>([s] { return s->GetDither(); },
                                                     [s](bool b) { s->SetDither(b); }));
  // 35 reads held keys, 36 keys pressed since the last step, and 42 triggered keys, including
  // repeats.
  store.SetSysValue(35, std::make_unique<TKeyArray>(scene, &TMiraBaseList::IsKeyHeld));
  store.SetSysValue(36, std::make_unique<TKeyArray>(scene, &TMiraBaseList::WasKeyPressed));
  store.SetSysValue(40, std::make_unique<TFlagCallbackValue>([s] { return s->SoundEnabled(); },
                                                     [s](bool b) { s->SetSoundEnabled(b); }));
  store.SetSysValue(41, std::make_unique<TActiveCompo>(scene));
  store.SetSysValue(42, std::make_unique<TKeyArray>(scene, &TMiraBaseList::WasKeyTriggered));
  // The wheel values have no setter, so scripts can only read them.
  store.SetSysValue(47, std::make_unique<TFlagCallbackValue>([active] { return active()->WheelDownPrev != 0; }));
  store.SetSysValue(48, std::make_unique<TFlagCallbackValue>([active] { return active()->WheelUpPrev != 0; }));
  scene.SetDefaultCursorSource(&store.cursor);
}

void RegisterSceneFuncs(TSysFuncMan& man, TMiraBaseList& scene) {
  // Unregistering first replaces any earlier binding, so a manager never maps to two scenes.
  UnregisterSceneFuncs(man);
  Bindings().emplace_back(&man, &scene);
  man.Register(2, {"GetProp", PT_INT, FnGetProp, GetPropKind});
  man.Register(3, {"SetProp", PT_INT, FnSetProp});
  man.Register(19, {"Exists", PT_BOOL, FnExists});
  man.Register(32, {"ListCompo", PT_INT, FnListCompo});
  man.Register(33, {"ToClientX", PT_INT, FnConvert<true, false>});
  man.Register(34, {"ToClientY", PT_INT, FnConvert<true, true>});
  man.Register(35, {"ToScreenX", PT_INT, FnConvert<false, false>});
  man.Register(36, {"ToScreenY", PT_INT, FnConvert<false, true>});
  man.Register(69, {"InPrimary", PT_BOOL, FnInPrimary});
}

TMiraBaseList& SceneOfCall(const TSysCall& c) { return SceneOf(c); }

void UnregisterSceneFuncs(TSysFuncMan& man) {
  std::erase_if(Bindings(), [&](const auto& b) { return b.first == &man; });
}

}  // namespace mira
