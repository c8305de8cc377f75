// Little-endian integers in byte buffers, the order of every Windows file format the player reads.
#pragma once
#include <cstdint>

namespace mira {

inline uint32_t Le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
inline uint32_t Le32(const uint8_t* p) { return Le16(p) | Le16(p + 2) << 16; }

}  // namespace mira
