// Builds "vf" archives byte by byte from the format description, independently of the player's
// writer, so that the reader is checked against archives it did not make itself.
#pragma once
#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mira::test {

struct RawEntry {
  std::string name;  // CP932 bytes
  std::string data;  // the file's content
  bool stored = true;  // false: written as one zlib stream (always, before version 101)
  int32_t date = 0x5A8C6000;
  uint8_t checksum_of_source = 0;
  // The offset written for this entry in place of where its bytes lie, for entries that point
  // elsewhere (relative to the archive's start; the bytes are written all the same).
  std::optional<int64_t> offset = std::nullopt;
};

inline void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += char(v >> (8 * i));
}
inline void PutU64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out += char(v >> (8 * i));
}

inline std::string Deflate(const std::string& s) {
  uLongf n = compressBound(uLong(s.size()));
  std::string out(n, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(s.data()), uLong(s.size()), 1);
  out.resize(n);
  return out;
}

inline uint32_t Crc(const std::string& s) {
  return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(s.data()), uInt(s.size())));
}

// version 0 writes no magic and no version. The archive starts at byte `base` of the result
// (what comes before it is filler, as for an archive appended to a program).
inline std::string BuildArchive(int version, const std::vector<RawEntry>& entries, size_t base = 0) {
  std::string out(base, 'P');
  if (version > 0) {
    out += "vf";
    PutU32(out, uint32_t(version));
  }
  PutU32(out, uint32_t(entries.size()));
  uint32_t state = 0;
  auto next = [&] { return state = state * 5u + 1368524207u; };
  for (const RawEntry& e : entries) {
    PutU32(out, uint32_t(e.name.size()));
    for (char c : e.name) out += version >= 100 ? char(uint8_t(c) ^ uint8_t(next())) : c;
  }
  std::vector<std::string> bodies;
  for (const RawEntry& e : entries) bodies.push_back(version >= 101 && e.stored ? e.data : Deflate(e.data));
  size_t n = entries.size();
  size_t table = (n + 1) * (version >= 101 ? 8 : 4) + (version >= 101 ? n * 9 : 0) + (version >= 102 ? n : 0);
  uint64_t pos = out.size() - base + table;
  state = 0;
  for (size_t i = 0; i <= n; ++i) {
    uint32_t v = version >= 100 ? next() : 0;
    const uint64_t at = i < n && entries[i].offset ? uint64_t(*entries[i].offset) : pos;
    if (version >= 101) {
      uint64_t mask = uint64_t(v) | ((v & 0x80000000u) ? 0xFFFFFFFF00000000ull : 0);
      PutU64(out, at ^ mask);
    } else {
      PutU32(out, uint32_t(at) ^ v);
    }
    if (i < n) pos += bodies[i].size();
  }
  if (version >= 101) {
    for (const RawEntry& e : entries) out += char(e.stored ? 1 : 0);
    for (const RawEntry& e : entries) PutU32(out, uint32_t(e.date));
    for (size_t i = 0; i < n; ++i)
      PutU32(out, entries[i].checksum_of_source ? Crc(entries[i].data) : Crc(bodies[i]));
  }
  if (version >= 102)
    for (const RawEntry& e : entries) out += char(e.checksum_of_source);
  for (const std::string& b : bodies) out += b;
  return out;
}

}  // namespace mira::test
