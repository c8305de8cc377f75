// The names the text form uses for numbers stored in the binary files: component properties,
// system functions, system values and commands. Lookups ignore the case of ASCII letters.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace mira::build {

constexpr int kSystemFunctionCount = 136;
constexpr int kSystemValueCount = 49;

// "PR_LEFT" for 3; nullptr outside 0..157.
const char* PropertyName(int number);
// Accepts "PR_LEFT" and the short "LEFT"; -1 when unknown.
int PropertyNumber(std::string_view name);

// "IntToStr" for 0; nullptr outside 0..135.
const char* SystemFunctionName(int number);
int SystemFunctionNumber(std::string_view name);

// The named constants of expressions: "PR_LEFT" (the property number, full names only) and the
// motion types "MT_NORMAL", "MT_INC", "MT_DEC"; -1 for other names.
int NamedConstant(std::string_view name);

// True for the "@" names the variable store defines ("@Pi", "@MouseX" ...).
bool IsSystemValueName(std::string_view name);

// The command type code for a command name ("If", "ImgNew", "FormatHist") or class name
// ("TComIf"); -1 when unknown.
int CommandCode(std::string_view name);

// Names of the variable kinds and VarNew scopes as the text form writes them.
const char* KindWord(int kind);    // "int", "real", "bool", "str"; nullptr for others
int KindFromWord(std::string_view word);   // -1 when unknown
const char* ScopeWord(int scope);  // "global", "auto", "local", "status"
int ScopeFromWord(std::string_view word);

}  // namespace mira::build
