// Reads of stored data that must not run past its end (expressions, values, save records): a
// short read is damaged data, reported as EDataError rather than filled with zeros.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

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

// int32 count (bounded by the bytes left), then that many strings.
inline std::vector<std::string> CheckedReadStrArray(TStream& s) {
  int32_t n = StreamReadCount(s, 4);
  std::vector<std::string> out;
  out.reserve(size_t(n));
  for (int32_t i = 0; i < n; ++i) out.push_back(CheckedReadStr(s));
  return out;
}

}  // namespace mira
