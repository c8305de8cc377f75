// The compression of archive entries and save data: one zlib stream with header, made at level 1;
// inflated in one piece; the standard CRC-32.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace mira {

std::vector<uint8_t> ZlibCompress(const uint8_t* data, size_t size, int level = 1);
// Raises EDataError when the data is no complete zlib stream. size_hint, when known (from an
// earlier inflate of the same data), saves guessing the output size.
std::vector<uint8_t> ZlibInflate(const uint8_t* data, size_t size, size_t size_hint = 0);
// Inflates into a buffer of known size: true when the stream is complete and fills exactly
// `out_size` bytes; false (buffer contents undefined) otherwise.
bool ZlibInflateExact(const uint8_t* data, size_t size, uint8_t* out, size_t out_size);
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0);

}  // namespace mira
