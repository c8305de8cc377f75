/*
 * Moves one numbered property between a script value and an object, after checking the index, by
 * calling the accessor pair that matches the property table's type for it.
 */
#include "scene/property_access.h"

#include "common/error.h"
#include "expr/param.h"
#include "scene/mira_object.h"

namespace mira {

void GetProperty(TCustomParam& variable, const TMiraObject& object, int32_t index) {
  // The range check comes before PropInfo, so a bad index raises an error instead of being looked
  // up.
  if (index < 0 || index >= kPropCount) throw EMiraError("GetPropエラー");
  switch (PropInfo(index).type) {
    case TPropType::Integer: variable.SetInt(object.GetIntProp(index)); break;
    case TPropType::Flag: variable.SetBool(object.GetFlagProp(index)); break;
    case TPropType::Real: variable.SetFloat(object.GetRealProp(index)); break;
    case TPropType::String: variable.SetString(object.GetStrProp(index)); break;
  }
}

void SetProperty(TMiraObject& object, int32_t index, const TCustomParam& value) {
  if (index < 0 || index >= kPropCount || index == PR_APPEARX || index == PR_APPEARY)
    throw EMiraError("SetPropエラー");
  switch (PropInfo(index).type) {
    case TPropType::Integer: {
      int32_t v = value.AsInt();
      // The mask is applied before the setter sees the value; for example, 0x13 is stored as 0x03.
      if (index == PR_FONTSTYLE || index == PR_FONTHOVERSTYLE) v &= kFontStyleMask;
      object.SetIntProp(index, v);
      break;
    }
    case TPropType::Flag: object.SetFlagProp(index, value.AsBool()); break;
    case TPropType::Real: object.SetRealProp(index, value.AsFloat()); break;
    case TPropType::String: object.SetStrProp(index, value.AsString()); break;
  }
}

}  // namespace mira
