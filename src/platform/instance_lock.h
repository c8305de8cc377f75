// The lock that lets one player at a time serve a game folder: an exclusive, non-blocking flock
// on a file in $XDG_RUNTIME_DIR (else /tmp) named after the lock name. The kernel drops the lock
// when the process ends, however it ends, so a crashed player never blocks the next one.
#pragma once
#include <string>

namespace mira::platform {

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock() { Release(); }
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // True when this process now holds the lock of that name; false when another process holds it
  // or the lock file cannot be made.
  bool Acquire(const std::string& lock_name);
  void Release();
  bool Held() const { return fd_ >= 0; }
  // The host file that stands for a lock name (any bytes; long names are shortened by a hash).
  static std::string LockFilePath(const std::string& lock_name);

 private:
  int fd_ = -1;
};

}  // namespace mira::platform
