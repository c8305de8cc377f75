// Reads a stored expression from arbitrary bytes, writes it back, and evaluates it against a
// small store (variables of every kind and an array), so that damaged operations meet the
// evaluator and the system functions too.
#include "common/error.h"
#include "data/stream.h"
#include "expr/mira_parser.h"
#include "expr/param_collection.h"
#include "expr/sys_func_man.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mira::TMemoryStream s;
  s.Write(data, int64_t(size));
  s.SetPosition(0);
  mira::TMiraParser p;
  try {
    p.LoadFromStream(s);
  } catch (const mira::EMiraError&) {
    return 0;
  }
  mira::TMemoryStream out;
  p.SaveToStream(out);

  mira::TParamCollection vars;
  mira::TSysFuncMan sys(vars);
  vars.NewVariable("i", mira::PT_INT);
  vars.NewVariable("f", mira::PT_FLOAT);
  vars.NewVariable("b", mira::PT_BOOL);
  vars.NewVariable("s", mira::PT_STR)->Value()->SetString("a,b\r\nc");
  vars.NewVariable("a", mira::PT_INT)->Value()->SetDims({3, 4});
  vars.NewVariable("r", mira::PT_NONE);
  p.Evaluate(sys);
  p.Evaluate(sys);  // the second run takes the cached look-ups
  if (mira::TCustomParam* r = p.Result()) r->AsString();
  mira::TMemoryStream save;
  vars.SaveGame(save);
  return 0;
}
