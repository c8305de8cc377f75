// Reads values in their stream form from arbitrary bytes: the first byte picks the kind, the
// rest is one value; then the same bytes as saved variables.
#include "common/error.h"
#include "data/stream.h"
#include "expr/param.h"
#include "expr/param_collection.h"
#include "expr/param_var.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint8_t kind = data[0] % 5;
  {
    mira::TMemoryStream s;
    s.Write(data + 1, int64_t(size - 1));
    s.SetPosition(0);
    std::unique_ptr<mira::TCustomParam> v;
    if (kind == mira::PT_NONE)
      v = std::make_unique<mira::TParamVar>();
    else
      v = mira::NewParam(kind);
    try {
      v->LoadFromStream(s);
      for (int32_t k = 0; k < v->Count() && k < 64; ++k) v->GetStrAt(k);
      mira::TMemoryStream out;
      v->SaveToStream(out);
    } catch (const mira::EMiraError&) {
    }
  }
  {
    mira::TMemoryStream s;
    s.Write(data + 1, int64_t(size - 1));
    s.SetPosition(0);
    mira::TParamCollection vars;
    try {
      if (data[0] & 0x80)
        vars.LoadStatus(s, 121);
      else
        vars.LoadGame(s, 100 + (data[0] & 0x1F));
      mira::TMemoryStream out;
      vars.SaveGame(out);
      vars.SaveStatus(out);
      for (int32_t k = 0; k < vars.Count(); ++k) {
        mira::TParamCollectionItem* p = vars.Item(k);
        if (!p->IsSystem()) p->Value()->AsString();
      }
    } catch (const mira::EMiraError&) {
    }
  }
  return 0;
}
