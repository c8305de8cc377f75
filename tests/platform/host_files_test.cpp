#include "platform/host_files.h"

#include <gtest/gtest.h>

#include "platform/host_file.h"
#include "support/temp_dir.h"

namespace mira::platform {
namespace {

using test::TempDir;

// "表示" in CP932 (its first trail byte is '\') and in UTF-8.
const std::string kHyojiSjis = "\x95\x5C\x8E\xA6";
const std::string kHyojiUtf8 = "\xE8\xA1\xA8\xE7\xA4\xBA";

TEST(HostFiles, MatchesGamePathsAgainstHostNames) {
  TempDir dir;
  dir.Write("Data/" + kHyojiUtf8 + "/Page.MSB", "utf8 named");
  dir.Write("raw/" + kHyojiSjis + ".txt", "raw named");
  struct Case {
    std::string game_path;
    std::string host_rel;  // "" when it must not resolve
  } cases[] = {
      {"data\\" + kHyojiSjis + "\\page.msb", "Data/" + kHyojiUtf8 + "/Page.MSB"},  // UTF-8 on disk, any case
      {"DATA/" + kHyojiSjis + "/PAGE.msb", "Data/" + kHyojiUtf8 + "/Page.MSB"},
      {"RAW\\" + kHyojiSjis + ".TXT", "raw/" + kHyojiSjis + ".txt"},  // raw CP932 bytes on disk
      {"data\\" + kHyojiSjis + "\\other.msb", ""},
      {"data\\\x95", ""},
  };
  for (const Case& c : cases) {
    std::string got = ResolveExisting(dir.Path() + "\\" + c.game_path);
    EXPECT_EQ(got, c.host_rel.empty() ? "" : dir / c.host_rel) << c.game_path;
  }
  EXPECT_TRUE(FileExists(dir.Path() + "\\DATA\\" + kHyojiSjis + "\\page.msb"));
  EXPECT_FALSE(FileExists(dir.Path() + "\\DATA"));
  EXPECT_TRUE(DirectoryExists(dir.Path() + "\\DATA"));
}

TEST(HostFiles, CreatesInResolvedFoldersAndSeesNewFiles) {
  TempDir dir;
  dir.Write("Save/keep.txt", "x");
  EXPECT_EQ(ResolveForCreate(dir.Path() + "\\save\\" + kHyojiSjis + ".dat"), dir / ("Save/" + kHyojiUtf8 + ".dat"));
  EXPECT_EQ(ResolveForCreate(dir.Path() + "\\SAVE\\KEEP.TXT"), dir / "Save/keep.txt");
  EXPECT_EQ(ResolveForCreate(dir.Path() + "\\missing\\x.dat"), "");
  // A listing read before a file appears does not hide it.
  EXPECT_FALSE(FileExists(dir.Path() + "\\save\\LATE.txt"));
  HostFile f;
  ASSERT_TRUE(f.Create(dir.Path() + "\\save\\late.txt"));
  EXPECT_EQ(f.Write("abc", 3), 3);
  EXPECT_TRUE(FileExists(dir.Path() + "\\save\\LATE.txt"));
  EXPECT_TRUE(DeleteHostFile(dir.Path() + "\\save\\Late.TXT"));
  EXPECT_FALSE(FileExists(dir.Path() + "\\save\\late.txt"));
}

TEST(HostFiles, DosDateTimeAndFailedOpens) {
  int32_t d = DosDateTime(0);  // before 1980: the earliest DOS date
  EXPECT_EQ(d, (1 << 5) | 1);
  HostFile f;
  EXPECT_FALSE(f.Open("/no/such/file", OpenAccess::Read));
  char buf[4];
  EXPECT_EQ(f.Read(buf, 4), 0);
  EXPECT_EQ(f.Write(buf, 4), 0);
  TempDir dir;
  EXPECT_FALSE(f.Open(dir.Path(), OpenAccess::Read));  // a folder is no file
}

}  // namespace
}  // namespace mira::platform
