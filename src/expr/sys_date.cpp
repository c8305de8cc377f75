// Dates and times as reals: whole days since 30 December 1899 plus the fraction of the day.
#include <cmath>

#include "common/error.h"
#include "expr/param_var.h"
#include "expr/sys_func_man.h"

namespace mira {

namespace {

constexpr int64_t kMsPerDay = 86400000;
constexpr int64_t kDaysBeforeEpoch = 693594;  // day number of 30 December 1899 counted from 1 January 1

// Days since 1 January 1970 of a proleptic Gregorian date (and back).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Counts the year from March, so January and February belong to the year before and a leap day
  // ends its year. Worked: 1970-01-01 gives y 1969, era 4, yoe 369, doy 306, doe 135080, and 4 *
  // 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int32_t& y, int32_t& m, int32_t& d) {
  // Inverse of DaysFromCivil: day 0 traces to doe 135080, yoe 369, doy 306 and mp 10, giving 1
  // January 1970.
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  d = int32_t(doy - (153 * mp + 2) / 5 + 1);
  m = int32_t(mp < 10 ? mp + 3 : mp - 9);
  y = int32_t(yoe + era * 400 + (m <= 2));
}

constexpr int64_t kUnixEpoch = 25569;  // 1 January 1970 as a date value

bool IsLeap(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// A date value split into its day number (from 1 January 1) and milliseconds into the day. The
// milliseconds are rounded as the platform's time stamps round them.
struct TStamp {
  int64_t date;
  int64_t time;
};

TStamp ToStamp(long double x) {
  long double ms = std::nearbyint(x * kMsPerDay);
  // Also catches NaN and infinities, because every comparison with NaN is false, and keeps the
  // cast to int64_t in range.
  if (!(std::fabs(ms) < 9.0e18L)) throw EMiraError("不正な日付です");
  int64_t total = int64_t(ms);
  // Division truncates toward zero and the time uses the absolute value: for -1.25, total is
  // -108000000, date is 693594 - 1 and time is 21600000 (06:00).
  return {total / kMsPerDay + kDaysBeforeEpoch, (total < 0 ? -total : total) % kMsPerDay};
}

struct TDate {
  int32_t year = 0, month = 0, day = 0;
};

// Day numbers before 1 January 1 decode as year, month and day 0.
TDate DecodeDateValue(long double x) {
  TStamp st = ToStamp(x);
  TDate r;
  // Subtracting both offsets gives days since 1970: 25569 becomes date 719163 and then 0, which
  // decodes as 1970-01-01.
  if (st.date > 0) CivilFromDays(st.date - kDaysBeforeEpoch - kUnixEpoch, r.year, r.month, r.day);
  return r;
}

void FnEncodeDate(TSysCall& c) {
  int32_t y = c.Int(0), m = c.Int(1), d = c.Int(2);
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is range-checked before kDays is indexed, and && stops at the first failure;
  // February gets 29 days only when IsLeap holds (1900 fails, 2000 passes).
  bool ok = y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 &&
            d <= kDays[m - 1] + (m == 2 && IsLeap(y) ? 1 : 0);
  if (!ok) throw EMiraError("不正な日付です");
  c.dest.SetFloat(static_cast<long double>(DaysFromCivil(y, m, d) + kUnixEpoch));
}

void FnEncodeTime(TSysCall& c) {
  int32_t h = c.Int(0), m = c.Int(1), s = c.Int(2);
  if (h < 0 || h >= 24 || m < 0 || m >= 60 || s < 0 || s >= 60) throw EMiraError("不正な時刻です");
  // Example: 12:00:00 is 43200000 ms, half of kMsPerDay, so the result is 0.5.
  c.dest.SetFloat(static_cast<long double>(h * 3600000LL + m * 60000LL + s * 1000LL) / kMsPerDay);
}

TParamVar& Out(TSysCall& c, int32_t i, const char* fname) {
  TParamVar* v = c.VarArg(i);
  if (!v) throw EMiraError(std::string(fname) + ":変数が見つかりません");
  return *v;
}

void FnDecodeDate(TSysCall& c) {
  TDate d = DecodeDateValue(c.Float(0));
  // The date is decoded and every output variable resolved before any is written, so a failure
  // leaves all three unchanged.
  TParamVar &y = Out(c, 1, "DecodeDate"), &m = Out(c, 2, "DecodeDate"), &dd = Out(c, 3, "DecodeDate");
  y.SetInt(d.year);
  m.SetInt(d.month);
  dd.SetInt(d.day);
}

void FnDecodeTime(TSysCall& c) {
  int64_t t = ToStamp(c.Float(0)).time;
  TParamVar &h = Out(c, 1, "DecodeTime"), &m = Out(c, 2, "DecodeTime"), &s = Out(c, 3, "DecodeTime");
  // t is in 0..86399999, so hours stay 0..23; 45296000 gives 12, 34 and 56.
  h.SetInt(int32_t(t / 3600000));
  m.SetInt(int32_t(t / 60000 % 60));
  s.SetInt(int32_t(t / 1000 % 60));
}

void FnGetYear(TSysCall& c) { c.dest.SetInt(DecodeDateValue(c.Float(0)).year); }
void FnGetMonth(TSysCall& c) { c.dest.SetInt(DecodeDateValue(c.Float(0)).month); }
void FnGetDay(TSysCall& c) { c.dest.SetInt(DecodeDateValue(c.Float(0)).day); }
void FnGetHour(TSysCall& c) { c.dest.SetInt(int32_t(ToStamp(c.Float(0)).time / 3600000)); }
void FnGetMin(TSysCall& c) { c.dest.SetInt(int32_t(ToStamp(c.Float(0)).time / 60000 % 60)); }
void FnGetSec(TSysCall& c) { c.dest.SetInt(int32_t(ToStamp(c.Float(0)).time / 1000 % 60)); }

// 1 = Sunday .. 7 = Saturday; day 1 (1 January 1) was a Monday.
int32_t WeekDay(long double x) {
  // Worked: 1 January 1970 is day 719163, remainder 4, so the result is 5 (Thursday). The
  // adjustment keeps negative day numbers in 1..7.
  int64_t r = ToStamp(x).date % 7;
  return int32_t(r < 0 ? r + 7 : r) + 1;
}

void FnGetWeek(TSysCall& c) { c.dest.SetInt(WeekDay(c.Float(0))); }
void FnGetWeekStr(TSysCall& c) {
  static const char* const kNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  c.dest.SetString(kNames[WeekDay(c.Float(0)) - 1]);
}
void FnGetWeekJStr(TSysCall& c) {
  static const char* const kNames[7] = {"日", "月", "火", "水", "木", "金", "土"};
  c.dest.SetString(kNames[WeekDay(c.Float(0)) - 1]);
}

}  // namespace

void RegisterDateFuncs(TSysFuncMan& m) {
  m.Register(51, {"EncodeDate", PT_FLOAT, FnEncodeDate});
  m.Register(52, {"EncodeTime", PT_FLOAT, FnEncodeTime});
  // DecodeDate and DecodeTime write their variables and never set the destination.
  m.Register(53, {"DecodeDate", PT_INT, FnDecodeDate});
  m.Register(54, {"DecodeTime", PT_INT, FnDecodeTime});
  m.Register(55, {"GetYear", PT_INT, FnGetYear});
  m.Register(56, {"GetMonth", PT_INT, FnGetMonth});
  m.Register(57, {"GetDay", PT_INT, FnGetDay});
  m.Register(58, {"GetHour", PT_INT, FnGetHour});
  m.Register(59, {"GetMin", PT_INT, FnGetMin});
  m.Register(60, {"GetSec", PT_INT, FnGetSec});
  m.Register(61, {"GetWeek", PT_INT, FnGetWeek});
  m.Register(62, {"GetWeekStr", PT_STR, FnGetWeekStr});
  m.Register(63, {"GetWeekJStr", PT_STR, FnGetWeekJStr});
}

}  // namespace mira
