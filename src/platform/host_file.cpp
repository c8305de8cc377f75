/*
 * Wraps a POSIX file descriptor as a movable, non-copyable handle. Open and Create turn a game
 * path into a host path and pass it to OpenHost, which holds the descriptor and remembers the
 * path. The transfer calls loop until the count is done, retrying after signal interruptions, and
 * the destructor closes the descriptor.
 */
#include "platform/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/host_files.h"

namespace mira::platform {

HostFile::~HostFile() { Close(); }

// The moved-from object is left with -1, so its destructor closes nothing.
HostFile::HostFile(HostFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), host_path_(std::move(other.host_path_)) {}

HostFile& HostFile::operator=(HostFile&& other) noexcept {
  if (this != &other) {
    // The current descriptor is closed before taking the other's, so it is not leaked.
    Close();
    fd_ = std::exchange(other.fd_, -1);
    host_path_ = std::move(other.host_path_);
  }
  return *this;
}

bool HostFile::Open(std::string_view path, OpenAccess access) {
  std::string host = ResolveExisting(path);
  // A path that cannot be resolved also closes any file already open, so a failed Open never
  // leaves the old file in place.
  if (host.empty()) {
    Close();
    return false;
  }
  return OpenHost(host, access, false);
}

bool HostFile::Create(std::string_view path) {
  std::string host = ResolveForCreate(path);
  if (host.empty()) {
    Close();
    return false;
  }
  return OpenHost(host, OpenAccess::ReadWrite, true);
}

bool HostFile::OpenHost(const std::string& host_path, OpenAccess access, bool create) {
  Close();
  int flags = O_CLOEXEC;
  switch (access) {
    case OpenAccess::Read: flags |= O_RDONLY; break;
    case OpenAccess::Write: flags |= O_WRONLY; break;
    case OpenAccess::ReadWrite: flags |= O_RDWR; break;
  }
  // O_TRUNC empties an existing file, and mode 0644 applies only when O_CREAT makes a new one.
  if (create) flags |= O_CREAT | O_TRUNC;
  do {
    fd_ = ::open(host_path.c_str(), flags, 0644);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ >= 0) {
    struct stat st;
    // A directory can be opened read-only, so it is rejected here and the object ends up closed.
    if (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) Close();
  }
  // The path is cleared on failure, so HostPath never names a file that is not open.
  host_path_ = fd_ >= 0 ? host_path : std::string();
  return fd_ >= 0;
}

int64_t HostFile::Read(void* buffer, int64_t count) {
  if (fd_ < 0 || count <= 0) return 0;
  int64_t done = 0;
  // A short read is continued; end of file or an error other than EINTR stops the loop, and the
  // byte count moved so far is returned.
  while (done < count) {
    ssize_t n = ::read(fd_, static_cast<char*>(buffer) + done, size_t(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t HostFile::Write(const void* buffer, int64_t count) {
  if (fd_ < 0 || count <= 0) return 0;
  int64_t done = 0;
  while (done < count) {
    ssize_t n = ::write(fd_, static_cast<const char*>(buffer) + done, size_t(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t HostFile::ReadAt(int64_t offset, void* buffer, int64_t count) {
  if (fd_ < 0 || count <= 0 || offset < 0) return 0;
  int64_t done = 0;
  while (done < count) {
    // The offset advances by done, so a short pread continues where it stopped without moving the
    // file position.
    ssize_t n = ::pread(fd_, static_cast<char*>(buffer) + done, size_t(count - done), off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t HostFile::WriteAt(int64_t offset, const void* buffer, int64_t count) {
  if (fd_ < 0 || count <= 0 || offset < 0) return 0;
  int64_t done = 0;
  while (done < count) {
    ssize_t n = ::pwrite(fd_, static_cast<const char*>(buffer) + done, size_t(count - done), off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t HostFile::Seek(int64_t offset, int whence) {
  if (fd_ < 0) return -1;
  off_t r = ::lseek(fd_, off_t(offset), whence);
  return r < 0 ? -1 : int64_t(r);
}

int64_t HostFile::Size() const {
  struct stat st;
  // A closed file or a failed fstat reports 0, the same as an empty file.
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
  return int64_t(st.st_size);
}

bool HostFile::Truncate(int64_t size) { return fd_ >= 0 && ::ftruncate(fd_, off_t(size)) == 0; }

bool HostFile::Flush() { return fd_ >= 0 && ::fsync(fd_) == 0; }

void HostFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace mira::platform
