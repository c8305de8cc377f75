// The script's view of the scene: the "@" values for mouse, click, key, wheel, sound, dithering
// and focus state, and the system functions on components (GetProp, SetProp, Exists, ListCompo,
// ToClientX/Y, ToScreenX/Y, InPrimary).
#pragma once

namespace mira {

class TMiraBaseList;
class TParamCollection;
class TSysFuncMan;
struct TSysCall;

// System values 1-6, 31, 35, 36, 40, 41, 42, 47 and 48 of the store now read the scene.
void RegisterSceneSysValues(TParamCollection& store, TMiraBaseList& scene);
// System functions 2, 3, 19, 32-36 and 69. The function table holds plain functions, so the scene
// each manager works on is remembered here until UnregisterSceneFuncs.
void RegisterSceneFuncs(TSysFuncMan& man, TMiraBaseList& scene);
void UnregisterSceneFuncs(TSysFuncMan& man);
// The scene a call's manager was registered with (raises when there is none): component
// families' own functions find their objects through it.
TMiraBaseList& SceneOfCall(const TSysCall& c);

}  // namespace mira
