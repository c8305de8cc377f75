// Project files, install.dat and whole games: the player's readers take what the builder writes,
// the dump builds back to the same bytes, and a game folder packs into an archive that dump reads.
#include <gtest/gtest.h>

#include "build_error.h"
#include "common/error.h"
#include "data/install_data.h"
#include "data/vf_archive.h"
#include "dump.h"
#include "game_builder.h"
#include "page_builder.h"
#include "project_text.h"
#include "script/commands.h"
#include "support/temp_dir.h"
#include "text_helpers.h"

namespace mira::test {
namespace {

// Copies the bytes into a memory stream and rewinds to 0; without SetPosition the reader would
// start at the end and find nothing to read.
TMemoryStream StreamOf(const std::string& bytes) {
  TMemoryStream m;
  m.Write(bytes.data(), int64_t(bytes.size()));
  m.SetPosition(0);
  return m;
}

// Project source with a comment line, Japanese text, doubled backslashes inside quotes, one
// variable of each named kind, one given only by the number 9 with no value, a disc folder and an
// install line.
const char8_t* const kProject =
    u8"# the demo's settings\n"
    u8"title \"デモ\"\n"
    u8"screen 800, 600\n"
    u8"fullscreen 1024, 768\n"
    u8"start \"start.msb\"\n"
    u8"registry_key \"Mira\\\\Demo\"\n"
    u8"image_key 12345\n"
    u8"status_save false\n"
    u8"streaming \".wav.ogg\"\n"
    u8"var int score = -5\n"
    u8"var real ratio = 0.1\n"
    u8"var bool seen = true\n"
    u8"var str 名前 = \"太郎\"\n"
    u8"var 9 \"odd\"\n"
    u8"folder_disc \"DATA\\\\DISC2\", 2\n"
    u8"install 3, complete=false\n";

// Builds the project, writes its bytes and loads them with the player's reader; Remaining() of 0
// shows the reader took exactly the bytes the builder wrote, no more and no less.
TEST(ProjectText, ThePlayerReadsTheProjectAsWritten) {
  build::TProjectSource src = build::BuildProject(U8(kProject), "mira.mpt");
  TMemoryStream m = StreamOf(build::ProjectBytes(src.project));
  TProjectFile p;
  p.LoadFromStream(m);
  EXPECT_EQ(m.Remaining(), 0);
  // No version line in the source, so this is the version the builder writes by default.
  EXPECT_EQ(p.version, 109);
  EXPECT_EQ(p.title, "デモ");
  EXPECT_EQ(p.screen_width, 800);
  EXPECT_EQ(p.screen_height, 600);
  EXPECT_EQ(p.full_width, 1024);
  EXPECT_EQ(p.full_height, 768);
  EXPECT_EQ(p.start_page, "start.msb");
  EXPECT_EQ(p.cd_registry_key, "Mira\\Demo");
  EXPECT_EQ(p.image_key, 12345);
  EXPECT_FALSE(p.status_save);
  EXPECT_TRUE(p.sleep);  // new projects sleep between frames
  EXPECT_EQ(p.streaming_extensions, ".wav.ogg");
  // The source sets neither text, so both are values the builder fills in itself.
  EXPECT_EQ(p.disc_prompt, "ディスク%dを入れてから[OK]をクリックしてください");
  EXPECT_EQ(p.quit_text, "終了します");
  // Five variables, kept in source order, so index 4 is the one declared only by kind 9.
  ASSERT_EQ(p.variables.size(), 5u);
  EXPECT_EQ(p.variables[0].int_value, -5);
  EXPECT_EQ(p.variables[1].float_value, 0.1L);
  EXPECT_EQ(p.variables[2].bool_value, 1);
  EXPECT_EQ(p.variables[3].name, "名前");
  EXPECT_EQ(p.variables[3].str_value, "太郎");
  EXPECT_EQ(p.variables[4].kind, 9);
  ASSERT_EQ(p.folder_discs.size(), 1u);
  EXPECT_EQ(p.folder_discs[0].folder, "DATA\\DISC2");
  EXPECT_EQ(p.folder_discs[0].disc, 2);

  // install.dat carries the disc, the title and the flag the install check reads.
  TMemoryStream inst;
  // The install record takes its title from the project as read back, not from the source text.
  build::WriteInstallDat(inst, src.install, p.title);
  inst.SetPosition(0);
  TInstallData d;
  d.LoadFromStream(inst);
  EXPECT_EQ(inst.Remaining(), 0);
  EXPECT_EQ(d.version, 107);
  EXPECT_EQ(d.disc_index, 3);
  EXPECT_EQ(d.title, "デモ");
  EXPECT_FALSE(d.install_complete);
}

// Source, bytes, player's reader, dump text, source again: the rebuilt bytes must match; the
// second source pins version 103 and sleep true to check values other than the defaults.
TEST(ProjectText, DumpBuildsBackToTheSameBytes) {
  for (const std::string& text : {U8(kProject), std::string("version 103\nstart \"a.msb\"\nsleep true\n")}) {
    std::string bytes = build::ProjectBytes(build::BuildProject(text, "mira.mpt").project);
    TMemoryStream m = StreamOf(bytes);
    TProjectFile p;
    p.LoadFromStream(m);
    std::string dumped = build::DumpProject(p);
    EXPECT_EQ(build::ProjectBytes(build::BuildProject(dumped, "dump").project), bytes) << dumped;
  }
}

TEST(ProjectText, ErrorsNameTheFileAndLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"start \"a.msb\"\nscreen 640\n", "mira.mpt:2: screen takes two numbers"},
      {"\xEF\xBB\xBFstart \"a.msb\"\r\nscreen 640\r\n", "mira.mpt:2: screen takes two numbers"},
      {"start \"a.msb\"\nvar int x = \"a\"\n", "mira.mpt:2: an int variable takes a whole number"},
      {"start \"a.msb\"\nvar huge x\n", "mira.mpt:2: a variable kind is"},
      {"start \"a.msb\"\nversion 110\n", "mira.mpt:2: version must be"},
      {"start \"a.msb\"\nstart \"b.msb\"\n", "mira.mpt:2: \"start\" is given twice"},
      {"colour 1\n", "mira.mpt:1: unknown project setting"},
      {"title \"x\"\n", "mira.mpt: the project needs a start page"},
  };
  for (const auto& [text, message] : cases) {
    try {
      build::BuildProject(text, "mira.mpt");
      ADD_FAILURE() << text;
    } catch (const build::EBuildError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
    }
  }
}

// Sources are built into the game folder, the asset folder is added, and everything is packed into
// out/game.dat; names inside the archive use backslashes, as in sub\next.msb.
TEST(GameBuilder, BuildsAndPacksAGameThatDumpReads) {
  TempDir dir;
  dir.Write("src/mira.mpt", "title \"Game\"\nstart \"start.msb\"\n");
  dir.Write("src/start.mst", "Calc x = 1\nJump \"sub\\\\next.msb\", label=there\n");
  dir.Write("src/sub/next.mst", "Calc y = 2\nLabel there\nTextIns window=\"mes\"\n| hello\n| world\n");
  dir.Write("assets/readme.txt", "hi");
  build::TGameBuild b{dir / "src", dir / "game", {dir / "assets"}, dir / "out/game.dat"};
  std::ostringstream log;
  build::BuildGame(b, log);

  TVrFileCollection c;
  c.Open(dir / "out/game.dat");
  for (const char* name : {"mira.mpb", "start.msb", "sub\\next.msb", "install.dat", "readme.txt"})
    EXPECT_TRUE(c.FindEntry(name)) << name;
  // The install.dat placed beside the archive is the same file as the one in the game folder.
  EXPECT_EQ(dir.Read("out/install.dat"), dir.Read("game/install.dat"));

  std::string start = build::ReadGameFile(dir / "out/game.dat", "start.msb");
  EXPECT_EQ(start, dir.Read("game/start.msb"));
  TMemoryStream m = StreamOf(start);
  TPage page;
  ASSERT_EQ(page.LoadFromStream(m, "start.msb"), TPage::LoadResult::Loaded);
  // In next.msb, Calc is index 0 and Label there is index 1, so the Jump in start.msb resolves
  // label=there to 1.
  EXPECT_EQ(static_cast<TComJump*>(page.Command(1))->target, 1);

  std::ostringstream out, err;
  // Dump finds the page under a forward-slash name; its text prints the label quoted even though
  // the source wrote it bare.
  EXPECT_TRUE(build::Dump({dir / "out/game.dat", "sub/next.msb", false, false}, out, err));
  EXPECT_EQ(out.str(), "Calc y = 2\nLabel \"there\"\nTextIns window=\"mes\"\n| hello\n| world\n");
  std::ostringstream json;
  EXPECT_TRUE(build::Dump({dir / "game", "mira.mpb", true, true}, json, err));
  EXPECT_NE(json.str().find("\"start\": \"start.msb\""), std::string::npos) << json.str();
}

// The first build fails because the start page names a page no source builds.
TEST(GameBuilder, RefusesGamesThatCannotWork) {
  TempDir dir;
  dir.Write("src/mira.mpt", "start \"missing.msb\"\n");
  dir.Write("src/a.mst", "Calc x = 1\n");
  build::TGameBuild b{dir / "src", dir / "game", {}, ""};
  std::ostringstream log;
  EXPECT_THROW(build::BuildGame(b, log), build::EBuildError);  // no start page

  dir.Write("src/mira.mpt", "start \"a.msb\"\n");
  // A.MSB in the assets and a.msb built from a.mst differ only in letter case, and the builder
  // refuses the pair with a message containing "makes too".
  dir.Write("assets/A.MSB", "x");
  b.asset_dirs = {dir / "assets"};
  try {
    build::BuildGame(b, log);
    ADD_FAILURE();
  } catch (const build::EBuildError& e) {
    EXPECT_NE(std::string(e.what()).find("makes too"), std::string::npos) << e.what();
  }
  // A missing archive is reported through the player's EMiraError, not the builder's EBuildError.
  EXPECT_THROW(build::ReadGameFile(dir / "nothing.dat", "a.msb"), EMiraError);
}

}  // namespace
}  // namespace mira::test
