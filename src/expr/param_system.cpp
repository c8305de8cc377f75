/*
 * Gives the "@" system values their behaviour. TParamSystem is the value object the store keeps
 * for each number, and every operation on it first fetches the TSysValue registered in the store
 * under that number. Reads go to the behaviour's forwarded variable when there is one, and
 * otherwise to its Read(). Writes go to the forwarded variable, or are converted into a fresh
 * value of the behaviour's kind and handed to Write(). The classes in the anonymous namespace are
 * the behaviours this engine computes itself; RegisterCoreSysValues installs them.
 */
#include "expr/param_system.h"

#include <numbers>

#include "common/error.h"
#include "expr/conversions.h"
#include "expr/param_collection.h"
#include "platform/wall_clock.h"

namespace mira {

// Indexed by system value number, so entry 7 is @TextDelay and entry 44 is @Temp, matching the
// numbers RegisterCoreSysValues uses.
const char* const kSysValueNames[kSysValueCount] = {
    "@Result",     "@LClick",     "@RClick",      "@LPush",      "@RPush",           "@MouseX",
    "@MouseY",     "@TextDelay",  "@HistoryCount", "@ParamCount", "@ParamStr",        "@Sender",
    "@ScrWidth",   "@ScrHeight",  "@TickCount",   "@PCTickCount", "@UpdateCount",    "@Year",
    "@Month",      "@Day",        "@Week",        "@Hour",       "@Min",             "@Sec",
    "@Fonts",      "@FixedFonts", "@FullScr",     "@Cursor",     "@SelStr",          "@SelIndex",
    "@Pi",         "@CGDither",   "@1Hour",       "@1Min",       "@1Sec",            "@KeyPush",
    "@KeyClick",   "@DisplayModeCount", "@DisplayModeIndex", "@Title", "@SoundON",   "@ActiveCompo",
    "@KeyRepeat",  "@HistoryMaxCount", "@Temp",   "@MidiPort",   "@MidiPorts",       "@WheelDown",
    "@WheelUp"};

// ---- TParamSystem -------------------------------------------------------------------------

TSysValue& TParamSystem::Behaviour() const {
  // Looked up on every call rather than cached, so a behaviour registered later takes effect at
  // once. A missing store and an unregistered number end in the same error.
  TSysValue* v = store_ ? store_->SysValue(no_) : nullptr;
  if (!v) throw EMiraError("内部エラー");
  return *v;
}

TCustomParam* TParamSystem::Target() const { return Behaviour().Target(); }

// A forwarding value reads through to its target; with no target it falls back to Read(), which
// for @Temp is an empty value.
const TCustomParam& TParamSystem::Src() const {
  TSysValue& b = Behaviour();
  if (TCustomParam* t = b.Target()) return *t;
  return b.Read();
}

uint8_t TParamSystem::Kind() const {
  TSysValue& b = Behaviour();
  // The kind follows the forwarded variable's own value kind, so @Temp naming a string variable
  // reports a string kind.
  if (TCustomParam* t = b.Target()) return t->ValueKind();
  return b.Kind();
}

int32_t TParamSystem::Count() const { return Src().Count(); }

void TParamSystem::SetCount(int32_t n) {
  if (TCustomParam* t = Target()) t->SetCount(n);
}

// A write converts into the value's own kind first, so the owner sees one kind only.
template <typename F>
void TParamSystem::Put(F set) {
  // Order matters here. A live target takes the write directly, and a forwarding value with no
  // target drops it. Only then is a scratch value of the behaviour's kind made, set and passed to
  // Write, which is how a string write to an integer value arrives already converted.
  TSysValue& b = Behaviour();
  if (TCustomParam* t = b.Target()) {
    set(*t);
    return;
  }
  if (b.Forwards()) return;  // stands for nothing at the moment
  auto v = NewParam(b.Kind());
  if (!v) return;
  set(*v);
  b.Write(*v);
}

void TParamSystem::SetBool(bool x) {
  Put([&](TCustomParam& p) { p.SetBool(x); });
}
void TParamSystem::SetFloat(long double x) {
  Put([&](TCustomParam& p) { p.SetFloat(x); });
}
void TParamSystem::SetInt(int32_t x) {
  Put([&](TCustomParam& p) { p.SetInt(x); });
}
void TParamSystem::SetString(std::string_view s) {
  TSysValue& b = Behaviour();
  // An integer system value ignores text that is not a number instead of storing 0.
  if (!b.Target() && !b.Forwards() && b.Kind() == PT_INT) {
    // For example, "12" passes this check and Put stores it as 12, while "abc" returns here and
    // leaves the value unchanged. Forwarded values and non-integer values skip the check.
    int32_t v = 0;
    if (!TryTextToInt(s, v)) return;
  }
  Put([&](TCustomParam& p) { p.SetString(s); });
}

// Element writes reach only a forwarded variable; the computed arrays are read-only.
void TParamSystem::SetIntAt(int32_t i, int32_t v) {
  if (TCustomParam* t = Target()) t->SetIntAt(i, v);
}
void TParamSystem::SetFloatAt(int32_t i, long double v) {
  if (TCustomParam* t = Target()) t->SetFloatAt(i, v);
}
void TParamSystem::SetBoolAt(int32_t i, bool v) {
  if (TCustomParam* t = Target()) t->SetBoolAt(i, v);
}
void TParamSystem::SetStrAt(int32_t i, std::string_view v) {
  if (TCustomParam* t = Target()) t->SetStrAt(i, v);
}
void TParamSystem::SetDims(const TDims& dims) {
  if (TCustomParam* t = Target()) t->SetDims(dims);
}
void TParamSystem::FillInt(int32_t v) {
  if (TCustomParam* t = Target()) t->FillInt(v);
}
void TParamSystem::FillFloat(long double x) {
  if (TCustomParam* t = Target()) t->FillFloat(x);
}
void TParamSystem::FillBool(bool b) {
  if (TCustomParam* t = Target()) t->FillBool(b);
}
void TParamSystem::FillStr(std::string_view s) {
  if (TCustomParam* t = Target()) t->FillStr(s);
}
void TParamSystem::CopyMem(const TCustomParam& src) {
  if (TCustomParam* t = Target()) t->CopyMem(src);
}
void TParamSystem::MakeScalar() {
  if (TCustomParam* t = Target()) t->MakeScalar();
}

// ---- the values this engine computes ------------------------------------------------------

namespace {

// A value held in a field of the store, readable and (unless read-only) writable.
template <typename P, typename T>
class TFieldValue : public TSysValue {
 public:
  TFieldValue(T* field, bool writable) : field_(field), writable_(writable) {}
  // The kind comes from the scratch class P, so TParamInt reports an integer and TParamStr a
  // string.
  uint8_t Kind() override { return scratch_.Kind(); }
  const TCustomParam& Read() override {
    // Reloaded on every read, so a change made to the store field elsewhere shows at once.
    Load();
    return scratch_;
  }
  void Write(const TCustomParam& v) override {
    // A read-only field drops the write. Otherwise AsString or AsInt is chosen by the field's
    // type.
    if (!writable_) return;
    if constexpr (std::is_same_v<T, std::string>)
      *field_ = v.AsString();
    else
      *field_ = v.AsInt();
  }

 private:
  void Load() {
    if constexpr (std::is_same_v<T, std::string>)
      scratch_.SetString(*field_);
    else
      scratch_.SetInt(*field_);
  }
  T* field_;
  bool writable_;
  P scratch_;
};

class TConstReal : public TSysValue {
 public:
  // Fixed at construction; TSysValue's default Write ignores writes to it.
  explicit TConstReal(long double x) { value_.SetFloat(x); }
  uint8_t Kind() override { return PT_FLOAT; }
  const TCustomParam& Read() override { return value_; }

 private:
  TParamFloat value_;
};

class TTickValue : public TSysValue {
 public:
  uint8_t Kind() override { return PT_INT; }
  const TCustomParam& Read() override {
    value_.SetInt(int32_t(HostTickCount()));
    return value_;
  }

 private:
  TParamInt value_;
};

// The date and time values share one reading of the clock per frame, so that a script reading
// @Min and then @Sec never sees them straddle a minute. A reading older than a second is taken
// again even without a new frame (no frame lasts that long; tools run without a frame loop).
class TClockCache {
 public:
  explicit TClockCache(TParamCollection& store) : store_(store) {}
  const platform::LocalDateTime& Now() {
    uint32_t tick = HostTickCount();
    // valid_ starts false, so the first call always reads the clock. The subtraction is unsigned
    // and so survives the counter wrapping: with tick_ 4294967000 and tick 200, the difference is
    // 496.
    if (!valid_ || frame_ != store_.Frame() || tick - tick_ >= 1000) {
      now_ = HostNow();
      frame_ = store_.Frame();
      tick_ = tick;
      valid_ = true;
    }
    return now_;
  }

 private:
  TParamCollection& store_;
  platform::LocalDateTime now_{};
  uint64_t frame_ = 0;
  uint32_t tick_ = 0;
  bool valid_ = false;
};

class TDateValue : public TSysValue {
 public:
  // field_ picks which member of the shared reading this value reports, and add_ is added to it.
  // @Week is registered with add 1, so a field value of 0 reads as 1.
  TDateValue(std::shared_ptr<TClockCache> clock, int32_t platform::LocalDateTime::*field, int32_t add)
      : clock_(std::move(clock)), field_(field), add_(add) {}
  uint8_t Kind() override { return PT_INT; }
  const TCustomParam& Read() override {
    value_.SetInt(clock_->Now().*field_ + add_);
    return value_;
  }

 private:
  std::shared_ptr<TClockCache> clock_;
  int32_t platform::LocalDateTime::*field_;
  int32_t add_;
  TParamInt value_;
};

// @Temp: every operation acts on the variable named by AssignTemp; 0 / empty when there is none.
class TTempValue : public TSysValue {
 public:
  explicit TTempValue(TParamCollection& store) : store_(store) {}
  uint8_t Kind() override { return PT_NONE; }
  const TCustomParam& Read() override { return empty_; }
  bool Forwards() const override { return true; }
  TCustomParam* Target() override {
    // An empty name or an unknown name forwards to nothing, so TParamSystem reads an empty value
    // and drops writes. Find applies the store's lookup rule, so a local of the current call depth
    // wins.
    if (store_.temp_name.empty()) return nullptr;
    TParamCollectionItem* p = store_.Find(store_.temp_name);
    // A name that leads back to @Temp itself would forward forever.
    if (!p || p->IsSystem()) return nullptr;
    return p->Value();
  }

 private:
  TParamCollection& store_;
  TCustomParam empty_;  // reads as 0 and as the empty string
};

}  // namespace

void RegisterCoreSysValues(TParamCollection& store) {
  using D = platform::LocalDateTime;
  // All seven date and time values share this one cache, which is what keeps their readings
  // consistent within a frame.
  auto clock = std::make_shared<TClockCache>(store);
  // The field values keep pointers into the store's public fields, and @Temp keeps the store
  // itself, so these behaviours must not outlive the store.
  store.SetSysValue(7, std::make_unique<TFieldValue<TParamInt, int32_t>>(&store.text_delay, true));
  store.SetSysValue(15, std::make_unique<TTickValue>());
  store.SetSysValue(17, std::make_unique<TDateValue>(clock, &D::year, 0));
  store.SetSysValue(18, std::make_unique<TDateValue>(clock, &D::month, 0));
  store.SetSysValue(19, std::make_unique<TDateValue>(clock, &D::day, 0));
  store.SetSysValue(20, std::make_unique<TDateValue>(clock, &D::week_day, 1));
  store.SetSysValue(21, std::make_unique<TDateValue>(clock, &D::hour, 0));
  store.SetSysValue(22, std::make_unique<TDateValue>(clock, &D::minute, 0));
  store.SetSysValue(23, std::make_unique<TDateValue>(clock, &D::second, 0));
  store.SetSysValue(27, std::make_unique<TFieldValue<TParamStr, std::string>>(&store.cursor, true));
  store.SetSysValue(28, std::make_unique<TFieldValue<TParamStr, std::string>>(&store.sel_str, true));
  store.SetSysValue(29, std::make_unique<TFieldValue<TParamInt, int32_t>>(&store.sel_index, true));
  store.SetSysValue(30, std::make_unique<TConstReal>(std::numbers::pi_v<long double>));
  // An hour, a minute and a second as fractions of a day: 1/24, 1/1440 and 1/86400.
  store.SetSysValue(32, std::make_unique<TConstReal>(1.0L / 24));
  store.SetSysValue(33, std::make_unique<TConstReal>(1.0L / 1440));
  store.SetSysValue(34, std::make_unique<TConstReal>(1.0L / 86400));
  store.SetSysValue(44, std::make_unique<TTempValue>(store));
}

namespace {
THostClocks& HostClocks() {
  static THostClocks clocks;
  return clocks;
}
}  // namespace

void SetHostClocks(THostClocks clocks) { HostClocks() = std::move(clocks); }

// An empty member falls back to the platform clock on each call, so SetHostClocks can switch
// sources at any time.
uint32_t HostTickCount() { return HostClocks().tick ? HostClocks().tick() : platform::SystemTickCount(); }

platform::LocalDateTime HostNow() { return HostClocks().now ? HostClocks().now() : platform::NowLocal(); }

}  // namespace mira
