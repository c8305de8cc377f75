// Infix expressions of the text form, compiled into the three-address operation lists that
// pages store: every intermediate result goes to a temporary "____1", "____2" ..., and an
// expression that has a value ends with an assign to "____arg". The way back (infix from an
// operation list) is in expr_decompiler.h.
//
//   statements  := statement { ";" statement }
//   statement   := name "=" expr | name "[" expr {"," expr} "]" "=" expr | expr
//   expr        := levels, loosest first: "|" "^" "or" "xor"; "&" "and";
//                  "==" "!=" "<>" "<" ">" "<=" ">="; "<<" ">>"; "+" "-" "~"(concatenation);
//                  "*" "/" "%" "mod"; unary "-" "+" "!" "not"
//   primary     := number | string | true | false | name | "@"name | name "(" args ")"
//                  | name "[" indices "]" | "(" expr ")"
//
// The raw form "{ code "dest" [fN] <- operand, ... ; ... }" writes any operation list exactly.
#pragma once
#include <memory>
#include <span>

#include "expr/mira_parser.h"
#include "lexer.h"

namespace mira::build {

// Raises EBuildError on a syntax error, an unknown system function or an unknown "@" name.
std::unique_ptr<TMiraParser> CompileExpression(std::span<const TToken> tokens);

}  // namespace mira::build
