#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "script/save_location.h"
#include "support/temp_dir.h"

namespace mira {
namespace {

TEST(SaveLocation, FallsBackToTheUserDataFolder) {
  test::TempDir dir;
  std::filesystem::create_directories(dir / "games/Game");
  std::filesystem::create_directories(dir / "data");
  ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  std::vector<std::string> notes;
  auto note = [&](const std::string& n) { notes.push_back(n); };

  EXPECT_EQ(ResolveSaveFolder(dir / "games/Game", dir / "chosen", note), dir / "chosen/");
  EXPECT_EQ(ResolveSaveFolder(dir / "games/Game", "", note), dir / "games/Game/");
  EXPECT_TRUE(notes.empty());
  // A game folder the player cannot write in (here: one that is not there; a read-only folder
  // cannot be shown to root, who runs the tests on CI machines).
  EXPECT_EQ(ResolveSaveFolder(dir / "cd/Game/", "", note), dir / "data/miraplayer/Game/");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "data/miraplayer/Game"));
  EXPECT_EQ(notes.size(), 1u);
  ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace mira
