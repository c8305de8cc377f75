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
constexpr int32_t kGetDisplayMode = 65;

// An integer read from the shell; writes go to `write` when there is one and are ignored else.
class TIntSource final : public TSysValue {
 public:
  explicit TIntSource(std::function<int32_t()> read, std::function<void(int32_t)> write = {})
      : read_(std::move(read)), write_(std::move(write)) {}
  uint8_t Kind() override { return PT_INT; }
  const TCustomParam& Read() override {
    value_.SetInt(read_());
    return value_;
  }
  void Write(const TCustomParam& v) override {
    if (write_) write_(v.AsInt());
  }

 private:
  std::function<int32_t()> read_;
  std::function<void(int32_t)> write_;
  TParamInt value_;
};

class TFlagSource final : public TSysValue {
 public:
  TFlagSource(std::function<bool()> read, std::function<void(bool)> write)
      : read_(std::move(read)), write_(std::move(write)) {}
  uint8_t Kind() override { return PT_BOOL; }
  const TCustomParam& Read() override {
    value_.SetBool(read_());
    return value_;
  }
  void Write(const TCustomParam& v) override { write_(v.AsBool()); }

 private:
  std::function<bool()> read_;
  std::function<void(bool)> write_;
  TParamFlag value_;
};

class TTitleValue final : public TSysValue {
 public:
  TTitleValue(std::function<std::string()> read, std::function<void(const std::string&)> write)
      : read_(std::move(read)), write_(std::move(write)) {}
  uint8_t Kind() override { return PT_STR; }
  const TCustomParam& Read() override {
    value_.SetString(read_());
    return value_;
  }
  void Write(const TCustomParam& v) override { write_(v.AsString()); }

 private:
  std::function<std::string()> read_;
  std::function<void(const std::string&)> write_;
  TParamStr value_;
};

}  // namespace

void RegisterShellValues(TParamCollection& store, TShellValueSources s) {
  store.SetSysValue(SV_SCRWIDTH, std::make_unique<TIntSource>(s.screen_width));
  store.SetSysValue(SV_SCRHEIGHT, std::make_unique<TIntSource>(s.screen_height));
  // The clock is a 32-bit millisecond count that scripts see as a signed integer.
  store.SetSysValue(SV_TICKCOUNT, std::make_unique<TIntSource>([c = s.clock] { return int32_t(c()); }));
  store.SetSysValue(SV_UPDATECOUNT, std::make_unique<TIntSource>(s.frame_count));
  store.SetSysValue(SV_TITLE, std::make_unique<TTitleValue>(s.title, s.set_title));
  store.SetSysValue(SV_FULLSCR, std::make_unique<TFlagSource>(s.full_screen, s.set_full_screen));
  store.SetSysValue(SV_DISPLAYMODECOUNT, std::make_unique<TIntSource>(s.mode_count));
  store.SetSysValue(SV_DISPLAYMODEINDEX, std::make_unique<TIntSource>(s.mode_index, s.set_mode_index));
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
  for (auto& [man, source] : ModeSources())
    if (man == &c.man) found = source(c.Int(0), m);
  if (found) {
    TParamVar &w = OutVar(c, 1), &h = OutVar(c, 2), &bits = OutVar(c, 3), &rate = OutVar(c, 4);
    w.SetInt(m.width);
    h.SetInt(m.height);
    bits.SetInt(m.bit_count);
    rate.SetInt(m.refresh_rate);
  }
  c.dest.SetBool(found);
}

}  // namespace

void RegisterDisplayModeFunc(TSysFuncMan& man, std::function<bool(int32_t, platform::DisplayMode&)> mode_at) {
  UnregisterDisplayModeFunc(man);
  ModeSources().emplace_back(&man, std::move(mode_at));
  man.Register(kGetDisplayMode, {"GetDisplayMode", PT_BOOL, FnGetDisplayMode});
}

void UnregisterDisplayModeFunc(TSysFuncMan& man) {
  std::erase_if(ModeSources(), [&](const auto& s) { return s.first == &man; });
}

}  // namespace mira
