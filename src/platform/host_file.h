// An open host file, the handle that the player's file streams sit on. Paths are game paths,
// resolved through host_files.h. An object that failed to open stays usable: it moves no bytes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace mira::platform {

enum class OpenAccess { Read, Write, ReadWrite };

class HostFile {
 public:
  HostFile() = default;
  ~HostFile();
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;
  HostFile(HostFile&& other) noexcept;
  HostFile& operator=(HostFile&& other) noexcept;

  // Opens an existing file.
  bool Open(std::string_view path, OpenAccess access);
  // Creates the file (replacing an old one) for reading and writing.
  bool Create(std::string_view path);
  // Opens a host path as it stands (no game-path matching); create replaces an old file.
  bool OpenHost(const std::string& host_path, OpenAccess access, bool create);

  bool IsOpen() const { return fd_ >= 0; }
  const std::string& HostPath() const { return host_path_; }
  int64_t Read(void* buffer, int64_t count);
  int64_t Write(const void* buffer, int64_t count);
  // Positioned transfers that leave the file position alone.
  int64_t ReadAt(int64_t offset, void* buffer, int64_t count);
  int64_t WriteAt(int64_t offset, const void* buffer, int64_t count);
  int64_t Seek(int64_t offset, int whence);  // SEEK_SET/SEEK_CUR/SEEK_END; -1 on failure
  int64_t Size() const;
  bool Truncate(int64_t size);
  bool Flush();  // to the disk
  void Close();

 private:
  int fd_ = -1;
  std::string host_path_;
};

}  // namespace mira::platform
