// Reads for stored expressions and values that must not run past the data: a short read is a
// damaged file, reported as EDataError rather than filled with zeros.
#pragma once
#include <cstdint>
#include <string>

#include "common/error.h"
#include "data/encodings.h"
#include "data/stream.h"

namespace mira {

inline void NeedBytes(TStream& s, int64_t n) {
  if (s.Remaining() < n) throw EDataError("データが壊れています: データが途中で終わっています");
}

inline uint8_t CheckedReadByte(TStream& s) {
  NeedBytes(s, 1);
  uint8_t b = 0;
  s.ReadBuffer(&b, 1);
  return b;
}

inline int32_t CheckedReadInt(TStream& s) {
  NeedBytes(s, 4);
  return StreamReadInt(s);
}

inline long double CheckedReadExtended(TStream& s) {
  NeedBytes(s, 10);
  return StreamReadExtended(s);
}

inline std::string CheckedReadStr(TStream& s) {
  int32_t n = CheckedReadInt(s);
  if (n <= 0) return {};
  NeedBytes(s, n);
  std::string out(size_t(n), '\0');
  s.ReadBuffer(out.data(), n);
  return out;
}

}  // namespace mira
