/*
 * Implements the base stream's size and whole-buffer helpers, a growable in-memory stream and a
 * file stream over a host file. TMemoryStream keeps a byte vector and a position that may lie past
 * its end. THandleStream maps seeks onto the host file, and TFileStream chooses how to open the
 * file from the mode.
 */
#include "data/stream.h"

#include <unistd.h>

#include <cstring>

#include "common/cp932.h"
#include "common/error.h"

namespace mira {

int64_t TStream::GetSize() {
  // Measures by seeking to the end and back, so the position is unchanged.
  int64_t here = Seek(0, TSeekOrigin::Current);
  int64_t end = Seek(0, TSeekOrigin::End);
  Seek(here, TSeekOrigin::Beginning);
  return end;
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
  // A count of zero or less does nothing; a short read raises EDataError, while a short write
  // raises EMiraError.
  if (count > 0 && Read(buffer, count) != count) throw EDataError("ストリームの読み込みエラー");
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count > 0 && Write(buffer, count) != count) throw EMiraError("ストリームの書き込みエラー");
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  int64_t left = int64_t(data_.size()) - position_;
  // Reading at or past the end returns 0 bytes.
  if (count <= 0 || left <= 0) return 0;
  int64_t n = count < left ? count : left;
  std::memcpy(buffer, data_.data() + position_, size_t(n));
  position_ += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  int64_t end = position_ + count;
  // Writing past the end grows the vector, and resize zero-fills any gap left by seeking beyond
  // the end.
  if (end > int64_t(data_.size())) data_.resize(size_t(end));
  std::memcpy(data_.data() + position_, buffer, size_t(count));
  position_ = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = origin == TSeekOrigin::Beginning ? 0 : origin == TSeekOrigin::Current ? position_ : GetSize();
  int64_t p = base + offset;
  position_ = p < 0 ? 0 : p;  // a memory stream may stand past its end; writes then fill the gap
  return position_;
}

void TMemoryStream::SetSize(int64_t size) {
  data_.resize(size_t(size < 0 ? 0 : size));
  // Shrinking pulls the position back to the new end.
  if (position_ > int64_t(data_.size())) position_ = int64_t(data_.size());
}

void TMemoryStream::Clear() {
  data_.clear();
  position_ = 0;
}

void TMemoryStream::LoadFromFile(std::string_view name) {
  platform::HostFile f;
  if (!f.Open(name, platform::OpenAccess::Read)) throw EMiraError(Format("%.*s:ファイルがありません", int(name.size()), name.data()));
  int64_t size = f.Size();
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (f.Read(bytes.data(), size) != size) throw EDataError(Format("%.*s:読み込みエラー", int(name.size()), name.data()));
  // The old content is replaced only after the whole file was read, so a failure leaves it as it
  // was.
  data_ = std::move(bytes);
  position_ = 0;
}

void TMemoryStream::SaveToFile(std::string_view name) const {
  platform::HostFile f;
  if (!f.Create(name) || f.Write(data_.data(), int64_t(data_.size())) != int64_t(data_.size()))
    throw EMiraError(Format("%.*s:ファイルが作れません", int(name.size()), name.data()));
}

int64_t THandleStream::Seek(int64_t offset, TSeekOrigin origin) {
  int whence = origin == TSeekOrigin::Beginning ? SEEK_SET : origin == TSeekOrigin::Current ? SEEK_CUR : SEEK_END;
  int64_t r = file_.Seek(offset, whence);
  // A failed host seek is reported as position 0.
  return r < 0 ? 0 : r;
}

TFileStream::TFileStream(std::string_view name, uint16_t mode) : THandleStream(platform::HostFile()) {
  bool ok;
  // The whole mode must equal fmCreate for the file to be created.
  if (mode == fmCreate) {
    ok = file_.Create(name);
  } else {
    // Only the low four mode bits choose the access; any other value opens read-only.
    auto access = (mode & 0xF) == fmOpenWrite       ? platform::OpenAccess::Write
                  : (mode & 0xF) == fmOpenReadWrite ? platform::OpenAccess::ReadWrite
                                                    : platform::OpenAccess::Read;
    ok = file_.Open(name, access);
  }
  if (!ok) throw EMiraError(Format("%.*s:ファイルが開けません", int(name.size()), name.data()));
}

}  // namespace mira
