// The program's entry: the command line, the game folder and its instance lock, game.ini, the
// run itself and what a run leaves behind (screenshot, variable dump, trace).
#pragma once

namespace mira {

// Exit codes: 0 a normal end (and the silent end of a second player for the same folder), 1 a
// headless run whose game ended on an error or whose results could not be written, 2 a bad
// command line or input script.
int RunPlayer(int argc, char** argv);

}  // namespace mira
