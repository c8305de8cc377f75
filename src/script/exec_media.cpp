// What the time-driven component commands do: PropMotion creates a property motion and sets its
// fields from its expressions.
#include "common/error.h"
#include "components/prop_motion.h"
#include "scene/mira_base_list.h"
#include "script/commands.h"
#include "script/run_eval.h"

namespace mira {

void TComPropMotion::Execute(TCallMan& calls, TPage*&, int32_t& pc) {
  ++pc;
  TMiraBaseList* scene = calls.Scene();
  if (!scene) return;
  auto* motion = dynamic_cast<TMiraPropMotion*>(scene->CreateByKind(LT_PROPMOTION));
  if (!motion) return;
  try {
    if (TCustomParam* v = Evaluate(calls, name)) {
      const std::string n = v->AsString();
      if (!n.empty()) motion->SetName(n);
    }
    if (TCustomParam* v = Evaluate(calls, target)) {
      const std::string n = v->AsString();
      if (!n.empty()) motion->SetTargetName(n);
    }
    TCustomParam* index = Evaluate(calls, property);
    if (!index) throw EMiraError("プロパティ指定が不正です");
    // Kept as the byte it is stored in: an index beyond the table ends the motion at its first
    // update without effect.
    motion->SetPropertyIndex(uint8_t(index->AsInt()));
    if (TCustomParam* v = Evaluate(calls, to_value)) motion->SetToValue(v->AsFloat());
    if (TCustomParam* v = Evaluate(calls, duration)) motion->SetDuration(v->AsInt());
    if (TCustomParam* v = Evaluate(calls, motion_type)) motion->SetMotionType(uint8_t(v->AsInt()));
    if (TCustomParam* v = Evaluate(calls, paused)) motion->SetFlagProp(PR_PAUSED, v->AsBool());
  } catch (...) {
    if (scene->IsRegistered(motion)) scene->Free(motion);
    throw;
  }
}

}  // namespace mira
