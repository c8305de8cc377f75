#include "player_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <thread>

#include "game_builder.h"
#include "miravf_commands.h"

namespace mira::test {

namespace {

// Each child writes its own output files, so that players running side by side keep theirs.
pid_t Spawn(const TempDir& work, std::vector<std::string> all, const std::vector<std::string>& env,
            std::string& err) {
  static int serial = 0;
  std::string tag = std::to_string(++serial);
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string out = work / ("player" + tag + ".out");
  err = "player" + tag + ".err";
  std::string err_path = work / err;
  pid_t pid = ::fork();
  if (pid == 0) {
    int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0) ::_exit(127);
    ::dup2(o, 1);
    ::dup2(e, 2);
    for (const std::string& setting : env) ::putenv(const_cast<char*>(setting.c_str()));
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

std::vector<std::string> PlayerArgs(const std::vector<std::string>& args) {
  std::vector<std::string> all{MIRAPLAYER_PATH};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

}  // namespace

PlayerResult RunPlayer(const TempDir& work, const std::vector<std::string>& args, const std::vector<std::string>& env) {
  return RunProgram(work, PlayerArgs(args), env);
}

PlayerResult RunProgram(const TempDir& work, const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  PlayerResult r;
  std::string err;
  pid_t pid = Spawn(work, argv, env, err);
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
  r.err = work.Read(err);
  r.out = work.Read(err.substr(0, err.size() - 3) + "out");
  return r;
}

pid_t StartPlayer(const TempDir& work, const std::vector<std::string>& args) {
  std::string err;
  return Spawn(work, PlayerArgs(args), {}, err);
}

pid_t StartProgram(const TempDir& work, const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  std::string err;
  return Spawn(work, argv, env, err);
}

namespace {

// The players' lock files go into a folder of the test program's own (the lock piece puts them in
// $XDG_RUNTIME_DIR), so that runs leave nothing behind.
class LockFolderEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ::setenv("XDG_RUNTIME_DIR", folder_.Path().c_str(), 1); }

 private:
  TempDir folder_;
};

const auto* const kLockFolder = ::testing::AddGlobalTestEnvironment(new LockFolderEnvironment);

}  // namespace

void StopPlayer(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

std::string DumpedValues(const std::string& vars, const std::string& name) {
  const std::string key = "{\"name\": \"" + name + "\"";
  const size_t at = vars.rfind(key);
  if (at == std::string::npos) return "?";
  const size_t v = vars.find("\"values\": [", at);
  const size_t end = vars.find(']', v);
  return vars.substr(v + 11, end - v - 11);
}

std::string DumpedValues(const std::string& dump, const std::string& name, const std::string& kind) {
  const std::string key = "{\"name\": \"" + name + "\", \"kind\": \"" + kind + "\", \"dims\": [], \"values\": [";
  size_t at = dump.find(key);
  if (at == std::string::npos) return "missing";
  at += key.size();
  return dump.substr(at, dump.find(']', at) - at);
}

std::string BuildTestGame(const TempDir& work, const GameSources& sources, const std::string& out) {
  std::string src = "src-" + out;
  for (const auto& [name, text] : sources) work.Write(src + "/" + name, text);
  build::TGameBuild b;
  b.source_dir = work / src;
  b.out_dir = work / ("loose-" + out);
  b.archive = work / (out + "/game.dat");
  std::ostringstream log;
  build::BuildGame(b, log);
  return work / out;
}

void RepackTestGame(const TempDir& work, const std::string& out) {
  vf::PackFolder(work / ("loose-" + out), work / (out + "/game.dat"), 102);
}

// A private X server for one test, on a display number of its own. On a fresh machine two
// servers starting at once race to make the socket folder, and the first start can be slow: the
// folder is made here, each server gets time, and a server that gave up is replaced by one on the
// next number.
VirtualDisplay::VirtualDisplay(const TempDir& work) {
  std::error_code ec;
  std::filesystem::create_directory("/tmp/.X11-unix", ec);
  std::filesystem::permissions("/tmp/.X11-unix", std::filesystem::perms::all | std::filesystem::perms::sticky_bit,
                               ec);
  for (int n = 100 + ::getpid() % 300, tries = 0; tries < 20; ++n, ++tries) {
    std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    if (std::filesystem::exists(socket) || std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
      continue;
    pid_ = StartProgram(work, {kXvfb, ":" + std::to_string(n), "-screen", "0", "800x600x24", "-nolisten", "tcp"});
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 750 && !std::filesystem::exists(socket) && !ended; ++i) {
      ended = ::waitpid(pid_, &status, WNOHANG) == pid_;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!ended && std::filesystem::exists(socket)) {
      name_ = ":" + std::to_string(n);
      return;
    }
    if (!ended) StopPlayer(pid_);  // never ready: try the next number
    pid_ = -1;
  }
}

VirtualDisplay::~VirtualDisplay() { StopPlayer(pid_); }

}  // namespace mira::test
