// miraplayer: runs a game in a window, or headless for automated runs.
#include "shell/player.h"

int main(int argc, char** argv) { return mira::RunPlayer(argc, argv); }
