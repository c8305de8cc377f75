// The system functions 87 to 124 through which scripts reach the data tables.
#pragma once

namespace mira {

class TSysFuncMan;
class TDBManager;

// Registers the table functions; they work on `tables` (the process has one manager, which must
// outlive every later call).
void RegisterTableFuncs(TSysFuncMan& man, TDBManager& tables);

}  // namespace mira
