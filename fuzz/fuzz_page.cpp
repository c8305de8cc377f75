// Loads a page (with every command record) from arbitrary bytes. A page that loads must also
// compile every expression it kept in stored form, and its written form must load again and
// write back to the same bytes.
#include <cstdlib>

#include "common/error.h"
#include "script/commands.h"
#include "script/page.h"

namespace {

using namespace mira;

// Compiles every expression of a record.
class CompileAll : public TRecordVisitor {
 public:
  int32_t PageVersion() const override { return kMaxPageVersion; }
  void Int(const char*, int32_t&) override {}
  void Byte(const char*, uint8_t&) override {}
  void Str(const char*, std::string&) override {}
  void Bytes(const char*, std::string&) override {}
  void Expr(const char*, TExpr& e) override { e.get(); }
  void ExprList(const char*, TExprList& list) override {
    for (TExpr& e : list) e.get();
  }
  void Properties(const TPropertyMask&, TPropertyExprs& props) override {
    for (const auto& item : props) item.second.get();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream s;
  s.Write(data, int64_t(size));
  s.SetPosition(0);
  TPage page;
  try {
    if (page.LoadFromStream(s, "fuzz.msb") != TPage::LoadResult::Loaded) return 0;
  } catch (const EMiraError&) {
    return 0;
  }
  TMemoryStream first;
  page.SaveToStream(first);
  CompileAll compile;
  for (int32_t i = 0; i < page.Count(); ++i) page.Command(i)->VisitFields(compile);
  first.SetPosition(0);
  TPage again;
  again.LoadFromStream(first, "fuzz.msb");  // must not throw
  TMemoryStream third;
  again.SaveToStream(third);
  if (first.View() != third.View()) std::abort();
  return 0;
}
