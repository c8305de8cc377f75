/*
 * Writes files by way of a temporary sibling that is then renamed over the target. Also checks and
 * creates folders, and finds the user's data folder from the environment.
 */
#include "platform/safe_save.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace mira::platform {

bool ReplaceFileContents(const std::string& host_path, std::string_view bytes, std::string& error) {
  std::string temp = host_path + ".tmp-XXXXXX";
  // mkstemp fills in the XXXXXX and creates a new file with a unique name.
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    error = host_path + ": " + std::strerror(errno);
    return false;
  }
  // The temporary file goes again whatever fails; err is taken before anything can change errno.
  auto give_up = [&](int err) {
    ::unlink(temp.c_str());
    error = host_path + ": " + std::strerror(err);
    return false;
  };
  auto fail = [&](int err) {
    ::close(fd);
    return give_up(err);
  };
  for (size_t done = 0; done < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as a full disk, so the loop cannot spin forever.
    if (n <= 0) return fail(n < 0 ? errno : ENOSPC);
    done += size_t(n);
  }
  // mkstemp creates the file readable only by its owner, so the mode is widened before the data is
  // flushed to disk.
  if (::fchmod(fd, 0644) != 0 || ::fsync(fd) != 0) return fail(errno);
  // After close, even one that fails, fd is not used again; only the temporary file is removed.
  if (::close(fd) != 0) return give_up(errno);
  if (std::rename(temp.c_str(), host_path.c_str()) != 0) return give_up(errno);
  return true;
}

bool FolderIsWritable(const std::string& host_folder) {
  struct stat st {};
  return ::stat(host_folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(host_folder.c_str(), W_OK) == 0;
}

bool CreateFolders(const std::string& host_folder) {
  std::error_code ec;
  std::filesystem::create_directories(host_folder, ec);
  return std::filesystem::is_directory(host_folder, ec);
}

std::string UserDataFolder() {
  if (const char* xdg = ::getenv("XDG_DATA_HOME"); xdg && *xdg) return xdg;
  if (const char* home = ::getenv("HOME"); home && *home) return std::string(home) + "/.local/share";
  return {};
}

}  // namespace mira::platform
