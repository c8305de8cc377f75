// The two sides of a mix rendered by --audio-out (16-bit stereo WAV with the 44-byte header).
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace mira::test {

struct Mix {
  std::vector<int16_t> left, right;
};

inline Mix ReadMix(const std::string& wav) {
  Mix m;
  if (wav.size() < 44) return m;
  const size_t n = (wav.size() - 44) / 4;
  m.left.resize(n), m.right.resize(n);
  for (size_t i = 0; i < n; ++i) {
    std::memcpy(&m.left[i], wav.data() + 44 + 4 * i, 2);
    std::memcpy(&m.right[i], wav.data() + 46 + 4 * i, 2);
  }
  return m;
}

}  // namespace mira::test
