// The icon of a Windows program file: the best image of its first icon group, and no icon from
// files without one or with a damaged group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/pe_builder.h"
#include "platform/program_icon.h"
#include "support/temp_dir.h"

namespace mira::platform {
namespace {

using test::IconGroup;
using test::IconImage;
using test::PeResource;

TEST(ProgramIcon, TheFirstGroupsBestImage) {
  test::TempDir dir;
  const std::string program = dir / "Game.exe";
  // The #14 entries are groups; the last number of each entry names a #3 image by its id, and the
  // BINTYPE resource is unrelated data.
  dir.Write("Game.exe", test::BuildPeWithResources({
                            {"#3", "#1", IconImage(16, 0xFF0000FF)},
                            {"#3", "#2", IconImage(32, 0xFF00FF00)},
                            {"#3", "#3", IconImage(48, 0xFFFF0000)},
                            {"#14", "MAINICON", IconGroup({{16, 32, 1}, {32, 32, 2}, {48, 32, 3}})},
                            {"#14", "OTHER", IconGroup({{48, 32, 3}})},
                            {"BINTYPE", "DUMMY", "archive bytes"},
                        }));
  CursorImage icon;
  // Only the first group, MAINICON, is read; of its 16, 32 and 48 images the 32 is chosen.
  ASSERT_TRUE(ReadProgramIcon(program, icon));
  EXPECT_EQ(icon.width, 32);  // 32 x 32 is the window icon's own size
  EXPECT_EQ(icon.height, 32);
  EXPECT_EQ(icon.hot_x, 0);
  ASSERT_EQ(icon.bgra.size(), 32u * 32u * 4u);
  // 0xFF00FF00 is stored little-endian as bytes 00 FF 00 FF: blue, green, red, alpha.
  EXPECT_EQ(icon.bgra[0], 0x00);  // blue
  EXPECT_EQ(icon.bgra[1], 0xFF);  // green
  EXPECT_EQ(icon.bgra[3], 0xFF);  // opaque

  // Without a 32 x 32 image, the largest.
  dir.Write("Other.exe", test::BuildPeWithResources({{"#3", "#1", IconImage(16, 0xFF0000FF)},
                                                     {"#3", "#3", IconImage(48, 0xFFFF0000)},
                                                     {"#14", "#1", IconGroup({{16, 32, 1}, {48, 32, 3}})}}));
  // With 16 and 48 on offer, 48 is picked.
  ASSERT_TRUE(ReadProgramIcon(dir / "Other.exe", icon));
  EXPECT_EQ(icon.width, 48);
}

TEST(ProgramIcon, NoIconFromFilesWithoutOneOrWithADamagedGroup) {
  test::TempDir dir;
  const std::string image = IconImage(32, 0xFF00FF00);
  struct Case {
    const char* name;
    std::vector<PeResource> resources;
  };
  // Groups naming image 9, claiming a length of 40, holding no entries, or cut to 5 bytes all give
  // no icon, as does a bitmap-less image.
  const std::vector<Case> cases = {
      {"no icons", {{"BINTYPE", "DUMMY", "archive bytes"}}},
      {"a group naming a missing image", {{"#3", "#1", image}, {"#14", "#1", IconGroup({{32, 32, 9}})}}},
      {"a group longer than its resource", {{"#3", "#1", image}, {"#14", "#1", IconGroup({{32, 32, 1}}, 40)}}},
      {"an empty group", {{"#3", "#1", image}, {"#14", "#1", IconGroup({})}}},
      {"a group cut short", {{"#3", "#1", image}, {"#14", "#1", IconGroup({{32, 32, 1}}).substr(0, 5)}}},
      {"an image that is no bitmap", {{"#3", "#1", "not a bitmap"}, {"#14", "#1", IconGroup({{32, 32, 1}})}}},
  };
  for (const Case& c : cases) {
    dir.Write("Game.exe", test::BuildPeWithResources(c.resources));
    CursorImage icon;
    EXPECT_FALSE(ReadProgramIcon(dir / "Game.exe", icon)) << c.name;
  }
  // Text starting with "MZ" but with no program structure behind it, and a file that does not
  // exist, both fail.
  dir.Write("plain.txt", "MZ but nothing more");
  CursorImage icon;
  EXPECT_FALSE(ReadProgramIcon(dir / "plain.txt", icon));
  EXPECT_FALSE(ReadProgramIcon(dir / "missing.exe", icon));
}

}  // namespace
}  // namespace mira::platform
