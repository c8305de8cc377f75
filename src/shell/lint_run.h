// --lint GAME: the game checked without running it, its findings printed on stdout.
#pragma once
#include <string>

namespace mira {

// Exit status: 0 when nothing was found, 1 when there were problems, 2 when GAME is neither a
// folder nor a program file.
int RunLint(const std::string& game);

}  // namespace mira
