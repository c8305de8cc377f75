#include "script/save_location.h"

#include "platform/host_paths.h"
#include "platform/safe_save.h"

namespace mira {

namespace {

// The last component of a folder path ("game" for "/opt/games/game/").
std::string FolderName(std::string folder) {
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  size_t slash = folder.rfind('/');
  std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
  return name.empty() ? "game" : name;
}

}  // namespace

std::string ResolveSaveFolder(const std::string& game_folder, const std::string& save_dir,
                              const std::function<void(const std::string&)>& note) {
  if (!save_dir.empty()) {
    platform::CreateFolders(save_dir);  // a folder named on the command line is made when missing
    return platform::HostFolderWithSlash(save_dir);
  }
  if (platform::FolderIsWritable(game_folder)) return platform::HostFolderWithSlash(game_folder);
  const std::string folder = PlayerDataFolder(game_folder);
  if (folder.empty()) return platform::HostFolderWithSlash(game_folder);  // nowhere better: saving will report its failure
  platform::CreateFolders(folder);
  if (note) note("the game folder is not writable; saves go to " + folder);
  return folder;
}

std::string PlayerDataFolder(const std::string& game_folder) {
  const std::string base = platform::UserDataFolder();
  if (base.empty()) return {};
  return platform::HostFolderWithSlash(base) + "miraplayer/" + FolderName(game_folder) + "/";
}

}  // namespace mira
