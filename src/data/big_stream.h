// The 64-bit stream family. A big file may be split into segment files of exactly 1 GiB each
// ("game.dat", "game.001", "game.002", ...); a big stream can also hold memory or a resource of a
// program file. TTpBuffBigStream reads a big stream in chunks; TRangeStream is a read-only window
// onto part of a big stream, offered as an ordinary stream.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/stream.h"
#include "platform/host_file.h"

namespace mira {

constexpr int64_t kSegmentSize = int64_t(1) << 30;

class TTpBigStream {
 public:
  virtual ~TTpBigStream() = default;
  virtual int64_t GetSize() { return 0; }
  virtual int64_t GetPosition() { return 0; }
  virtual void SetPosition(int64_t) {}
  virtual int64_t Write(const void*, int64_t) { return 0; }
  virtual int64_t Read(void*, int64_t) { return 0; }
  // A count of 0 copies the whole source from its position 0.
  virtual int64_t CopyFromBig(TTpBigStream& /*source*/, int64_t /*count*/) { return 0; }
  virtual int64_t CopyFrom(TStream& /*source*/, int64_t /*count*/) { return 0; }
  virtual int64_t CopyTo(TStream& /*destination*/, int64_t /*count*/) { return 0; }

  int64_t Remaining() {
    int64_t r = GetSize() - GetPosition();
    return r > 0 ? r : 0;
  }
};

class TTpBigFileStream : public TTpBigStream {
 public:
  TTpBigFileStream(std::string_view file_name, uint16_t mode);
  ~TTpBigFileStream() override;

  // "name.ext" continues in "name.001", "name.002", ...; segment 0 is the name itself.
  static std::string SegmentName(std::string_view file_name, int index);

  int64_t GetSize() override;
  int64_t GetPosition() override { return position_; }
  void SetPosition(int64_t p) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Read(void* buffer, int64_t count) override;
  int64_t CopyFromBig(TTpBigStream& source, int64_t count) override;
  int64_t CopyFrom(TStream& source, int64_t count) override;
  int64_t CopyTo(TStream& destination, int64_t count) override;

  const std::string& FileName() const { return file_name_; }
  int SegmentCount() const { return int(segments_.size()); }
  // False when no segment could be opened (the stream then moves no bytes).
  bool IsOpen() const { return !segments_.empty() && segments_[0].IsOpen(); }

 private:
  bool Writing() const;
  platform::HostFile& SegmentForWrite(int index);

  std::string file_name_;
  uint16_t mode_;
  int64_t position_ = 0;
  std::vector<platform::HostFile> segments_;
  std::vector<int64_t> sizes_;  // of each segment, kept current by writes
  int32_t copy_buffer_size_ = 1 << 20;
};

class TTpBigMemoryStream : public TTpBigStream {
 public:
  int64_t GetSize() override { return memory_.GetSize(); }
  int64_t GetPosition() override { return memory_.GetPosition(); }
  void SetPosition(int64_t p) override { memory_.SetPosition(p); }
  int64_t Write(const void* buffer, int64_t count) override { return memory_.Write(buffer, count); }
  int64_t Read(void* buffer, int64_t count) override { return memory_.Read(buffer, count); }
  int64_t CopyFromBig(TTpBigStream& source, int64_t count) override;
  int64_t CopyFrom(TStream& source, int64_t count) override;
  int64_t CopyTo(TStream& destination, int64_t count) override;

  void SaveToFile(std::string_view name) const { memory_.SaveToFile(name); }
  void LoadFromFile(std::string_view name) { memory_.LoadFromFile(name); }
  TMemoryStream& Memory() { return memory_; }

 private:
  TMemoryStream memory_;
};

// A read-only window onto a host file (a resource's bytes inside a program file).
class TFileWindowStream : public TStream {
 public:
  TFileWindowStream(platform::HostFile file, int64_t offset, int64_t size)
      : file_(std::move(file)), offset_(offset), size_(size) {}
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override { return size_; }

 private:
  platform::HostFile file_;
  int64_t offset_, size_, position_ = 0;
};

// A resource of a program file. Only program files in the Windows format carry resources; the
// stream of a missing resource is empty.
class TTpBigResourceStream : public TTpBigStream {
 public:
  TTpBigResourceStream(std::string_view module_file, std::string_view resource_name, std::string_view resource_type);

  int64_t GetSize() override { return window_.GetSize(); }
  int64_t GetPosition() override { return window_.GetPosition(); }
  void SetPosition(int64_t p) override { window_.SetPosition(p); }
  int64_t Read(void* buffer, int64_t count) override { return window_.Read(buffer, count); }
  int64_t CopyFromBig(TTpBigStream& source, int64_t count) override;
  int64_t CopyTo(TStream& destination, int64_t count) override;

  const std::string& ResourceName() const { return resource_name_; }
  const std::string& ResourceType() const { return resource_type_; }

 private:
  std::string resource_name_, resource_type_;
  TFileWindowStream window_;
};

// Reads a big stream through a 100 KiB buffer, for the many small reads of a directory.
class TTpBuffBigStream {
 public:
  explicit TTpBuffBigStream(TTpBigStream& source) : source_(source) {}
  // Leaves the source right after the last byte handed out.
  ~TTpBuffBigStream();
  TTpBuffBigStream(const TTpBuffBigStream&) = delete;
  TTpBuffBigStream& operator=(const TTpBuffBigStream&) = delete;

  int64_t Read(void* buffer, int64_t count);
  int64_t Write(const void*, int64_t) { return 0; }
  int64_t Remaining() { return int64_t(buffer_.size() - used_) + source_.Remaining(); }

  static constexpr int32_t kChunkSize = 102400;

 private:
  TTpBigStream& source_;
  std::vector<uint8_t> buffer_;
  size_t used_ = 0;
};

// A read-only window [offset, offset + length) onto a big stream that it owns.
class TRangeStream : public TStream {
 public:
  // A length of 0 means the whole big stream, unless exact_length says the window is empty.
  TRangeStream(std::unique_ptr<TTpBigStream> big, int64_t length, int64_t offset, bool exact_length = false);
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override { return length_; }
  int64_t WindowOffset() const { return offset_; }

 private:
  std::unique_ptr<TTpBigStream> big_;
  int64_t offset_, length_;
};

// A window onto a (possibly split) file; a length of 0 means the whole file.
class TFileRangeStream : public TRangeStream {
 public:
  TFileRangeStream(std::string_view file_name, int64_t length, int64_t offset, bool exact_length = false);
};

// A window onto a resource of a program file; a length of 0 means the whole resource.
class TResourceRangeStream : public TRangeStream {
 public:
  TResourceRangeStream(std::string_view module_file, std::string_view resource_name, int64_t length, int64_t offset,
                       std::string_view resource_type);
};

// Copies count bytes from the source's position (0: the whole source from position 0) and
// returns the count copied.
int64_t StreamCopy(TStream& destination, TStream& source, int64_t count);

}  // namespace mira
