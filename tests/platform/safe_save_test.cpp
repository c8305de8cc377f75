#include <gtest/gtest.h>

#include <filesystem>

#include "platform/safe_save.h"
#include "support/temp_dir.h"

namespace mira {
namespace {

TEST(SafeSave, ReplacesWholeOrLeavesTheOldFile) {
  test::TempDir dir;
  const std::string path = dir / "save.dat";
  std::string error;
  ASSERT_TRUE(platform::ReplaceFileContents(path, "first", error)) << error;
  ASSERT_TRUE(platform::ReplaceFileContents(path, std::string(100000, 'x'), error)) << error;
  EXPECT_EQ(dir.Read("save.dat"), std::string(100000, 'x'));

  // A write that cannot happen (the target is a folder, so the rename fails) reports it and
  // leaves neither a changed target nor a temporary file.
  std::filesystem::create_directory(dir / "taken");
  EXPECT_FALSE(platform::ReplaceFileContents(dir / "taken", "new", error));
  EXPECT_NE(error.find("taken"), std::string::npos);
  // A folder where nothing can be created.
  EXPECT_FALSE(platform::ReplaceFileContents(dir / "missing/save.dat", "new", error));
  size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) entries += e.path().filename() != "";
  EXPECT_EQ(entries, 2u);  // save.dat and taken/
  EXPECT_EQ(dir.Read("save.dat"), std::string(100000, 'x'));
}

}  // namespace
}  // namespace mira
