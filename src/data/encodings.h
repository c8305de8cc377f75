// The byte encodings every format is made of: little-endian int32, one-byte booleans,
// int32-counted CP932 strings, string arrays, the folder-disc list and the 10-byte extended real.
// They work on any stream with Read/Write and Remaining (TStream, TTpBigStream, TTpBuffBigStream).
//
// Reading past the end keeps the bytes that arrived, as the formats expect. A count read from a
// file never sizes an allocation beyond the bytes the stream still holds.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/error.h"

namespace mira {

template <typename S>
int32_t StreamReadInt(S& s) {
  uint8_t b[4] = {};
  s.Read(b, 4);
  return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

template <typename S>
void StreamWriteInt(S& s, int32_t v) {
  uint32_t u = uint32_t(v);
  uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
  s.Write(b, 4);
}

template <typename S>
int64_t StreamReadInt64(S& s) {
  uint8_t b[8] = {};
  s.Read(b, 8);
  uint64_t u = 0;
  for (int i = 7; i >= 0; --i) u = u << 8 | b[i];
  return int64_t(u);
}

template <typename S>
void StreamWriteInt64(S& s, int64_t v) {
  uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = uint8_t(uint64_t(v) >> (8 * i));
  s.Write(b, 8);
}

template <typename S>
bool StreamReadBool(S& s) {
  uint8_t b = 0;
  s.Read(&b, 1);
  return b != 0;
}

template <typename S>
void StreamWriteBool(S& s, bool v) {
  uint8_t b = v ? 1 : 0;
  s.Write(&b, 1);
}

template <typename S>
std::string StreamReadStr(S& s) {
  int32_t n = StreamReadInt(s);
  if (n <= 0) return {};
  int64_t left = s.Remaining();
  std::string out(size_t(n < left ? n : left), '\0');
  out.resize(size_t(s.Read(out.data(), int64_t(out.size()))));
  return out;
}

template <typename S>
void StreamWriteStr(S& s, const std::string& v) {
  StreamWriteInt(s, int32_t(v.size()));
  if (!v.empty()) s.Write(v.data(), int64_t(v.size()));
}

// A count of items that take at least min_item_bytes each, checked against what the stream holds.
template <typename S>
int32_t StreamReadCount(S& s, int64_t min_item_bytes) {
  if (s.Remaining() < 4) throw EDataError("データが壊れています: データが途中で終わっています");
  int32_t n = StreamReadInt(s);
  if (n < 0 || (min_item_bytes > 0 && n > s.Remaining() / min_item_bytes))
    throw EDataError("データが壊れています: 件数がデータの大きさを超えています");
  return n;
}

template <typename S>
std::vector<std::string> StreamReadStrArray(S& s) {
  int32_t n = StreamReadCount(s, 4);
  std::vector<std::string> out;
  out.reserve(size_t(n));
  for (int32_t i = 0; i < n; ++i) out.push_back(StreamReadStr(s));
  return out;
}

template <typename S>
void StreamWriteStrArray(S& s, const std::vector<std::string>& v) {
  StreamWriteInt(s, int32_t(v.size()));
  for (const std::string& x : v) StreamWriteStr(s, x);
}

// Folder-disc list: which game folders lie on which disc.
struct TFolderDisc {
  std::string folder;
  int32_t disc = 0;
  bool operator==(const TFolderDisc&) const = default;
};

template <typename S>
std::vector<TFolderDisc> StreamReadFolderDiscs(S& s) {
  int32_t n = StreamReadCount(s, 8);
  std::vector<TFolderDisc> out(static_cast<size_t>(n));
  for (TFolderDisc& e : out) {
    e.folder = StreamReadStr(s);
    e.disc = StreamReadInt(s);
  }
  return out;
}

template <typename S>
void StreamWriteFolderDiscs(S& s, const std::vector<TFolderDisc>& v) {
  StreamWriteInt(s, int32_t(v.size()));
  for (const TFolderDisc& e : v) {
    StreamWriteStr(s, e.folder);
    StreamWriteInt(s, e.disc);
  }
}

// The 10-byte extended real is the x87 80-bit format, which long double is on x86-64.
static_assert(sizeof(long double) >= 10, "long double must hold the 80-bit extended format");

template <typename S>
long double StreamReadExtended(S& s) {
  uint8_t b[sizeof(long double)] = {};
  s.Read(b, 10);
  long double v;
  std::memcpy(&v, b, sizeof v);
  return v;
}

template <typename S>
void StreamWriteExtended(S& s, long double v) {
  uint8_t b[sizeof(long double)] = {};
  std::memcpy(b, &v, sizeof v);
  s.Write(b, 10);
}

}  // namespace mira
