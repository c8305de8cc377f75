/*
 * Wraps zlib for compression and libdeflate for inflating and CRC-32. ZlibCompress makes one zlib
 * stream at the given level. ZlibInflate, when the output size is unknown, retries with a growing
 * buffer up to a bound derived from the input. ZlibInflateExact decompresses into a caller buffer
 * and succeeds only on an exact fill. The two inflaters share one lazily made decompressor per
 * thread.
 */
#include "data/zlib_codec.h"

#include <libdeflate.h>
#include <zlib.h>

#include <memory>

#include "common/error.h"

namespace mira {

std::vector<uint8_t> ZlibCompress(const uint8_t* data, size_t size, int level) {
  // The buffer starts at zlib's worst-case bound and is then cut down to the length actually
  // produced.
  uLongf bound = compressBound(uLong(size));
  std::vector<uint8_t> out(bound);
  if (compress2(out.data(), &bound, data, uLong(size), level) != Z_OK) throw EMiraError("圧縮エラー");
  out.resize(bound);
  return out;
}

namespace {
struct DecompressorDeleter {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};
// Each thread allocates its decompressor on first use and frees it at thread exit.
thread_local std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> t_decompressor;

// Deflate never expands more than about 1032:1, so this bounds the output of any valid stream.
size_t MaxInflatedSize(size_t compressed) { return compressed * 1032 + 1024; }
}  // namespace

std::vector<uint8_t> ZlibInflate(const uint8_t* data, size_t size, size_t size_hint) {
  if (!t_decompressor) t_decompressor.reset(libdeflate_alloc_decompressor());
  // The stream does not say how large its output is: guess, and grow while it does not fit.
  size_t cap = size_hint > 0 ? size_hint : (size * 4 < 65536 ? 65536 : size * 4);
  const size_t limit = MaxInflatedSize(size);
  std::vector<uint8_t> out;
  for (;;) {
    // For 100 input bytes, the cap starts at 65536, doubles to 131072 and is clamped to the limit
    // of 104224; if that still does not fit, the next failure throws.
    if (cap > limit) cap = limit;
    out.resize(cap);
    size_t actual = 0;
    libdeflate_result r =
        libdeflate_zlib_decompress(t_decompressor.get(), data, size, out.data(), out.size(), &actual);
    if (r == LIBDEFLATE_SUCCESS) {
      out.resize(actual);
      return out;
    }
    // Only a buffer that is too small is retried; any other libdeflate failure means the data is
    // corrupt.
    if (r != LIBDEFLATE_INSUFFICIENT_SPACE || cap >= limit) throw EDataError("圧縮データが壊れています");
    cap *= 2;
  }
}

bool ZlibInflateExact(const uint8_t* data, size_t size, uint8_t* out, size_t out_size) {
  if (!t_decompressor) t_decompressor.reset(libdeflate_alloc_decompressor());
  size_t actual = 0;
  // Success alone is not enough: output shorter than out_size also counts as failure.
  return libdeflate_zlib_decompress(t_decompressor.get(), data, size, out, out_size, &actual) == LIBDEFLATE_SUCCESS &&
         actual == out_size;
}

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc) {
  return libdeflate_crc32(crc, data, size);
}

}  // namespace mira
