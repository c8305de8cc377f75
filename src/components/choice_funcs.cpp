#include "components/choice_funcs.h"

#include "common/cp932.h"
#include "components/list_box.h"
#include "components/prev_menu.h"
#include "expr/sys_func_man.h"
#include "scene/mira_base_list.h"
#include "scene/scene_sys_funcs.h"

namespace mira {

namespace {

TMiraCustomListBox* ListOf(const TSysCall& c) {
  return dynamic_cast<TMiraCustomListBox*>(SceneOfCall(c).FindObject(c.Str(0)));
}

void FnGetCheck(TSysCall& c) {
  const TMiraCustomListBox* list = ListOf(c);
  c.dest.SetBool(list && list->GetCheck(c.Int(1)));
}

void FnSetCheck(TSysCall& c) {
  if (TMiraCustomListBox* list = ListOf(c)) list->SetCheck(c.Int(1), c.Bool(2));
}

// The items as the list holds them: its text trimmed and split into lines.
void FnIndexOfMenu(TSysCall& c) {
  c.dest.SetInt(-1);
  const TMiraCustomListBox* list = ListOf(c);
  if (!list) return;
  const std::string text = c.Str(1);
  for (int32_t i = 0; i < list->Count(); ++i) {
    if (SameText(list->Item(i), text)) {
      c.dest.SetInt(i);
      return;
    }
  }
}

// Only preview-menu buttons can be disabled: every item of a list box or menu can be chosen, so
// an item it has answers true, and SetEnabled leaves it as it is.
void FnGetEnabled(TSysCall& c) {
  TMiraObject* o = SceneOfCall(c).FindObject(c.Str(0));
  if (const auto* menu = dynamic_cast<TMiraPrevMenu*>(o))
    return c.dest.SetBool(menu->GetEnabled(menu->ItemIndex(c.Str(1))));
  const auto* list = dynamic_cast<TMiraCustomListBox*>(o);
  c.dest.SetBool(list && c.Int(1) >= 0 && c.Int(1) < list->Count());
}

void FnSetEnabled(TSysCall& c) {
  if (auto* menu = dynamic_cast<TMiraPrevMenu*>(SceneOfCall(c).FindObject(c.Str(0))))
    menu->SetEnabled(menu->ItemIndex(c.Str(1)), c.Bool(2));
}

}  // namespace

void RegisterChoiceFuncs(TSysFuncMan& man) {
  man.Register(24, {"GetCheck", PT_BOOL, FnGetCheck});
  man.Register(25, {"SetCheck", PT_INT, FnSetCheck});
  man.Register(47, {"IndexOfMenu", PT_INT, FnIndexOfMenu});
  man.Register(131, {"GetEnabled", PT_BOOL, FnGetEnabled});
  man.Register(132, {"SetEnabled", PT_INT, FnSetEnabled});
}

}  // namespace mira
