// What components reach of the script runtime without depending on it: the system functions
// through which they evaluate their own expressions, and the selection result ("@SelStr",
// "@SelIndex") that selection controls write. The main window sets the functions once the
// variable store exists; until then expressions count 0 and selections are not recorded.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace mira {

class TMiraParser;
class TSysFuncMan;

void SetComponentSysFuncs(TSysFuncMan* man);
TSysFuncMan* ComponentSysFuncs();

// The integer an expression yields (0 without a value or without system functions).
int32_t EvaluateInt(TMiraParser& expr);
void SetSelectionResult(const std::string& name, int32_t index);

// The markup of a text-insert command of a script page, which the script runtime finds for the
// message windows; false when the project has no such page or that command inserts no text.
using TMessageTextSource = std::function<bool(const std::string& page, int32_t command, std::string& text)>;
void SetMessageTextSource(TMessageTextSource source);
bool FindMessageText(const std::string& page, int32_t command, std::string& text);

}  // namespace mira
