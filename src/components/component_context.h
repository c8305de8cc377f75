// What components reach of the script runtime without depending on it: the system functions
// through which they evaluate their own expressions, and the selection result ("@SelStr",
// "@SelIndex") that selection controls write. The main window sets the functions once the
// variable store exists; until then expressions count 0 and selections are not recorded.
#pragma once
#include <cstdint>
#include <string>

namespace mira {

class TMiraParser;
class TSysFuncMan;

void SetComponentSysFuncs(TSysFuncMan* man);
TSysFuncMan* ComponentSysFuncs();

// The integer an expression yields (0 without a value or without system functions).
int32_t EvaluateInt(TMiraParser& expr);
void SetSelectionResult(const std::string& name, int32_t index);

}  // namespace mira
