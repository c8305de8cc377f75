// What the component commands do: create a component with its initial properties, read and
// write a property, delete a component, restart one, and take the history format from a window.
#include "common/error.h"
#include "components/custom_images.h"
#include "components/menu.h"
#include "components/particle.h"
#include "components/message_history.h"
#include "expr/mira_parser.h"
#include "expr/param_collection.h"
#include "scene/mira_base.h"
#include "scene/mira_base_list.h"
#include "scene/mira_control.h"
#include "scene/property_access.h"
#include "script/commands.h"
#include "script/run_eval.h"

namespace mira {

namespace {

// The kind each creator command makes, by command type code; LT_NONE for other commands.
uint8_t CreatorKind(uint8_t code) {
  switch (code) {
    case 8: return LT_BOX;
    case 9: return LT_IMAGES;
    case 10: return LT_MES;
    case 11: return LT_TIMER;
    case 12: return LT_VIDEO;
    case 23: return LT_CINEMA;
    case 24: return LT_LABEL;
    case 25: return LT_MENU;
    case 30: return LT_BUTTON;
    case 36: return LT_PARTICLE;
    case 37: return LT_FIRE;
    case 42: return LT_SOUND;
    case 43: return LT_EDIT;
    case 44: return LT_MEMO;
    case 48: return LT_MAPIMG;
    case 49: return LT_WAVE;
    case 50: return LT_TILE;
    case 51: return LT_SLIDER;
    case 52: return LT_SCROLLBAR;
    case 53: return LT_GAUGE;
    case 54: return LT_CGLABEL;
    case 56: return LT_PREVMENU;
    default: return LT_NONE;
  }
}

// Read-only values and the particle's emission point (which the particle evaluates itself) are
// never written when a component is made.
bool NeverAppliedAtCreation(int32_t index) {
  switch (index) {
    case PR_CARETX: case PR_CARETY: case PR_APPEARX: case PR_APPEARY: case PR_PLAYING: case PR_COMPOTYPE:
      return true;
    default:
      return false;
  }
}

int32_t CreationDefaultInt(int32_t index) {
  switch (index) {
    case PR_ZOOMX: case PR_ZOOMY: case PR_TEXTDELAY: return 256;
    case PR_COLOR: case PR_BORDERCOLOR: case PR_HOVERCOLOR: return -1;
    case PR_ALPHA: return 255;
    case PR_FONTHEIGHT: return 16;
    case PR_VOLUME: return 1000;
    case PR_WAVELEN: return 100;
    case PR_COLCOUNT: case PR_ROWCOUNT: case PR_AMP: case PR_SMALLCHANGE: case PR_LARGECHANGE:
    case PR_GLYPHWIDTH: case PR_GLYPHHEIGHT:
      return 1;
    default: return 0;
  }
}

// What a property of a new component becomes when the command's expression for it yields no value.
void ApplyCreationDefault(TMiraObject& o, int32_t index) {
  switch (PropInfo(index).type) {
    case TPropType::Integer: o.SetIntProp(index, CreationDefaultInt(index)); break;
    case TPropType::Flag: o.SetFlagProp(index, index == PR_VISIBLE || index == PR_OVERLAY); break;
    case TPropType::Real: o.SetRealProp(index, 0); break;
    case TPropType::String: o.SetStrProp(index, std::string()); break;
  }
}

// The object GetProp and SetProp work on: an empty name is the active screen, as in FindObject.
TMiraObject* PropertyObject(TCallMan& calls, const TExpr& name) {
  TMiraBaseList* scene = calls.Scene();
  return scene ? scene->FindObject(StrOr(calls, name, std::string())) : nullptr;
}

// The component a command names; nothing for an empty name or a name no object has.
TMiraObject* NamedComponent(TCallMan& calls, const TExpr& name) {
  TMiraBaseList* scene = calls.Scene();
  if (!scene) return nullptr;
  const std::string n = StrOr(calls, name, std::string());
  return n.empty() ? nullptr : scene->FindObject(n);
}

int32_t PropertyNumber(TCallMan& calls, const TExpr& e) {
  TCustomParam* v = Evaluate(calls, e);
  if (!v) throw EMiraError("プロパティ指定が不正です");
  return v->AsInt();
}

}  // namespace

void TComComponent::Execute(TCallMan& calls, TPage*&, int32_t& pc) {
  ++pc;
  TMiraObject* o = CreateComponent(calls);
  // A menu is made closed; the command opens it, growing over its delay.
  if (auto* menu = dynamic_cast<TMiraMenu*>(o); menu && TypeCode() == 25) menu->SetOpenState(TMiraMenu::kOpening);
}

// Stays current (and is run again later) until the menu exists.
void TComMenuClose::Execute(TCallMan& calls, TPage*&, int32_t& pc) {
  TMiraObject* o = NamedComponent(calls, component);
  if (!o) return;
  ++pc;
  if (auto* menu = dynamic_cast<TMiraMenu*>(o)) menu->SetOpenState(TMiraMenu::kClosing);
}

void TComImgNew::Execute(TCallMan& calls, TPage*&, int32_t& pc) {
  ++pc;
  auto* images = dynamic_cast<TMiraCustomImages*>(CreateComponent(calls));
  const TExpr& delay = properties[PR_DELAY];
  if (!images || !delay) return;
  auto copy = std::make_unique<TMiraParser>();
  copy->AssignFrom(*delay);
  images->SetLastFrameWait(std::move(copy));
}

void TComParticleNew::Execute(TCallMan& calls, TPage*&, int32_t& pc) {
  ++pc;
  auto* emitter = dynamic_cast<TMiraParticle*>(CreateComponent(calls));
  if (!emitter) return;
  auto copy = [this](int32_t n) -> std::unique_ptr<TMiraParser> {
    const TExpr& e = properties[n];
    if (!e) return nullptr;
    auto c = std::make_unique<TMiraParser>();
    c->AssignFrom(*e);
    return c;
  };
  emitter->SetExpressions(copy(PR_APPEARX), copy(PR_APPEARY), copy(PR_DELAY));
}

TMiraObject* TComComponent::CreateComponent(TCallMan& calls) {
  TMiraBaseList* scene = calls.Scene();
  const uint8_t kind = CreatorKind(TypeCode());
  if (!scene || kind == LT_NONE) return nullptr;
  TMiraObject* o = scene->CreateByKind(kind);
  if (!o) return nullptr;
  try {
    for (int32_t n : PropertyApplyOrder()) {
      const TExpr& e = properties[n];
      if (!e || NeverAppliedAtCreation(n)) continue;
      TCustomParam* v = Evaluate(calls, e);
      if (n == PR_NAME) {
        // Without a name of its own the component keeps its automatic one.
        if (v) {
          const std::string name = v->AsString();
          if (!name.empty()) o->SetName(name);
        }
      } else if (n == PR_PARENT) {
        TMiraControl* parent = v ? scene->FindControl(v->AsString()) : nullptr;
        o->SetParent(parent ? parent : scene->ActiveScreen());
      } else {
        if (n == PR_LEFT)  // an image whose size follows its picture measures itself first
          if (TMiraControl* control = o->AsControl()) control->PrepareForPosition();
        if (v)
          SetProperty(*o, n, *v);
        else
          ApplyCreationDefault(*o, n);
      }
    }
    o->Invalidate();  // drawn in the next drawn frame
  } catch (...) {
    if (scene->IsRegistered(o)) scene->Free(o);
    throw;
  }
  return o;
}

void TComGetProp::Execute(TCallMan& calls, TPage*&, int32_t& pc) {
  ++pc;
  TMiraObject* o = PropertyObject(calls, component);
  if (!o) return;
  const int32_t index = PropertyNumber(calls, property);
  if (result_var.empty()) return;
  if (TParamCollectionItem* v = calls.Vars().Find(result_var)) GetProperty(*v->Value(), *o, index);
}

void TComSetProp::Execute(TCallMan& calls, TPage*&, int32_t& pc) {
  ++pc;
  TMiraObject* o = PropertyObject(calls, component);
  if (!o) return;
  const int32_t index = PropertyNumber(calls, property);
  if (TCustomParam* v = Evaluate(calls, value)) SetProperty(*o, index, *v);
}

void TComObjDel::Execute(TCallMan& calls, TPage*&, int32_t& pc) {
  ++pc;
  if (TMiraObject* o = NamedComponent(calls, component)) calls.Scene()->MarkForDeletion(o);
}

void TComMediaPlay::Execute(TCallMan& calls, TPage*&, int32_t& pc) {
  ++pc;
  if (TMiraObject* o = NamedComponent(calls, component)) o->Replay();
}

// The history lays its pages out with the window's font and size, kept with the variables.
void TComEntryHist::Execute(TCallMan& calls, TPage*&, int32_t& pc) {
  ++pc;
  TMiraObject* o = NamedComponent(calls, component);
  if (!o) return;
  std::array<int32_t, 6>& format = calls.Vars().hist_format;
  const int32_t from[6] = {PR_FONTHEIGHT, PR_FONTBORDER, PR_FONTSHADOW, PR_WIDTH, PR_HEIGHT, PR_LINESPACE};
  for (size_t i = 0; i < format.size(); ++i) format[i] = o->GetIntProp(from[i]);
  MessageHistory().format = format;
}

}  // namespace mira
