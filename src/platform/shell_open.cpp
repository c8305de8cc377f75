#include "platform/shell_open.h"

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace mira::platform {

bool ShellOpen(std::string_view target) {
  std::string arg(target);
  char prog[] = "xdg-open";
  char* argv[] = {prog, arg.data(), nullptr};
  // The opener exits quickly; its finished processes are reaped on the next call, and only
  // those we started, so no other child of the player is touched.
  static std::vector<pid_t> started;
  std::erase_if(started, [](pid_t p) { return waitpid(p, nullptr, WNOHANG) != 0; });
  pid_t pid = 0;
  if (posix_spawnp(&pid, prog, nullptr, nullptr, argv, environ) != 0) return false;
  started.push_back(pid);
  return true;
}

}  // namespace mira::platform
