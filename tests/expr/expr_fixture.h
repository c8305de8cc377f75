// A variable store with its function manager, and helpers to run stored expressions on it.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "data/stream.h"
#include "expr/mira_parser.h"
#include "expr/param_collection.h"
#include "expr/sys_func_man.h"
#include "expr_bytes.h"

namespace mira::test {

class ExprTest : public ::testing::Test {
 protected:
  TParamCollection vars;
  TSysFuncMan sys{vars};
  TMiraParser parser;

  void Load(const std::string& bytes) {
    TMemoryStream s;
    s.Write(bytes.data(), int64_t(bytes.size()));
    s.SetPosition(0);
    parser.LoadFromStream(s);
  }
  // Loads and evaluates; the result or nullptr.
  TCustomParam* Run(const ExprBytes& e) {
    Load(e.Bytes());
    parser.Evaluate(sys);
    return parser.Result();
  }
  TCustomParam& NewVar(const std::string& name, uint8_t kind, int32_t scope = VS_GLOBAL) {
    return *vars.NewVariable(name, kind, scope)->Value();
  }
  TCustomParam& Var(const std::string& name) {
    TParamCollectionItem* p = vars.Find(name);
    if (!p) throw std::runtime_error("no variable " + name);
    return *p->Value();
  }
  // The result of "____1 := f(args); ____arg := ____1" as text, or "<none>".
  std::string Call(uint8_t func, const std::vector<Operand>& args) {
    TCustomParam* r = Run(ExprBytes().Fn(func, "____1", args).Op(1, "____arg", {V("____1")}));
    return r ? r->AsString() : "<none>";
  }
};

}  // namespace mira::test
