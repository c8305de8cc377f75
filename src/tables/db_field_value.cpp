/*
 * Reads and writes one typed field inside a raw record block, converting to and from the script
 * value kinds. Every Field and Put function switches on the field type at the field's offset. An
 * int is 4 little-endian bytes, a real is a 10-byte extended real, a bool is one byte, and any
 * other type is zero-terminated text within the field width. Text conversions go through
 * TextToInt, TextToFloat, IntToText and FloatToText, and reals become ints only through
 * RoundToInt. Callers must supply a record holding at least offset plus width bytes for the field.
 */
#include "tables/db_field_value.h"

#include <cmath>
#include <cstring>

#include "expr/conversions.h"

namespace mira {

namespace {

// Builds the value low byte first on any host; e.g. bytes 01 00 00 80 give 0x80000001, which is
// -2147483647.
int32_t LoadI32(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
void StoreI32(uint8_t* p, int32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(uint32_t(v) >> (8 * i));
}
// The 80-bit extended real, which is long double's layout on x86-64.
long double LoadReal(const uint8_t* p) {
  long double x = 0;
  // Only the 10 significant bytes are copied; the rest of the long double stays zero.
  std::memcpy(&x, p, 10);
  return x;
}
// Writes exactly 10 bytes, so it never touches bytes past a 10-byte field.
void StoreReal(uint8_t* p, long double x) { std::memcpy(p, &x, 10); }

}  // namespace

int32_t RoundToInt(long double x) {
  long double r = std::nearbyintl(x);  // the default rounding mode: to nearest, halves to even
  // The range test runs in long double before the int64 conversion, because converting an
  // out-of-range real is undefined. NaN fails both comparisons and gives 0.
  if (!(r > -9223372036854775808.0L && r < 9223372036854775808.0L)) return 0;
  // Keeps the low 32 bits; e.g. 4294967297.0 gives 1, 2.5 gives 2 and 3.5 gives 4.
  return int32_t(uint32_t(uint64_t(int64_t(r))));
}

std::string_view FieldText(const uint8_t* rec, const TDBField& f) {
  const char* p = reinterpret_cast<const char*>(rec + f.offset);
  // The search never reads past the field width, so a field with no zero byte yields all width
  // bytes.
  const void* end = std::memchr(p, 0, size_t(f.width));
  return {p, end ? size_t(static_cast<const char*>(end) - p) : size_t(f.width)};
}

int32_t FieldInt(const uint8_t* rec, const TDBField& f) {
  const uint8_t* p = rec + f.offset;
  switch (f.type) {
    case DB_INT: return LoadI32(p);
    case DB_FLOAT: return RoundToInt(LoadReal(p));
    // The stored byte is returned as is, so a byte of 2 reads as 2.
    case DB_BOOL: return *p;
    default: return TextToInt(FieldText(rec, f));
  }
}

long double FieldFloat(const uint8_t* rec, const TDBField& f) {
  const uint8_t* p = rec + f.offset;
  switch (f.type) {
    case DB_INT: return LoadI32(p);
    case DB_FLOAT: return LoadReal(p);
    case DB_BOOL: return *p ? 1.0L : 0.0L;
    default: return TextToFloat(FieldText(rec, f));
  }
}

bool FieldBool(const uint8_t* rec, const TDBField& f) {
  const uint8_t* p = rec + f.offset;
  switch (f.type) {
    case DB_INT: return LoadI32(p) != 0;
    case DB_FLOAT: return LoadReal(p) != 0;
    case DB_BOOL: return *p != 0;
    // Only the exact uppercase text TRUE counts as true; "true" or "1" read as false.
    default: return FieldText(rec, f) == "TRUE";
  }
}

std::string FieldStr(const uint8_t* rec, const TDBField& f) {
  const uint8_t* p = rec + f.offset;
  switch (f.type) {
    case DB_INT: return IntToText(LoadI32(p));
    case DB_FLOAT: return FloatToText(LoadReal(p));
    case DB_BOOL: return *p ? "TRUE" : "FALSE";
    default: return std::string(FieldText(rec, f));
  }
}

void PutInt(uint8_t* rec, const TDBField& f, int32_t v) {
  uint8_t* p = rec + f.offset;
  switch (f.type) {
    case DB_INT: StoreI32(p, v); break;
    case DB_FLOAT: StoreReal(p, v); break;
    case DB_BOOL: *p = v != 0; break;
    // Text fields go through PutStr so the width limit and the terminating zero apply.
    default: PutStr(rec, f, IntToText(v)); break;
  }
}

void PutFloat(uint8_t* rec, const TDBField& f, long double v) {
  uint8_t* p = rec + f.offset;
  switch (f.type) {
    case DB_INT: StoreI32(p, RoundToInt(v)); break;
    case DB_FLOAT: StoreReal(p, v); break;
    case DB_BOOL: *p = v != 0; break;
    default: PutStr(rec, f, FloatToText(v)); break;
  }
}

void PutBool(uint8_t* rec, const TDBField& f, bool v) {
  uint8_t* p = rec + f.offset;
  switch (f.type) {
    case DB_INT: StoreI32(p, v ? 1 : 0); break;
    case DB_FLOAT: StoreReal(p, v ? 1.0L : 0.0L); break;
    case DB_BOOL: *p = v; break;
    default: PutStr(rec, f, v ? "TRUE" : "FALSE"); break;
  }
}

void PutStr(uint8_t* rec, const TDBField& f, std::string_view v) {
  uint8_t* p = rec + f.offset;
  switch (f.type) {
    case DB_INT: StoreI32(p, TextToInt(v)); break;
    case DB_FLOAT: StoreReal(p, TextToFloat(v)); break;
    case DB_BOOL: *p = v == "TRUE"; break;
    default: {
      // At most the declared length in bytes (a double-byte character may be cut), then a zero;
      // the bytes behind the zero stay as they were.
      size_t n = std::min(v.size(), size_t(f.width - 1));
      std::memcpy(p, v.data(), n);
      p[n] = 0;
      break;
    }
  }
}

}  // namespace mira
