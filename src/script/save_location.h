// Where a game's save.dat lives. Games are often installed in folders the player cannot write:
// then the save goes below the user's data folder instead.
#pragma once
#include <functional>
#include <string>

namespace mira {

// `save_dir`: the folder given on the command line ("" when none) — always used when given.
// Otherwise the game folder when it is writable, else <user data>/miraplayer/<game folder name>/
// (created on demand; `note` is told once which folder that is). Host paths, with a trailing '/'.
std::string ResolveSaveFolder(const std::string& game_folder, const std::string& save_dir,
                              const std::function<void(const std::string&)>& note);

// The player's own folder for a game below the user's data folder,
// <user data>/miraplayer/<game folder name>/ (not created here); "" when the user has none.
std::string PlayerDataFolder(const std::string& game_folder);

}  // namespace mira
