/*
 * Parses install.dat to get its version, disc index, title and install-complete flag, reading
 * every other field only to step past it. Each read goes through CheckedReader, which checks the
 * bytes left first and raises EDataError on a short field.
 */
#include "data/install_data.h"

#include "common/error.h"
#include "data/encodings.h"

namespace mira {
namespace {

// Reads through a stream and fails on the first field that is cut short.
class CheckedReader {
 public:
  explicit CheckedReader(TStream& s) : s_(s) {}
  void Need(int64_t n) {
    if (n < 0 || s_.Remaining() < n) throw EDataError("install.dat:データが壊れています");
  }
  int32_t Int() {
    Need(4);
    return StreamReadInt(s_);
  }
  bool Bool() {
    Need(1);
    return StreamReadBool(s_);
  }
  std::string Str() {
    int32_t n = Int();
    if (n > 0) Need(n);
    // The count is read only to check it, then the position steps back so StreamReadStr reads it
    // again; a string longer than the bytes left fails instead of being cut short.
    s_.SetPosition(s_.GetPosition() - 4);
    return StreamReadStr(s_);
  }
  void Skip(int64_t n) {
    Need(n);
    s_.Seek(n, TSeekOrigin::Current);
  }
  void SkipStrings() {
    int32_t count = Int();
    // Each string takes at least its 4-byte count, which bounds the count.
    if (count < 0 || count > s_.Remaining() / 4) throw EDataError("install.dat:データが壊れています");
    for (int32_t i = 0; i < count; ++i) Str();
  }

 private:
  TStream& s_;
};

}  // namespace

void TInstallData::LoadFromStream(TStream& s) {
  CheckedReader r(s);
  int64_t start = s.GetPosition();
  char head[5] = {};
  version = 0;
  if (s.Read(head, 5) == 5 && head[0] == 'i' && head[1] == 's') {
    // "is105" gives version 105, and a non-digit counts as 0. Without the "is" mark the stream is
    // rewound and read as version 0.
    for (int i = 2; i < 5; ++i) version = version * 10 + ((head[i] >= '0' && head[i] <= '9') ? head[i] - '0' : 0);
  } else {
    s.SetPosition(start);
  }
  disc_index = r.Int();
  title = r.Str();
  for (int i = 0; i < 3; ++i) r.Str();
  r.Bool();
  r.Str();
  r.Bool();
  int32_t k = r.Int();
  r.Str();
  r.Int();
  r.Bool();
  r.Bool();
  r.Str();
  r.Str();
  const int64_t number = version > 99 ? 8 : 4;
  // Checking k against the bytes left before multiplying keeps k * 4 * number within the stream;
  // records take 32 bytes from version 100, 16 before.
  if (k < 0 || k > s.Remaining() / (4 * number)) throw EDataError("install.dat:データが壊れています");
  r.Skip(int64_t(k) * 4 * number);
  r.Skip(4 * number);
  r.Bool();
  if (version > 100) r.Bool();
  if (version > 101) r.SkipStrings();
  // Versions up to 102 carry no flag and read as not complete.
  install_complete = version > 102 ? r.Bool() : false;
  if (version > 103) r.Bool();
  if (version > 104) r.Bool();
  if (version > 105) r.SkipStrings();
  if (version > 106) r.Str();
}

}  // namespace mira
