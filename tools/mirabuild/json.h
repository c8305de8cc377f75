// Small JSON helpers for the dump's --json output.
#pragma once
#include <string>
#include <string_view>

#include "common/json_string.h"
#include "expr/mira_parser.h"

namespace mira::build {

// A JSON string of CP932 game text.
std::string JsonText(std::string_view cp932);
// {"ops": [{"code": 1, "dest": "____arg", "func": 0, "operands": [{"kind": 1, "value": 5}]}],
//  "infix": "5"}; "infix" only when the list has one.
std::string JsonExpression(const TMiraParser* p);

}  // namespace mira::build
