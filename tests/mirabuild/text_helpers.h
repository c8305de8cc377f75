// Helpers for tests of the game builder: UTF-8 source text (u8 literals, because plain literals
// are stored as CP932) and compiling one expression.
#pragma once
#include <memory>
#include <string>

#include "expr_compiler.h"
#include "expr_decompiler.h"
#include "lexer.h"

namespace mira::test {

inline std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

inline std::unique_ptr<TMiraParser> Compile(const std::string& utf8) {
  build::TTokens t = build::Tokenize(utf8);
  return build::CompileExpression(t);
}

}  // namespace mira::test
