#include "platform/desktop_wallpaper.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>

#include <cstdlib>

extern char** environ;

namespace mira::platform {
namespace {

constexpr const char* kSchema = "org.gnome.desktop.background";
// gsettings answers at once; a desktop that hangs must not hang the game.
constexpr int kTimeoutMs = 5000;

bool SessionBusReachable() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  struct stat st {};
  return stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Letters, digits and the characters a path may keep in a file: URI; everything else
// percent-encoded, byte by byte (the path is UTF-8).
std::string FileUri(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      uri += char(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri;
}

// gsettings takes string values in GVariant text form: quoted, with ' and \ escaped.
std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

int WaitWithTimeout(pid_t pid) {
  for (int waited = 0;; waited += 10) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (done < 0) return -1;
    if (waited >= kTimeoutMs) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return -1;
    }
    const timespec ten_ms{0, 10'000'000};
    nanosleep(&ten_ms, nullptr);
  }
}

}  // namespace

int RunDesktopCommand(const std::vector<std::string>& argv) {
  if (argv.empty() || !SessionBusReachable()) return -1;
  std::vector<std::string> args = argv;
  std::vector<char*> raw;
  for (std::string& a : args) raw.push_back(a.data());
  raw.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, raw[0], &actions, nullptr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return -1;
  return WaitWithTimeout(pid);
}

const char* WallpaperOption(int32_t style) {
  switch (style) {
    case 0: return "centered";
    case 1: return "wallpaper";
    default: return "stretched";
  }
}

bool SetDesktopWallpaper(const std::string& picture, int32_t style, const DesktopCommand& run) {
  if (!run || run({"gsettings", "list-keys", kSchema}) != 0) return false;
  if (run({"gsettings", "set", kSchema, "picture-options", WallpaperOption(style)}) != 0) return false;
  const std::string uri = Quoted(FileUri(picture));
  if (run({"gsettings", "set", kSchema, "picture-uri", uri}) != 0) return false;
  // Desktops with a dark style show picture-uri-dark there; older ones have no such key.
  run({"gsettings", "set", kSchema, "picture-uri-dark", uri});
  return true;
}

}  // namespace mira::platform
