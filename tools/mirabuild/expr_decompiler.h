// Operation lists back to text: infix where the list is one that the compiler makes from that
// infix (checked by compiling it again and comparing the bytes), and the exact raw form always.
#pragma once
#include <optional>
#include <string>

#include "expr/mira_parser.h"

namespace mira::build {

// Infix that compiles back to the same stored bytes, or nothing.
std::optional<std::string> ToInfix(const TMiraParser& p);
// "{2 "____1" <- &"x", 1; 1 "____arg" <- &"____1"}"; "{}" for an empty expression.
std::string ToRaw(const TMiraParser& p);
// Infix when possible, else the raw form.
std::string ToText(const TMiraParser& p);
// A real as the fewest digits that read back exactly, always with "." or an exponent.
std::string RealText(long double x);
// The stored bytes of an expression (for comparisons).
std::string StoredBytes(const TMiraParser& p);
// A constant operand as the text form writes it ("5", "1.5", "true", "\"abc\"", "bool(7)").
std::string ConstantText(const TCustomParam& v);
// The referenced variable's name of a reference operand, or nullptr for a constant.
const std::string* RefName(const TCustomParam& v);

}  // namespace mira::build
