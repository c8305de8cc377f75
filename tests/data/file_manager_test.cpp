/*
 * Tests how TVrFileManager answers a name from loose files in its game folder and from a list of
 * archives: which source wins, how whole files, range streams and on-disk work copies are served,
 * and how a size-limited cache evicts. The fixture makes a game folder with loose files and a
 * version-102 archive, plus a version-101 archive outside it, and registers them in that order so
 * precedence can be checked. Other tests cover splitting CP932 paths into parent folders, archives
 * kept in a program's resources, reading install.dat, and disc changes driven by install data and
 * per-folder disc numbers, including message boxes that cannot be shown.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "common/cp932.h"
#include "common/error.h"
#include "data/archive_builder.h"
#include "data/file_manager.h"
#include "data/install_data.h"
#include "data/install_dat_builder.h"
#include "data/pe_builder.h"
#include "platform/message_box.h"
#include "support/temp_dir.h"

namespace mira {
namespace {

using test::BuildArchive;
using test::TempDir;

// Load also checks that LoadFile leaves the stream rewound to position 0, so callers can read it
// from the start without seeking.
std::string Load(TVrFileManager& m, const std::string& name) {
  TMemoryStream s;
  m.LoadFile(s, name);
  EXPECT_EQ(s.GetPosition(), 0);
  return std::string(s.View());
}

// The buffer is sized from GetSize and then trimmed to what Read returns, so a stream that
// delivers fewer bytes than it claims gives only those bytes.
std::string ReadAll(TStream& s) {
  std::string out(size_t(s.GetSize()), '\0');
  out.resize(size_t(s.Read(out.data(), int64_t(out.size()))));
  return out;
}

class FileManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // both.txt exists loose and packed with different contents, and first.txt exists in both
    // archives, so each lookup's result shows which source ranked first.
    dir.Write("game/loose.txt", "loose");
    dir.Write("game/both.txt", "loose wins");
    // RawEntry defaults to stored, so at version 102 only packed.txt is compressed; loading it
    // exercises decompression, while stored entries such as Sub\\Media.ogg can be read in place.
    dir.Write("game/game.dat", BuildArchive(102, {{"both.txt", "packed"},
                                                  {"first.txt", "from first"},
                                                  {"Sub\\Media.ogg", "stored media", true},
                                                  {"zero.bin", "", true},
                                                  {"packed.txt", "compressed text", false}}));
    dir.Write("second.dat", BuildArchive(101, {{"first.txt", "from second"}, {"only2.txt", "two"}}));
    m.SetFolder(dir / "game");
    // The order of AddArchive calls is the lookup order among archives: game.dat is asked before
    // second.dat.
    m.AddArchive(dir / "game/game.dat");
    m.AddArchive(dir / "second.dat");
  }
  TempDir dir;
  TVrFileManager m;
};

TEST_F(FileManagerTest, SourceOrder) {
  EXPECT_EQ(Load(m, "both.txt"), "loose wins");
  EXPECT_EQ(Load(m, "FIRST.TXT"), "from first");  // the archive added first wins
  EXPECT_EQ(Load(m, "only2.txt"), "two");
  EXPECT_EQ(Load(m, "packed.txt"), "compressed text");
  EXPECT_EQ(Load(m, "zero.bin"), "");
  // Matching ignores case in the folder part as well as in the file name.
  EXPECT_TRUE(m.Exists("sub\\media.OGG"));
  EXPECT_TRUE(m.Exists("loose.txt"));
  EXPECT_FALSE(m.Exists("nothing.txt"));
  try {
    Load(m, "nothing.txt");
    ADD_FAILURE();
  } catch (const EMiraError& e) {
    // The message is the name as requested, a colon, then a fixed Japanese text, and the
    // comparison is exact.
    EXPECT_EQ(std::string(e.what()), "nothing.txt:ファイルがありません");
  }
}

TEST_F(FileManagerTest, RangeStreams) {
  auto media = m.OpenRangeStream("Sub\\Media.ogg");
  // A stored archive entry is served as a TFileRangeStream over the archive file, not as a copy in
  // memory.
  EXPECT_NE(dynamic_cast<TFileRangeStream*>(media.get()), nullptr);
  EXPECT_EQ(ReadAll(*media), "stored media");
  auto loose = m.OpenRangeStream("both.txt");
  EXPECT_EQ(ReadAll(*loose), "loose wins");
  // A zero-length entry opens as an empty stream rather than failing.
  EXPECT_EQ(m.OpenRangeStream("zero.bin")->GetSize(), 0);
  EXPECT_THROW(m.OpenRangeStream("nothing"), EMiraError);
}

TEST_F(FileManagerTest, RealPathsAndWorkFiles) {
  EXPECT_EQ(m.GetRealPath("loose.txt"), dir / "game/loose.txt");
  std::string work = m.GetRealPath("Sub\\Media.ogg");
  // Archived entries get work files named ~mr, an eight-digit counter and the entry's own
  // extension; the counter goes up with each new work file.
  EXPECT_EQ(std::filesystem::path(work).filename(), "~mr00000000.ogg");
  EXPECT_EQ(test::TempDir().Path().empty(), false);
  std::string second = m.GetRealPath("packed.txt");
  EXPECT_EQ(std::filesystem::path(second).filename(), "~mr00000001.txt");
  // Asking again under other case returns the same work file instead of writing a new one.
  EXPECT_EQ(m.GetRealPath("sub\\media.ogg"), work);  // reused
  std::ifstream in(second);
  // The work file for a compressed entry holds the decompressed bytes.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "compressed text");
  // A name found nowhere comes back unchanged, not as an error.
  EXPECT_EQ(m.GetRealPath("not\\there.txt"), "not\\there.txt");
  {
    TVrFileManager other;
    other.AddArchive(dir / "second.dat");
    work = other.GetRealPath("only2.txt");
    EXPECT_TRUE(std::filesystem::exists(work));
  }
  // Work files belong to the manager that made them and are removed when it is destroyed.
  EXPECT_FALSE(std::filesystem::exists(work));  // deleted with its manager
}

// Traced totals: 3 MiB after a, 8 MiB after b, 9 MiB once c is added; the oldest entries go first
// until only c's 1 MiB is left, and the newest entry is never evicted.
TEST(FileManager, CacheKeepsNewestEntryAndEvictsOldest) {
  TempDir dir;
  dir.Write("a.bin", std::string(3 << 20, 'a'));
  dir.Write("b.bin", std::string(5 << 20, 'b'));
  dir.Write("c.bin", std::string(1 << 20, 'c'));
  TVrFileManager m;
  m.SetFolder(dir.Path());
  Load(m, "a.bin");
  Load(m, "b.bin");  // inserted while the cache holds 3 MiB: nothing is evicted yet
  EXPECT_EQ(m.CachedCount(), 2);
  Load(m, "c.bin");  // now over 4 MiB: drops a, then b; c alone stays
  EXPECT_EQ(m.CachedCount(), 1);
  // A cached file is served from memory even after the file changed.
  dir.Write("c.bin", "changed");
  // The upper-case name still hits the cached entry, so the file on disk is not read again.
  EXPECT_EQ(Load(m, "C.BIN").size(), size_t(1 << 20));
}

TEST(FileManager, ParentFolder) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a\\b\\c.txt", "a\\b\\"}, {"c.txt", ""}, {"C:\\dir\\file", "C:\\dir\\"}, {"C:\\dir\\", "C:\\"},
      {"\\\\server\\share\\f", "\\\\server\\share\\"}, {"\x95\x5C\\x", "\x95\x5C\\"}, {"\x95\x5C", ""},
  };
  // The result keeps its trailing backslash and is empty when there is no separator; in 0x95 0x5C
  // the 0x5C is a trail byte, not a separator, and a UNC prefix stays whole.
  for (const Case& c : cases) EXPECT_EQ(TVrFileManager::ParentFolder(c.in), c.out) << c.in;
}

TEST(FileManager, ResourceArchiveInProgramFile) {
  TempDir dir;
  std::string archive = BuildArchive(102, {{"mira.mpb", "project bytes"}, {"song.ogg", "ogg data", true}});
  dir.Write("Game.exe", test::BuildPeWithResource("BINTYPE", "DUMMY", archive));
  TVrFileManager m;
  // The resource name comes before the resource type in this call.
  m.AddResourceArchive(dir / "Game.exe", "DUMMY", "BINTYPE");
  EXPECT_EQ(Load(m, "mira.mpb"), "project bytes");
  auto window = m.OpenRangeStream("song.ogg");
  // Stored entries from a resource archive open as a TResourceRangeStream over the program file.
  EXPECT_NE(dynamic_cast<TResourceRangeStream*>(window.get()), nullptr);
  EXPECT_EQ(ReadAll(*window), "ogg data");
  EXPECT_THROW(m.AddResourceArchive(dir / "Game.exe", "OTHER", "BINTYPE"), EMiraError);
  dir.Write("plain.exe", "not a program at all");
  // Both a missing resource name and a file that is not a program file throw.
  EXPECT_THROW(m.AddResourceArchive(dir / "plain.exe", "DUMMY", "BINTYPE"), EMiraError);
}

TEST(InstallData, ReadsEveryVersionAndRejectsDamage) {
  for (int version : {0, 100, 101, 102, 103, 107}) {
    std::string bytes = test::InstallDat(version, 2, "Title", true);
    TMemoryStream s;
    s.Write(bytes.data(), int64_t(bytes.size()));
    s.SetPosition(0);
    TInstallData d;
    d.LoadFromStream(s);
    EXPECT_EQ(d.version, version);
    EXPECT_EQ(d.disc_index, 2);
    EXPECT_EQ(d.title, "Title");
    // The complete flag is read only from version 103 on; older files read as incomplete even
    // though the builder was passed true.
    EXPECT_EQ(d.install_complete, version > 102) << version;
    // A full read consumes every byte, and each cut (after 3 bytes, at half, one byte short) must
    // throw EDataError.
    EXPECT_EQ(s.GetPosition(), s.GetSize()) << version;
    for (size_t cut : {size_t(3), bytes.size() / 2, bytes.size() - 1}) {
      TMemoryStream t;
      t.Write(bytes.data(), int64_t(cut));
      t.SetPosition(0);
      TInstallData damaged;
      EXPECT_THROW(damaged.LoadFromStream(t), EDataError) << version << " cut at " << cut;
    }
  }
}

TEST(FileManager, InstallCheckAndDiscChange) {
  TempDir dir;
  dir.Write("game/install.dat", test::InstallDat(107, 0, "Quest", true));
  dir.Write("game/game.dat", BuildArchive(102, {{"mira.mpb", "p"}}));
  TVrFileManager ok;
  std::string title;
  EXPECT_TRUE(ok.InstallCheck(dir / "game", title));  // the program's folder becomes the game folder
  EXPECT_EQ(title, "Quest");
  // A complete installation registers the game folder's archive, which is the only one.
  EXPECT_EQ(ok.ArchiveCount(), 1);

  TVrFileManager missing;
  missing.SetFolder(dir.Path());
  EXPECT_FALSE(missing.InstallCheck(dir / "nowhere", title));

  // An incomplete installation finds its archive on a disc root.
  dir.Write("inst/install.dat", test::InstallDat(107, 0, "Quest", false));
  dir.Write("cd1/install.dat", test::InstallDat(107, 0, "Quest", false));
  dir.Write("cd1/game.dat", BuildArchive(102, {{"disc1.txt", "one"}}));
  dir.Write("cd2/install.dat", test::InstallDat(107, 1, "Quest", false));
  dir.Write("cd2/game.dat", BuildArchive(102, {{"chapter2\\page.msb", "two"}}));
  TVrFileManager m;
  m.SetFolder(dir / "inst");
  m.SetCdRomRoots({dir / "cd1", dir / "cd2"});
  // The installation is incomplete, so the archive comes from a disc root; cd1's install.dat
  // carries the same disc index, 0, as inst's.
  EXPECT_TRUE(m.InstallCheck(dir / "inst", title));
  EXPECT_EQ(Load(m, "disc1.txt"), "one");

  // A page on disc 2: the disc-1 archive goes, the disc-2 archive comes.
  m.DiscSettings().title = "Quest";
  // Folder keys match without regard to case, and the longer chapter2\\deeper entry wins over
  // chapter2 for paths under it; disc 2 is found on cd2, whose install.dat carries index 1.
  m.DiscSettings().folder_discs = {{"CHAPTER2", 2}, {"chapter2\\deeper", 3}};
  EXPECT_TRUE(m.EnsureAvailable("chapter2\\page.msb"));
  EXPECT_EQ(Load(m, "chapter2\\page.msb"), "two");
  EXPECT_FALSE(m.Exists("disc1.txt"));

  // Streaming files and files on no disc never prompt; a disc that cannot be found ends the game.
  bool quit = false;
  m.DiscSettings().on_quit = [&] { quit = true; };
  EXPECT_FALSE(m.EnsureAvailable("chapter2\\deeper\\voice.wav"));
  EXPECT_FALSE(m.EnsureAvailable("elsewhere\\x.msb"));
  EXPECT_FALSE(quit);
  // Disc 3 is on no root, so a non-streaming file under chapter2\\deeper ends the search through
  // on_quit.
  EXPECT_FALSE(m.EnsureAvailable("chapter2\\deeper\\x.msb"));
  EXPECT_TRUE(quit);
}

// A window whose boxes cannot be shown (no dialog helper on the desktop) answers them as a
// headless run does, and a search that asks again until a disc comes ends instead of asking for
// ever: nobody can insert one.
TEST(FileManager, PromptsThatCannotBeShownEndTheSearch) {
  TempDir dir;
  dir.Write("inst/install.dat", test::InstallDat(107, 0, "Quest", false));
  int shown = 0;
  // A handler that returns nullopt stands for a box that could not be shown.
  platform::SetMessageBoxHandler([&](const platform::MessageBoxRequest&) -> std::optional<platform::MbResult> {
    ++shown;
    return std::nullopt;
  });
  EXPECT_TRUE(platform::MessageBoxIsInteractive());
  TVrFileManager m;
  m.SetFolder(dir / "inst");
  m.SetCdRomRoots({dir / "nodisc"});
  std::string title;
  EXPECT_FALSE(m.InstallCheck(dir / "inst", title));
  // After the first box that cannot be shown, the manager asks only once and then gives up instead
  // of asking again.
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(platform::MessageBoxIsInteractive());
  // The handler is global state, so it is cleared here to keep it from reaching other tests.
  platform::SetMessageBoxHandler(nullptr);
}

}  // namespace
}  // namespace mira
