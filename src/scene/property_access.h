// Reading and writing an object's numbered property as a script value: the GetProp/SetProp
// commands and system functions go through here.
#pragma once
#include <cstdint>

namespace mira {

class TCustomParam;
class TMiraObject;

// Writes property index of object into variable with the setter of the property's type. An index
// outside 0..157 raises "GetPropエラー".
void GetProperty(TCustomParam& variable, const TMiraObject& object, int32_t index);
// Reads value as the property's type and writes it. Indices 92, 93 and those outside 0..157 raise
// "SetPropエラー".
void SetProperty(TMiraObject& object, int32_t index, const TCustomParam& value);
// PR_FONTSTYLE and PR_FONTHOVERSTYLE keep bits 0..3 (bold, italic, underline, strike-out).
constexpr int32_t kFontStyleMask = 0x0F;

}  // namespace mira
