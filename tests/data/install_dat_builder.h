// install.dat as the installer writes it, for tests of the install check.
#pragma once
#include <string>

#include "common/cp932.h"
#include "data/encodings.h"
#include "data/stream.h"

namespace mira::test {

// Version 107 (or an older one); version 0 writes no "is" tag.
inline std::string InstallDat(int version, int disc, const std::string& title, bool complete) {
  TMemoryStream s;
  if (version > 0) s.Write(Format("is%03d", version).data(), 5);
  StreamWriteInt(s, disc);
  StreamWriteStr(s, title);
  for (int i = 0; i < 3; ++i) StreamWriteStr(s, "setting");
  StreamWriteBool(s, true);
  StreamWriteStr(s, "x");
  StreamWriteBool(s, false);
  StreamWriteInt(s, 2);  // k groups
  StreamWriteStr(s, "y");
  StreamWriteInt(s, 5);
  StreamWriteBool(s, true);
  StreamWriteBool(s, true);
  StreamWriteStr(s, "z");
  StreamWriteStr(s, "w");
  int width = version > 99 ? 8 : 4;
  std::string numbers(size_t(width * 4 * 3), '\x01');
  s.Write(numbers.data(), int64_t(numbers.size()));
  StreamWriteBool(s, false);
  if (version > 100) StreamWriteBool(s, false);
  if (version > 101) StreamWriteStrArray(s, {"p", "q"});
  if (version > 102) StreamWriteBool(s, complete);
  if (version > 103) StreamWriteBool(s, false);
  if (version > 104) StreamWriteBool(s, false);
  if (version > 105) StreamWriteStrArray(s, {"r"});
  if (version > 106) StreamWriteStr(s, "last");
  return std::string(s.View());
}

}  // namespace mira::test
