#include "shell/shell_values.h"

#include <memory>

#include "expr/param.h"
#include "expr/param_collection.h"
#include "expr/param_system.h"

namespace mira {

namespace {

enum : int32_t { SV_SCRWIDTH = 12, SV_SCRHEIGHT = 13, SV_TICKCOUNT = 14, SV_UPDATECOUNT = 16, SV_TITLE = 39 };

class TIntSource final : public TSysValue {
 public:
  explicit TIntSource(std::function<int32_t()> read) : read_(std::move(read)) {}
  uint8_t Kind() override { return PT_INT; }
  const TCustomParam& Read() override {
    value_.SetInt(read_());
    return value_;
  }

 private:
  std::function<int32_t()> read_;
  TParamInt value_;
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
}

}  // namespace mira
