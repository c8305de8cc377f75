// Builds the smallest Windows program file that carries one named resource, laid out from the
// file format's description, for tests of resource archives.
#pragma once
#include <cstdint>
#include <string>

namespace mira::test {

inline void Put16(std::string& s, size_t at, uint32_t v) {
  s[at] = char(v);
  s[at + 1] = char(v >> 8);
}
inline void Put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char(v >> (8 * i));
}

inline std::string BuildPeWithResource(const std::string& type, const std::string& name, const std::string& data) {
  const uint32_t kRsrcRva = 0x1000, kRsrcRaw = 0x200;
  std::string rsrc(0x80, '\0');
  // Three directories of one entry each: type (named) -> name (named) -> language 1041.
  auto dir = [&](size_t at, bool named, uint32_t name_field, uint32_t target) {
    Put16(rsrc, at + (named ? 12 : 14), 1);
    Put32(rsrc, at + 16, name_field);
    Put32(rsrc, at + 20, target);
  };
  auto str = [&](const std::string& s) {
    uint32_t at = uint32_t(rsrc.size());
    rsrc.resize(at + 2 + 2 * s.size());
    Put16(rsrc, at, uint32_t(s.size()));
    for (size_t i = 0; i < s.size(); ++i) Put16(rsrc, at + 2 + 2 * i, uint8_t(s[i]));
    return at;
  };
  uint32_t type_str = str(type), name_str = str(name);
  dir(0x00, true, 0x80000000u | type_str, 0x80000000u | 0x18);
  dir(0x18, true, 0x80000000u | name_str, 0x80000000u | 0x30);
  dir(0x30, false, 1041, 0x48);
  while (rsrc.size() % 4) rsrc += '\0';
  uint32_t data_at = uint32_t(rsrc.size());
  Put32(rsrc, 0x48, kRsrcRva + data_at);
  Put32(rsrc, 0x4C, uint32_t(data.size()));
  rsrc += data;

  std::string pe(kRsrcRaw, '\0');
  pe[0] = 'M';
  pe[1] = 'Z';
  Put32(pe, 0x3C, 0x40);
  pe.replace(0x40, 4, std::string("PE\0\0", 4));
  size_t coff = 0x44;
  Put16(pe, coff, 0x14C);
  Put16(pe, coff + 2, 1);     // one section
  Put16(pe, coff + 16, 224);  // optional header size
  size_t opt = coff + 20;
  Put16(pe, opt, 0x10B);
  Put32(pe, opt + 92, 16);
  Put32(pe, opt + 96 + 16, kRsrcRva);  // data directory 2: resources
  Put32(pe, opt + 96 + 20, uint32_t(rsrc.size()));
  size_t sec = opt + 224;
  pe.replace(sec, 5, ".rsrc");
  Put32(pe, sec + 8, uint32_t(rsrc.size()));
  Put32(pe, sec + 12, kRsrcRva);
  Put32(pe, sec + 16, uint32_t(rsrc.size()));
  Put32(pe, sec + 20, kRsrcRaw);
  return pe + rsrc;
}

}  // namespace mira::test
