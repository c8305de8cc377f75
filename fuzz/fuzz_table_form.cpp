// Loads the tables' form of a save file from arbitrary bytes; what loads must save and load again.
#include "common/error.h"
#include "tables/db_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace mira;
  TMemoryStream s;
  s.Write(data, int64_t(size));
  s.SetPosition(0);
  TDBManager m;
  uint8_t status = size % 2;
  try {
    m.LoadTables(s, status);
  } catch (const EMiraError&) {
    return 0;
  }
  TMemoryStream out;
  m.SaveTables(out, status);
  out.SetPosition(0);
  TDBManager again;
  again.LoadTables(out, status);  // must not throw
  return 0;
}
