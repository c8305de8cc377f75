// Fills a table from arbitrary text, then sorts, searches and saves it: every field must stay
// inside its record, and the saved form must load back to the same bytes.
#include <cstdlib>

#include "common/error.h"
#include "tables/db_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace mira;
  TDBTable table("t", 0);
  if (!table.LoadFromTsv(SplitTextLines({reinterpret_cast<const char*>(data), size}))) return 0;
  std::vector<std::string> names;
  std::vector<bool> descending;
  for (const TDBField& f : table.Fields()) {
    names.push_back(f.name);
    descending.push_back(names.size() % 2 == 1);
  }
  table.Sort(names, descending);
  TDBCriteria c;
  c.names = names;
  c.kind = DB_STR;
  for (int32_t i = 0; i < table.FieldCount() && table.RecordCount() > 0; ++i) {
    std::string text;
    table.ReadStr(0, i, text);
    c.strs.push_back(text);
  }
  c.partial = size % 2;
  c.ignore_case = size % 3;
  table.Find(c);

  TMemoryStream first, second;
  table.SaveToStream(first);
  first.SetPosition(0);
  TDBTable again("", 0);
  again.LoadFromStream(first);  // must not throw
  again.SaveToStream(second);
  if (first.View() != second.View()) std::abort();
  return 0;
}
