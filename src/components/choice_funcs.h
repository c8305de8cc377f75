// The script's functions on menu and list items: GetCheck (24), SetCheck (25), IndexOfMenu (47),
// and on preview-menu buttons: GetEnabled (131), SetEnabled (132).
#pragma once

namespace mira {

class TMiraBaseList;
class TSysFuncMan;

// Registers them on man, working on the scene man was bound to by RegisterSceneFuncs.
void RegisterChoiceFuncs(TSysFuncMan& man);

}  // namespace mira
