// System values ("@" names). Each lives in the store as a TParamSystem of its number, whose
// behaviour comes from a TSysValue that the owning subsystem registers with the store. A number
// with no behaviour registered raises "内部エラー" when used, so nothing reads an invented value.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "expr/param.h"
#include "platform/wall_clock.h"

namespace mira {

class TParamCollection;

class TSysValue {
 public:
  virtual ~TSysValue() = default;
  virtual uint8_t Kind() = 0;
  // The current value (the source refreshes it as needed).
  virtual const TCustomParam& Read() = 0;
  // Values that stand for another variable (@Temp, @Result) return it here; every read, write,
  // size and element operation then acts on it. nullptr otherwise (or when there is none).
  virtual TCustomParam* Target() { return nullptr; }
  // The written value, already converted to Kind(). Read-only values ignore writes.
  virtual void Write(const TCustomParam&) {}
  // True for a value that forwards to a variable (so "none" reads as an empty value).
  virtual bool Forwards() const { return false; }
};

// A value another subsystem answers through callbacks: `read` gives it on every read; a write,
// converted to the value's kind, goes to `write`, and is ignored when there is none. P is the
// value class (TParamInt, TParamFlag, TParamStr), T what the callbacks trade in.
template <typename P, typename T>
class TCallbackValue final : public TSysValue {
 public:
  explicit TCallbackValue(std::function<T()> read, std::function<void(T)> write = {})
      : read_(std::move(read)), write_(std::move(write)) {}
  uint8_t Kind() override { return value_.Kind(); }
  const TCustomParam& Read() override {
    if constexpr (std::is_same_v<T, bool>)
      value_.SetBool(read_());
    else if constexpr (std::is_same_v<T, std::string>)
      value_.SetString(read_());
    else
      value_.SetInt(read_());
    return value_;
  }
  void Write(const TCustomParam& v) override {
    if (!write_) return;
    if constexpr (std::is_same_v<T, bool>)
      write_(v.AsBool());
    else if constexpr (std::is_same_v<T, std::string>)
      write_(v.AsString());
    else
      write_(v.AsInt());
  }

 private:
  std::function<T()> read_;
  std::function<void(T)> write_;
  P value_;
};
using TIntCallbackValue = TCallbackValue<TParamInt, int32_t>;
using TFlagCallbackValue = TCallbackValue<TParamFlag, bool>;
using TStrCallbackValue = TCallbackValue<TParamStr, std::string>;

// Names of the system values by number.
extern const char* const kSysValueNames[];

class TParamSystem final : public TCustomParam {
 public:
  TParamSystem(int32_t no, TParamCollection* store) : no_(no), store_(store) {}
  int32_t Number() const { return no_; }
  bool IsSystem() const override { return true; }

  uint8_t Kind() const override;
  uint8_t ValueKind() const override { return Kind(); }
  int32_t Count() const override;
  void SetCount(int32_t n) override;
  bool AsBool() const override { return Src().AsBool(); }
  uint8_t AsBoolByte() const override { return Src().AsBoolByte(); }
  long double AsFloat() const override { return Src().AsFloat(); }
  int32_t AsInt() const override { return Src().AsInt(); }
  std::string AsString() const override { return Src().AsString(); }
  void SetBool(bool b) override;
  void SetFloat(long double x) override;
  void SetInt(int32_t v) override;
  void SetString(std::string_view s) override;
  int32_t GetIntAt(int32_t i) const override { return Src().GetIntAt(i); }
  long double GetFloatAt(int32_t i) const override { return Src().GetFloatAt(i); }
  bool GetBoolAt(int32_t i) const override { return Src().GetBoolAt(i); }
  std::string GetStrAt(int32_t i) const override { return Src().GetStrAt(i); }
  void SetIntAt(int32_t i, int32_t v) override;
  void SetFloatAt(int32_t i, long double v) override;
  void SetBoolAt(int32_t i, bool v) override;
  void SetStrAt(int32_t i, std::string_view v) override;
  int32_t DimCount() const override { return Src().DimCount(); }
  int32_t Dim(int32_t i) const override { return Src().Dim(i); }
  const TDims& Dims() const override { return Src().Dims(); }
  void SetDims(const TDims& dims) override;
  void FillInt(int32_t v) override;
  void FillFloat(long double x) override;
  void FillBool(bool b) override;
  void FillStr(std::string_view s) override;
  void CopyMem(const TCustomParam& src) override;
  void MakeScalar() override;
  int32_t Find(std::string_view text, bool cs, bool partial) const override { return Src().Find(text, cs, partial); }
  void SaveToStream(TStream& s) const override { Src().SaveToStream(s); }
  void LoadFromStream(TStream&) override {}

  // The variable this value stands for (@Temp, @Result), or nullptr.
  TCustomParam* Target() const;

 private:
  TSysValue& Behaviour() const;
  const TCustomParam& Src() const;
  template <typename F>
  void Put(F set);

  int32_t no_;
  TParamCollection* store_;
};

// Registers the system values this engine computes itself: @TextDelay, @PCTickCount, the date
// and time values, @Cursor, @SelStr, @SelIndex, @Pi, @1Hour, @1Min, @1Sec and @Temp (@Fonts and
// @FixedFonts come from the text layer).
void RegisterCoreSysValues(TParamCollection& store);

// The host clocks that scripts read (the millisecond counter and the calendar): the host's own
// unless a recorded session is being made or replayed, which sees or gives every reading.
struct THostClocks {
  std::function<uint32_t()> tick;
  std::function<platform::LocalDateTime()> now;
};
// Empty members stand for the host's own clocks.
void SetHostClocks(THostClocks clocks);
uint32_t HostTickCount();
platform::LocalDateTime HostNow();

}  // namespace mira
