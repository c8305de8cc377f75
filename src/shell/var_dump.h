// The variables of a run as JSON lines, one object a variable, sorted by name bytes:
// {"name": "...", "kind": "int"|"float"|"bool"|"str"|"ref", "dims": [..], "values": [..]}
// Names and strings are UTF-8; reals are the player's own real-to-text form as a string, so
// that a dump compares exactly; a reference's value is the name it refers to. System values
// and temporaries are left out.
#pragma once
#include <string>

namespace mira {

class TParamCollection;

std::string DumpVariables(const TParamCollection& vars);

}  // namespace mira
