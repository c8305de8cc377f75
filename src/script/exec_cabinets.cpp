// SaveCabinet and LoadCabinet: scripts put components of the inactive screen away into a
// cabinet, where they are kept but neither drawn nor updated, and bring them back later.
#include <vector>

#include "scene/mira_base.h"
#include "scene/mira_base_list.h"
#include "script/commands.h"
#include "script/run_eval.h"

namespace mira {

namespace {

// Which components a cabinet command moves: with mode false exactly the named ones, with mode
// true every other one.
class TCabinetSelection {
 public:
  TCabinetSelection(TCallMan& calls, const TComCabinet& command) : mode_(IsTrue(calls, command.mode)) {
    for (const TExpr& e : command.names)
      if (TCustomParam* v = Evaluate(calls, e)) names_.push_back(v->AsString());
  }
  bool Selected(const TMiraControl& c) const {
    bool listed = false;
    for (const std::string& n : names_) listed = listed || n == c.Name();
    return listed != mode_;
  }

 private:
  bool mode_;
  std::vector<std::string> names_;
};

TMiraControl* AsCabinet(TMiraObject* o) {
  return o && o->GetCompoType() == LT_CABINET ? o->AsControl() : nullptr;
}

// Moves the selected children of from (last child first) to to. A selection that takes in the
// cabinet itself leaves it where it is: a control never becomes its own parent.
void MoveSelected(const TMiraControl& from, TMiraControl& to, const TCabinetSelection& sel) {
  const std::vector<TMiraControl*> children = from.Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (sel.Selected(**it)) (*it)->SetParent(&to);
}

}  // namespace

void TComCabinetSave::Execute(TCallMan& calls, TPage*&, int32_t& pc) {
  ++pc;
  TMiraBaseList* scene = calls.Scene();
  if (!scene) return;
  const std::string name = StrOr(calls, properties[PR_NAME], std::string());
  TMiraControl* cabinet = name.empty() ? nullptr : AsCabinet(scene->FindObject(name));
  if (!cabinet) {
    cabinet = AsCabinet(scene->CreateByKind(LT_CABINET));
    if (!cabinet) return;
    if (!name.empty()) cabinet->SetName(name);
    cabinet->SetParent(scene->Screen(0));
  }
  MoveSelected(*scene->InactiveScreen(), *cabinet, TCabinetSelection(calls, *this));
  if (cabinet->ChildCount() == 0) scene->MarkForDeletion(cabinet);
}

void TComCabinetLoad::Execute(TCallMan& calls, TPage*&, int32_t& pc) {
  ++pc;
  TMiraBaseList* scene = calls.Scene();
  if (!scene) return;
  const std::string name = StrOr(calls, properties[PR_NAME], std::string());
  TMiraControl* cabinet = name.empty() ? nullptr : AsCabinet(scene->FindObject(name));
  if (!cabinet) return;
  MoveSelected(*cabinet, *scene->InactiveScreen(), TCabinetSelection(calls, *this));
  if (cabinet->ChildCount() == 0) scene->MarkForDeletion(cabinet);
}

}  // namespace mira
