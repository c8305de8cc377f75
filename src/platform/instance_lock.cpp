#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>

namespace mira::platform {

namespace {

std::string LockFolder() {
  const char* run = std::getenv("XDG_RUNTIME_DIR");
  std::string folder = run && *run ? run : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

// Lock names hold '/', ':' and CP932 bytes; the file name keeps letters and digits and escapes
// everything else, so that two names never share a file.
std::string EscapedName(const std::string& name) {
  std::string out;
  for (unsigned char c : name) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_') {
      out += char(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace

std::string InstanceLock::LockFilePath(const std::string& lock_name) {
  std::string file = EscapedName(lock_name);
  constexpr size_t kMaxName = 200;  // file names end at 255 bytes
  if (file.size() > kMaxName) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a over the whole name
    for (unsigned char c : lock_name) h = (h ^ c) * 1099511628211ull;
    char hex[20];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    file = std::string(hex) + file.substr(file.size() - (kMaxName - 17));
  }
  return LockFolder() + "miraplayer-" + file + ".lock";
}

bool InstanceLock::Acquire(const std::string& lock_name) {
  Release();
  int fd = ::open(LockFilePath(lock_name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void InstanceLock::Release() {
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace mira::platform
