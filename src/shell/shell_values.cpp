/*
 * Wires host callbacks into a parameter store as system values and adds the GetDisplayMode system
 * function. RegisterShellValues installs one callback object per slot id, so each script read or
 * write of that value calls the matching TShellValueSources function. System functions are plain
 * function pointers, so the display-mode sources live in one process-wide list of manager and
 * source pairs, and FnGetDisplayMode picks its own entry by comparing the calling manager's
 * address. RegisterDisplayModeFunc replaces any earlier entry for the same manager.
 * UnregisterDisplayModeFunc has to run before that manager or its source is destroyed.
 */
#include "shell/shell_values.h"

#include <memory>
#include <utility>
#include <vector>

#include "common/error.h"

#include "expr/param.h"
#include "expr/param_collection.h"
#include "expr/param_system.h"
#include "expr/sys_func_man.h"
#include "platform/display.h"

namespace mira {

namespace {

enum : int32_t {
  SV_SCRWIDTH = 12,
  SV_SCRHEIGHT = 13,
  SV_TICKCOUNT = 14,
  SV_UPDATECOUNT = 16,
  SV_FULLSCR = 26,
  SV_DISPLAYMODECOUNT = 37,
  SV_DISPLAYMODEINDEX = 38,
  SV_TITLE = 39
};
// The id under which GetDisplayMode is registered with the function manager.
constexpr int32_t kGetDisplayMode = 65;

}  // namespace

void RegisterShellValues(TParamCollection& store, TShellValueSources s) {
  store.SetSysValue(SV_SCRWIDTH, std::make_unique<TIntCallbackValue>(s.screen_width));
  store.SetSysValue(SV_SCRHEIGHT, std::make_unique<TIntCallbackValue>(s.screen_height));
  // The clock is a 32-bit millisecond count that scripts see as a signed integer.
  store.SetSysValue(SV_TICKCOUNT, std::make_unique<TIntCallbackValue>([c = s.clock] { return int32_t(c()); }));
  store.SetSysValue(SV_UPDATECOUNT, std::make_unique<TIntCallbackValue>(s.frame_count));
  // The title and full-screen values get a setter as well as a getter; the width, height, tick and
  // frame values get only a getter.
  store.SetSysValue(SV_TITLE, std::make_unique<TStrCallbackValue>(s.title, s.set_title));
  store.SetSysValue(SV_FULLSCR, std::make_unique<TFlagCallbackValue>(s.full_screen, s.set_full_screen));
  store.SetSysValue(SV_DISPLAYMODECOUNT, std::make_unique<TIntCallbackValue>(s.mode_count));
  // The mode index gets a setter, while the mode count above is built from its getter alone.
  store.SetSysValue(SV_DISPLAYMODEINDEX, std::make_unique<TIntCallbackValue>(s.mode_index, s.set_mode_index));
}

namespace {

using TModeSource = std::function<bool(int32_t, platform::DisplayMode&)>;

// System functions are plain function pointers: each manager's mode source is found by the
// manager that makes the call.
std::vector<std::pair<const TSysFuncMan*, TModeSource>>& ModeSources() {
  static std::vector<std::pair<const TSysFuncMan*, TModeSource>> sources;
  return sources;
}

TParamVar& OutVar(TSysCall& c, int32_t i) {
  TParamVar* v = c.VarArg(i);
  if (!v) throw EMiraError("GetDisplayMode:変数が見つかりません");
  return *v;
}

void FnGetDisplayMode(TSysCall& c) {
  platform::DisplayMode m;
  bool found = false;
  // Only the entry for the calling manager is asked, with the first argument as the mode index. A
  // manager with no entry leaves found false.
  for (auto& [man, source] : ModeSources())
    if (man == &c.man) found = source(c.Int(0), m);
  if (found) {
    // All four variables are looked up before any is written, so a missing variable argument
    // throws before anything changes.
    TParamVar &w = OutVar(c, 1), &h = OutVar(c, 2), &bits = OutVar(c, 3), &rate = OutVar(c, 4);
    w.SetInt(m.width);
    h.SetInt(m.height);
    bits.SetInt(m.bit_count);
    rate.SetInt(m.refresh_rate);
  }
  // On false the four variables keep their old values.
  c.dest.SetBool(found);
}

}  // namespace

void RegisterDisplayModeFunc(TSysFuncMan& man, std::function<bool(int32_t, platform::DisplayMode&)> mode_at) {
  // Removing any earlier entry first keeps at most one source per manager, so a second
  // registration replaces the first.
  UnregisterDisplayModeFunc(man);
  ModeSources().emplace_back(&man, std::move(mode_at));
  man.Register(kGetDisplayMode, {"GetDisplayMode", PT_BOOL, FnGetDisplayMode});
}

void UnregisterDisplayModeFunc(TSysFuncMan& man) {
  std::erase_if(ModeSources(), [&](const auto& s) { return s.first == &man; });
}

}  // namespace mira
