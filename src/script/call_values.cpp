/*
 * Answers four script values from the call manager's live state, read at each access through
 * system values placed in fixed slots of the variable store. @Result forwards to the innermost
 * return slot, and @ParamStr rebuilds an argument array on every read.
 */
#include "script/call_values.h"

#include <memory>

#include "expr/conversions.h"
#include "expr/param_collection.h"
#include "expr/param_system.h"
#include "script/call_man.h"
#include "script/page.h"

namespace mira {

namespace {

// These are the slot indices passed to SetSysValue below.
enum : int32_t { kResult = 0, kParamCount = 9, kParamStr = 10, kSender = 11 };

// @Result: the return-value slot of the current call; 0 / empty when there is none.
class TResultValue : public TSysValue {
 public:
  explicit TResultValue(TCallMan& calls) : calls_(calls) {}
  uint8_t Kind() override {
    TPage* page = calls_.CurrentPage();
    // The kind follows the current page's result kind, and is PT_INT when no page is running.
    return page ? page->PageFlag() : uint8_t{PT_INT};
  }
  const TCustomParam& Read() override { return empty_; }
  bool Forwards() const override { return true; }
  // Reads give the empty value. The forwarding target is the innermost frame's return slot, which
  // is null when there is none.
  TCustomParam* Target() override { return calls_.ReturnSlot(); }

 private:
  TCallMan& calls_;
  TCustomParam empty_;
};

// The arguments as elements; the plain value reads empty.
class TArgArray : public TCustomParam {
 public:
  void Set(std::vector<std::string> args) {
    items_ = std::move(args);
    // The array has one dimension, as long as the argument list.
    dims_.assign(1, int32_t(items_.size()));
  }
  uint8_t Kind() const override { return PT_STR; }
  int32_t Count() const override { return int32_t(items_.size()); }
  std::string AsString() const override { return {}; }
  // CheckIndex runs before the element is taken.
  std::string GetStrAt(int32_t i) const override { return CheckIndex(i), items_[size_t(i)]; }
  int32_t GetIntAt(int32_t i) const override { return TextToInt(GetStrAt(i)); }
  long double GetFloatAt(int32_t i) const override { return TextToFloat(GetStrAt(i)); }
  // Only the exact text TRUE counts as true.
  bool GetBoolAt(int32_t i) const override { return GetStrAt(i) == "TRUE"; }

 private:
  std::vector<std::string> items_;
};

class TParamStrValue : public TSysValue {
 public:
  explicit TParamStrValue(TCallMan& calls) : calls_(calls) {}
  uint8_t Kind() override { return PT_STR; }
  const TCustomParam& Read() override {
    // The array is rebuilt from the current arguments on every read, so it matches the call that
    // is running.
    std::vector<std::string> args;
    for (int32_t i = 0; i < calls_.ArgCount(); ++i) args.push_back(calls_.Arg(i));
    value_.Set(std::move(args));
    return value_;
  }

 private:
  TCallMan& calls_;
  TArgArray value_;
};

}  // namespace

void RegisterCallValues(TParamCollection& store, TCallMan& calls) {
  store.SetSysValue(kResult, std::make_unique<TResultValue>(calls));
  // The lambdas hold a reference to the call manager.
  store.SetSysValue(kParamCount, std::make_unique<TIntCallbackValue>([&calls] { return calls.ArgCount(); }));
  store.SetSysValue(kParamStr, std::make_unique<TParamStrValue>(calls));
  store.SetSysValue(kSender, std::make_unique<TStrCallbackValue>([&calls] { return calls.SenderName(); }));
}

}  // namespace mira
