/*
 * Helpers for host paths given on the command line, and whole-file reads and writes that open
 * through HostFile::OpenHost, so no game-path matching applies to them.
 */
#include "platform/host_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/host_file.h"

namespace mira::platform {

std::string AbsoluteHostPath(const std::string& path) {
  if (path.empty()) return {};
  char buf[PATH_MAX];
  // realpath succeeds only for an existing path; otherwise an absolute path is kept as it is and a
  // relative one is joined to the working folder without resolving any links.
  if (::realpath(path.c_str(), buf)) return buf;
  if (path[0] == '/') return path;
  if (!::getcwd(buf, sizeof buf)) return path;
  std::string cwd = buf;
  return cwd + (cwd.back() == '/' ? "" : "/") + path;
}

bool IsHostDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteWholeHostFile(const std::string& host_path, std::string_view bytes) {
  HostFile f;
  if (!f.OpenHost(host_path, OpenAccess::Write, true)) return false;
  // A short write reports failure, but the file stays created and partly written.
  return f.Write(bytes.data(), int64_t(bytes.size())) == int64_t(bytes.size());
}

bool ReadWholeHostFile(const std::string& host_path, std::string& bytes, int64_t max_size) {
  HostFile f;
  if (!f.OpenHost(host_path, OpenAccess::Read, false)) return false;
  int64_t size = f.Size();
  // The limit is checked before resizing, so an oversized file costs no allocation; the read must
  // then fill exactly size bytes.
  if (size < 0 || size > max_size) return false;
  bytes.resize(size_t(size));
  return f.Read(bytes.data(), size) == size;
}

std::string HostFolderWithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::string HostParentFolder(const std::string& path) {
  size_t slash = path.rfind('/');
  // The slash is kept: "/a/b.txt" gives "/a/", and a bare "b.txt" gives "./".
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

}  // namespace mira::platform
