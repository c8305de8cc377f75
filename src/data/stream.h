// The ordinary (non-split) stream family: the interface that readers of every format take, an
// in-memory stream and a stream over a host file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_file.h"

namespace mira {

enum class TSeekOrigin { Beginning, Current, End };

// File-open modes: the low four bits are the access, the next four the sharing (ignored here).
constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmOpenWrite = 0x0001;
constexpr uint16_t fmOpenReadWrite = 0x0002;
constexpr uint16_t fmShareDenyWrite = 0x0020;
constexpr uint16_t fmShareDenyNone = 0x0040;
constexpr uint16_t fmCreate = 0xFFFF;

class TStream {
 public:
  virtual ~TStream() = default;
  // Reads up to count bytes; fewer at the end.
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  // Returns the new position.
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual int64_t GetSize();

  int64_t GetPosition() { return Seek(0, TSeekOrigin::Current); }
  void SetPosition(int64_t p) { Seek(p, TSeekOrigin::Beginning); }
  int64_t Remaining() {
    int64_t r = GetSize() - GetPosition();
    return r > 0 ? r : 0;
  }
  // Exact transfers: a short read or write raises EDataError naming what was read.
  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);
};

class TMemoryStream : public TStream {
 public:
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override { return int64_t(data_.size()); }

  void SetSize(int64_t size);
  void Clear();
  uint8_t* Memory() { return data_.data(); }
  const uint8_t* Memory() const { return data_.data(); }
  std::vector<uint8_t>& Bytes() { return data_; }
  const std::vector<uint8_t>& Bytes() const { return data_; }
  std::string_view View() const { return {reinterpret_cast<const char*>(data_.data()), data_.size()}; }

  // Game paths; raise "%s:ファイルがありません" / "%s:ファイルが作れません" on failure.
  void LoadFromFile(std::string_view name);
  void SaveToFile(std::string_view name) const;

 private:
  std::vector<uint8_t> data_;
  int64_t position_ = 0;
};

// A stream over an open host file (possibly not open: it then moves no bytes).
class THandleStream : public TStream {
 public:
  explicit THandleStream(platform::HostFile file) : file_(std::move(file)) {}
  int64_t Read(void* buffer, int64_t count) override { return file_.Read(buffer, count); }
  int64_t Write(const void* buffer, int64_t count) override { return file_.Write(buffer, count); }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override { return file_.Size(); }
  platform::HostFile& File() { return file_; }

 protected:
  platform::HostFile file_;
};

// A file stream opened by game path; failing to open raises EMiraError naming the file.
class TFileStream : public THandleStream {
 public:
  TFileStream(std::string_view name, uint16_t mode);
};

}  // namespace mira
