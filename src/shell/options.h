// The player's command line: the original's arguments (the game folder or "/config", further
// folders that may hold a game.dat) with the Linux options on top.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mira {

struct TShellOptions {
  bool headless = false;
  int64_t frames = -1;        // -1: until the game ends
  int32_t frame_ms = 16;      // the headless clock's fixed step
  std::string screenshot;     // PNG written when the run ends
  std::string input;          // scripted input
  std::string record;         // the session written here as it is played
  std::string replay;         // a recorded session played again
  std::string lint;           // a game checked instead of run
  std::string dump_vars;      // variables as JSON lines when the run ends
  std::string trace;          // the interpreter's trace lines
  std::string audio_out;      // the whole mix rendered into this WAV file by the game clock
  int32_t answer = 0;         // message-box answer (1 OK, 2 Cancel, 6 Yes, 7 No); 0: default button
  std::vector<std::string> cdrom;
  std::string save_dir;       // where save.dat lives ("" : the game folder, or the user's data folder)
  int32_t scale = 1;          // window size in multiples of the game screen
  bool scale_fit = false;     // the largest window the desktop holds, keeping the aspect
  bool fullscreen = false;    // the desktop's mode, the game scaled to fit
  std::vector<std::string> args;  // game folder (or "/config" or a program file), more folders
  bool help = false;
  bool version = false;
};

// Parses argv[1..]; false with a one-line reason in `error` for a bad command line.
bool ParseShellOptions(const std::vector<std::string>& argv, TShellOptions& out, std::string& error);
std::string ShellHelpText();
std::string ShellVersionText();

}  // namespace mira
