/*
 * Maps game paths to host paths. SplitPath breaks a CP932 path into components, ResolveFolders
 * walks them from '/' or the working folder, and MatchComponent finds each one in the host
 * directory by exact name, then ignoring ASCII case, then through its UTF-8 form. Directory
 * listings are cached in g_listings per directory and reused while the directory's mtime is
 * unchanged; g_cache_lock guards that cache, and both resolvers take it. The other functions are
 * file queries, DOS time packing and the temporary and program folders, built on that resolution.
 */
#include "platform/host_files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>

#include "common/cp932.h"
#include "platform/host_paths.h"

namespace mira::platform {
namespace {

// A cached listing: the entry names, sorted, with the directory's mtime in nanoseconds; -1 marks
// an entry not yet read.
struct Listing {
  int64_t mtime_ns = -1;
  std::vector<std::string> names;
};

// Guards g_listings; DirNames is only reached with it held.
std::mutex g_cache_lock;
std::map<std::string, Listing> g_listings;

int64_t MtimeNs(const struct stat& st) { return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec; }

// Reads (or reuses) the names in a host directory.
const std::vector<std::string>* DirNames(const std::string& dir) {
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  // operator[] creates an empty entry for a new directory, which then fails the mtime check below
  // and is read.
  Listing& l = g_listings[dir];
  // An unchanged mtime is taken to mean no entry was added, removed or renamed, so the old listing
  // is reused.
  if (l.mtime_ns == MtimeNs(st)) return &l.names;
  l.names.clear();
  if (DIR* d = ::opendir(dir.c_str())) {
    while (struct dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") l.names.push_back(std::move(n));
    }
    ::closedir(d);
  }
  // Sorted by bytes, so when several names differ only in ASCII case, MatchComponent picks the
  // first of them in byte order.
  std::sort(l.names.begin(), l.names.end());
  l.mtime_ns = MtimeNs(st);
  return &l.names;
}

bool AsciiSameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    // Only A-Z fold to a-z, by adding 32; every other byte must match exactly.
    if (x >= 'A' && x <= 'Z') x = char(x + 32);
    if (y >= 'A' && y <= 'Z') y = char(y + 32);
    if (x != y) return false;
  }
  return true;
}

// Splits a game path into components; '/' always separates, '\' only outside double-byte characters.
std::vector<std::string> SplitPath(std::string_view path) {
  std::vector<std::string> parts;
  std::string cur;
  for (size_t i = 0; i < path.size();) {
    char c = path[i];
    if (c == '/' || c == '\\') {
      if (!cur.empty()) parts.push_back(std::move(cur));
      cur.clear();
      ++i;
      continue;
    }
    // A lead byte takes its following byte along, so a trail byte equal to '\' stays inside the
    // component; a '/' after a lead byte still separates, and a lead byte at the end stands alone.
    size_t len = (IsLeadByte(c) && i + 1 < path.size() && path[i + 1] != '/') ? 2 : 1;
    cur.append(path.substr(i, len));
    i += len;
  }
  if (!cur.empty()) parts.push_back(std::move(cur));
  return parts;
}

bool Exists(const std::string& host) {
  struct stat st;
  return ::lstat(host.c_str(), &st) == 0;
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// The host name in dir that stands for component c, or "" when none does.
std::string MatchComponent(const std::string& dir, const std::string& c) {
  // '.' and '..' pass unchanged, and a name that exists exactly needs no listing; lstat means a
  // dangling link also counts as existing.
  if (c == "." || c == ".." || Exists(Join(dir, c))) return c;
  // An empty dir is the working folder, listed as '.'.
  const std::vector<std::string>* names = DirNames(dir.empty() ? "." : dir);
  if (!names) return "";
  for (const std::string& n : *names)
    if (AsciiSameText(n, c)) return n;
  std::string utf8;
  // The UTF-8 form is tried only when the component is valid CP932 and converts to something
  // different; plain ASCII converts to itself and has already failed the tests above.
  if (!TryCp932ToUtf8(c, utf8) || utf8 == c) return "";
  if (Exists(Join(dir, utf8))) return utf8;
  for (const std::string& n : *names)
    if (AsciiSameText(n, utf8)) return n;
  return "";
}

// Resolves every component but (optionally) the last; returns false when one is missing.
bool ResolveFolders(std::string_view path, size_t keep_last, std::string& host, std::vector<std::string>& parts) {
  parts = SplitPath(path);
  // A leading separator anchors the walk at '/'; otherwise it starts from the working folder with
  // an empty host.
  host = (!path.empty() && (path[0] == '/' || path[0] == '\\')) ? "/" : "";
  if (parts.size() < keep_last) return false;
  // With keep_last 1 the final component is left to the caller: for "a\b\c.txt" only a and b are
  // matched here.
  for (size_t i = 0; i + keep_last < parts.size(); ++i) {
    std::string m = MatchComponent(host, parts[i]);
    if (m.empty()) return false;
    host = Join(host, m);
  }
  return true;
}

}  // namespace

std::string ResolveExisting(std::string_view path) {
  if (path.empty()) return "";
  std::lock_guard<std::mutex> guard(g_cache_lock);
  std::string host;
  std::vector<std::string> parts;
  if (!ResolveFolders(path, 0, host, parts)) return "";
  if (host.empty()) host = ".";
  // The final component still has to be confirmed, since '.' and '..' were passed through without
  // any check.
  return Exists(host) ? host : "";
}

std::string ResolveForCreate(std::string_view path) {
  std::lock_guard<std::mutex> guard(g_cache_lock);
  std::string host;
  std::vector<std::string> parts;
  if (!ResolveFolders(path, 1, host, parts)) return "";
  // parts is not empty here, because ResolveFolders fails when there are fewer parts than
  // keep_last.
  const std::string& last = parts.back();
  std::string m = MatchComponent(host, last);
  if (m.empty()) {
    std::string utf8;
    // There is no existing entry, so the new name is the UTF-8 form when the component converts,
    // else its raw bytes.
    m = TryCp932ToUtf8(last, utf8) ? utf8 : last;
  }
  return Join(host, m);
}

bool FileExists(std::string_view path) {
  std::string host = ResolveExisting(path);
  struct stat st;
  return !host.empty() && ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(std::string_view path) {
  std::string host = ResolveExisting(path);
  struct stat st;
  return !host.empty() && ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeleteHostFile(std::string_view path) {
  std::string host = ResolveExisting(path);
  return !host.empty() && ::unlink(host.c_str()) == 0;
}

int32_t DosDateTime(int64_t unix_seconds) {
  time_t t = time_t(unix_seconds);
  struct tm tmv;
  if (!::localtime_r(&t, &tmv) || tmv.tm_year < 80) return (1 << 5) | 1;  // 1980-01-01
  uint32_t date = uint32_t((tmv.tm_year - 80) << 9 | (tmv.tm_mon + 1) << 5 | tmv.tm_mday);
  // The time packs into the low 16 bits as hour, minute and seconds halved: 13:45:59 gives 13<<11
  // | 45<<5 | 29 = 26624 + 1440 + 29 = 28093, so odd seconds are lost.
  uint32_t time = uint32_t(tmv.tm_hour << 11 | tmv.tm_min << 5 | tmv.tm_sec / 2);
  return int32_t(date << 16 | time);
}

int32_t FileDosDate(std::string_view path) {
  std::string host = ResolveExisting(path);
  struct stat st;
  // A missing file gives 0, not a packed date.
  if (host.empty() || ::stat(host.c_str(), &st) != 0) return 0;
  return DosDateTime(st.st_mtim.tv_sec);
}

std::vector<std::string> ListFiles(std::string_view folder) {
  std::vector<std::string> out;
  std::string host = ResolveExisting(folder);
  if (host.empty()) return out;
  if (DIR* d = ::opendir(host.c_str())) {
    while (struct dirent* e = ::readdir(d)) {
      struct stat st;
      std::string full = Join(host, e->d_name);
      // stat follows links, so a link to a regular file is listed; directories, and entries stat
      // cannot reach, are left out.
      if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) out.push_back(e->d_name);
    }
    ::closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool DeleteHostPath(const std::string& host_path) {
  struct stat st;
  if (::lstat(host_path.c_str(), &st) != 0) return false;
  // rmdir fails on a folder that is not empty, and lstat means a link is removed itself rather
  // than its target.
  return (S_ISDIR(st.st_mode) ? ::rmdir(host_path.c_str()) : ::unlink(host_path.c_str())) == 0;
}

std::string MakePrivateTempFolder(const std::string& prefix) {
  std::string pattern = TempFolder() + prefix + "-XXXXXX";
  // mkdtemp replaces the X's inside pattern's own buffer, so on success pattern holds the name of
  // the created folder.
  return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

std::string TempFolder() {
  const char* t = std::getenv("TMPDIR");
  std::string dir = (t && *t) ? t : "/tmp";
  // The empty case became "/tmp" above, so back() always has a character to read.
  if (dir.back() != '/') dir += '/';
  return dir;
}

std::string ProgramFile() {
  char buf[PATH_MAX];
  // readlink does not add a terminator, so the length it returns bounds the copy; one byte of the
  // buffer is kept spare.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

// A failed lookup gives "", which HostParentFolder turns into "./".
std::string ProgramFolder() { return HostParentFolder(ProgramFile()); }

void FlushListingCache() {
  std::lock_guard<std::mutex> guard(g_cache_lock);
  // After this, the next resolution of each directory rereads its listing.
  g_listings.clear();
}

}  // namespace mira::platform
