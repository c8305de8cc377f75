// Runs the built miraplayer as a child process, and builds small games for it with the game
// builder.
#pragma once
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace mira::test {

struct PlayerResult {
  int exit_code = -1;  // -1: did not exit normally
  std::string err;     // what it wrote on stderr
  std::string out;     // and on stdout
};

// Runs the player with these arguments (and "NAME=VALUE" settings added to its environment) to
// the end; stdout and stderr are kept in `work`.
PlayerResult RunPlayer(const TempDir& work, const std::vector<std::string>& args,
                       const std::vector<std::string>& env = {});
// Any program (argv[0] is its path), run the same way.
PlayerResult RunProgram(const TempDir& work, const std::vector<std::string>& argv,
                        const std::vector<std::string>& env = {});
// Starts the player and returns at once (its pid); StopPlayer ends it.
pid_t StartPlayer(const TempDir& work, const std::vector<std::string>& args);
void StopPlayer(pid_t pid);
// Any program, started the same way (argv[0] is its path).
pid_t StartProgram(const TempDir& work, const std::vector<std::string>& argv,
                   const std::vector<std::string>& env = {});

// A private X server for one test (Xvfb, 800 x 600 x 24), on a display number of its own; Name()
// is empty when none could be started.
constexpr const char* kXvfb = "/usr/bin/Xvfb";
class VirtualDisplay {
 public:
  explicit VirtualDisplay(const TempDir& work);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  const std::string& Name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// The values (as JSON text, without the brackets) of a variable of that kind ("int", "str" …) in
// a --dump-vars file; "missing" when the dump has no such variable.
std::string DumpedValues(const std::string& dump, const std::string& name, const std::string& kind);

// A game written in the builder's text form: file name (relative, e.g. "start.mst") to text.
using GameSources = std::map<std::string, std::string>;
// Builds the sources into loose files under work/"loose-<out>" and packs them into
// work/<out>/game.dat with install.dat beside it, as a game is installed; returns work/<out>.
// Raises on a build error.
std::string BuildTestGame(const TempDir& work, const GameSources& sources, const std::string& out = "game");
// What a --dump-vars file says of variable name: the text between the brackets of its last
// line's "values" ("?" when no line names it).
std::string DumpedValues(const std::string& vars, const std::string& name);
// Packs the loose files again after a test changed them.
void RepackTestGame(const TempDir& work, const std::string& out = "game");

}  // namespace mira::test
