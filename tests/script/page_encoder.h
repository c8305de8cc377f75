// Writes page and project bytes field by field from the file format's description, apart from
// the player's own writer, so that the readers are checked against bytes they did not make.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace mira::test {

class Bytes {
 public:
  Bytes& I32(int32_t v) {
    for (int i = 0; i < 4; ++i) s_ += char(uint32_t(v) >> (8 * i));
    return *this;
  }
  Bytes& U8(uint8_t v) {
    s_ += char(v);
    return *this;
  }
  Bytes& Str(const std::string& v) {
    I32(int32_t(v.size()));
    s_ += v;
    return *this;
  }
  Bytes& Raw(const std::string& v) {
    s_ += v;
    return *this;
  }
  Bytes& Real(long double v) {
    char b[16] = {};
    std::memcpy(b, &v, sizeof v < 16 ? sizeof v : 16);
    s_.append(b, 10);
    return *this;
  }
  // Common head: level, disabled, continue flag, line.
  Bytes& Head(uint8_t type, int32_t level = 0, uint8_t disabled = 0, uint8_t cont = 1, int32_t line = 0) {
    return U8(type).I32(level).U8(disabled).U8(cont).I32(line);
  }
  // The stored expression "____arg := <int constant>" (operation code 1, one operand).
  Bytes& IntExpr(int32_t v) { return I32(1).U8(1).Str("____arg").I32(1).U8(1).I32(v); }
  // The stored expression "____arg := <string constant>".
  Bytes& StrExpr(const std::string& v) { return I32(1).U8(1).Str("____arg").I32(1).U8(4).Str(v); }
  Bytes& NoExpr() { return I32(0); }
  const std::string& str() const { return s_; }
  size_t size() const { return s_.size(); }

 private:
  std::string s_;
};

// A page head: version, flag, mask table of `entries` entries of `entry_size` bytes, where the
// caller's masks (type -> 20 bytes) fill the first bytes of each entry.
inline Bytes PageHead(int32_t version, const std::vector<std::pair<int, std::string>>& masks, int32_t entries = 61,
                      int32_t entry_size = 20, uint8_t flag = 1) {
  Bytes b;
  b.I32(version).U8(flag).I32(entries).I32(entry_size);
  for (int k = 0; k < entries; ++k) {
    std::string entry(size_t(entry_size), '\0');
    for (const auto& m : masks)
      if (m.first == k) entry.replace(0, m.second.size(), m.second);
    b.Raw(entry);
  }
  return b;
}

}  // namespace mira::test
