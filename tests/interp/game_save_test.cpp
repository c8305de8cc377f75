// save.dat as whole games use it: saves and loads requested by the script, the status data, and
// what damage or a failed write does.
#include <gtest/gtest.h>

#include "components/message_history.h"
#include "components/read_marks.h"
#include "components/rime_collection.h"
#include "data/vf_archive.h"
#include "script/game_save.h"
#include "script/project.h"
#include "support/page_game.h"
#include "tables/db_manager.h"
#include "tables/db_sys_funcs.h"

namespace mira {
namespace {

using test::Pages;

class SaveGame : public test::PageGame {
 public:
  explicit SaveGame(const Pages& pages, std::string folder = "") : PageGame(pages) {
    RegisterTableFuncs(sys, tables);
    saver = std::make_unique<TGameSaver>(folder.empty() ? dir.Path() + "/" : folder, project,
                                         TGameSaveParts{scene, history, *calls, vars, tables, read_marks, RimeCollection()});
    saver->fail = [this](const std::string& message) {
      failures.push_back(message);
      terminated = true;
    };
    TRunHooks& h = hooks();
    h.request_save = [this](int32_t slot, const std::string& page, int32_t index, const std::string& caption) {
      saver->RequestSave(slot, page, index, caption);
    };
    h.request_load = [this](int32_t slot) { saver->RequestLoad(slot); };
  }
  // Frames as the frame loop runs them: the script, then the pending load and save.
  void Run(int n) {
    for (int i = 0; i < n && !terminated; ++i) {
      Frames(1);
      saver->PerformPending();
    }
  }
  TRunHooks& hooks() { return const_cast<TRunHooks&>(calls->Hooks()); }

  TProject project{files, vars};
  TDBManager tables;
  TMiraNewHistory history;
  TMiraReadList read_marks;
  std::unique_ptr<TGameSaver> saver;
  std::vector<std::string> failures;
};

const char* kGame = R"(
VarNew "n", kind=int, value=1
VarNew "seen", kind=int, value=0, scope=status
Calc DBCreateTable("inventory", true); DBAddField("item", 4, 10); DBInsert("sword")
Call "sub.msb", result="r"
Calc n = n + 100
[stop] Wait
)";

const char* kSub = R"(
Calc n = n + 10; seen = seen + 1
GameSave slot=3, caption="in sub"
[stop] Wait duration=50
Calc n = n + 1000
)";

TEST(GameSave, SaveInsideACallThenLoadContinuesThere) {
  SaveGame g(Pages{{"start.msb", kGame}, {"sub.msb", kSub}});
  g.Start();
  g.Run(1);
  ASSERT_TRUE(g.failures.empty());
  EXPECT_EQ(g.project.Captions().Get(3), "in sub");
  TVrFileCollection save;
  save.Open(g.saver->SavePath());
  EXPECT_NE(save.FindEntry("GAMESAVEDATA3"), nullptr);
  EXPECT_NE(save.FindEntry("STATUSSAVEDATA"), nullptr);  // every game save refreshes the status data

  g.Run(10);
  EXPECT_EQ(g.Int("n"), 1111);
  g.tables.SetActive("nothing");
  g.tables.CreateTable("later", 0);

  // Loading returns into the called page at its wait, with the status table current again.
  g.saver->RequestLoad(3);
  g.saver->PerformPending();
  ASSERT_TRUE(g.failures.empty());
  EXPECT_EQ(g.Int("n"), 11);
  ASSERT_NE(g.tables.CurrentTable(), nullptr);
  EXPECT_EQ(g.tables.CurrentTable()->Name(), "inventory");
  EXPECT_EQ(g.tables.IndexOfTable("later"), -1);  // game tables come from the save
  g.Run(10);
  EXPECT_EQ(g.Int("n"), 1111);
}

TEST(GameSave, SlotsCaptionsAndTheStatusFlag) {
  SaveGame g(Pages{{"start.msb", "[stop] Wait\n"}});
  g.Start();
  std::string error;
  ASSERT_TRUE(g.saver->SaveGame(3, "", 0, "first", error)) << error;
  ASSERT_TRUE(g.saver->SaveGame(3, "", 0, "second", error)) << error;
  ASSERT_TRUE(g.saver->SaveGame(5, "", 0, "", error));  // no caption: nothing is saved
  TVrFileCollection save;
  save.Open(g.saver->SavePath());
  EXPECT_EQ(save.EntryCount(), 2);  // slot 3 once, and the status data
  TSaveCaptions read;
  read.ReadFrom(save);
  EXPECT_EQ(read.Get(3), "second");
  EXPECT_EQ(g.project.Captions().Get(3), "second");

  SaveGame off(Pages{{"start.msb", "[stop] Wait\n"}});
  const_cast<TProjectFile&>(off.project.Settings()).status_save = false;
  off.Start();
  ASSERT_TRUE(off.saver->SaveGame(1, "", 0, "x", error));
  TVrFileCollection only;
  only.Open(off.saver->SavePath());
  EXPECT_NE(only.FindEntry("GAMESAVEDATA1"), nullptr);
  EXPECT_EQ(only.FindEntry("STATUSSAVEDATA"), nullptr);
}

TEST(GameSave, DamageAndFailedWrites) {
  SaveGame g(Pages{{"start.msb", "[stop] Wait\n"}});
  g.Start();
  std::string error;
  ASSERT_TRUE(g.saver->SaveGame(1, "", 0, "good", error));
  const std::string before = g.dir.Read("save.dat");

  // A save that cannot be written leaves the earlier file as it was and says why.
  SaveGame nowhere(Pages{{"start.msb", "[stop] Wait\n"}}, g.dir / "missing/");
  nowhere.Start();
  EXPECT_FALSE(nowhere.saver->SaveGame(1, "", 0, "x", error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(g.dir.Read("save.dat"), before);

  // A load of an empty slot does nothing; a damaged entry ends the game with the message.
  g.saver->LoadGame(9);
  EXPECT_TRUE(g.failures.empty());
  TVrFileCollection save;
  save.Open(g.saver->SavePath());
  TVrFile* bad = save.AddMemoryEntry("GAMESAVEDATA2");
  StreamWriteInt(*bad->memory, 128);
  StreamWriteStr(*bad->memory, std::string("cut"));
  TVrFile* old = save.AddMemoryEntry("GAMESAVEDATA4");
  StreamWriteInt(*old->memory, 106);
  TTpBigMemoryStream image;
  ASSERT_TRUE(save.SaveToStream(image));
  g.dir.Write("save.dat", std::string(image.Memory().View()));
  for (int32_t slot : {2, 4}) {
    g.failures.clear();
    g.terminated = false;
    g.saver->LoadGame(slot);
    ASSERT_EQ(g.failures.size(), 1u) << slot;
    EXPECT_EQ(g.failures[0], "このセーブデータは使用できません\r\n終了してください");
    EXPECT_TRUE(g.terminated);
  }
}

}  // namespace
}  // namespace mira
