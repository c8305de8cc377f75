// The HTTP component in a whole game run headless against the test's own server. No command
// makes an HTTP component: games meet one in a saved game, so the test writes a save holding two
// of them, and the game loads it, requests a page, follows the address in its body with the
// other component, and keeps what arrived in variables seen through the dump.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "components/media_register.h"
#include "components/message_history.h"
#include "components/read_marks.h"
#include "components/rime_collection.h"
#include "data/file_manager.h"
#include "expr/param_collection.h"
#include "expr/sys_func_man.h"
#include "player_run.h"
#include "scene/mira_base_list.h"
#include "script/call_man.h"
#include "script/game_save.h"
#include "script/project.h"
#include "support/http_test_server.h"
#include "tables/db_manager.h"

namespace mira::test {
namespace {

// Where the loaded game goes on: the command after the waiting loop of start.mst.
constexpr int32_t kResumeIndex = 4;

// save.dat in `folder` with slot 1: a scene holding the HTTP components "web" and "follow",
// resuming start.msb at kResumeIndex.
void WriteSaveWithHttpComponents(const std::string& folder) {
  RegisterMediaComponents();
  TVrFileManager files;
  files.SetFolder(folder);
  TParamCollection vars;
  TSysFuncMan sys(vars);
  TMiraBaseList scene(320, 240);
  for (const char* name : {"web", "follow"}) scene.CreateByKind(LT_HTTP)->SetName(name);
  TCallMan calls(files, vars, sys, &scene, TRunHooks{});
  TProject project(files, vars);
  TDBManager tables;
  TMiraNewHistory history;
  TMiraReadList marks;
  TGameSaver saver(folder, project, TGameSaveParts{scene, history, calls, vars, tables, marks, RimeCollection()});
  std::string error;
  ASSERT_TRUE(saver.SaveGame(1, "start.msb", kResumeIndex, "http", error)) << error;
}

std::string Dumped(const std::string& dump, const std::string& name) { return DumpedValues(dump, name, "str"); }

TEST(HttpRun, ALoadedGameRequestsAPageAndFollowsTheAddressInIt) {
  TempDir work;
  HttpTestServer server;
  server.Answer("/page", {HttpAnswer::kSlow, server.Url("/last") + "\r\n", true, 2});
  server.Answer("/last", {HttpAnswer::kBody, "\xA4\xA2 end\r\nline2"});  // EUC-JP text
  // "web" fetches /page; its handler keeps the text and lets "follow" request the address in
  // that body; follow's handler keeps its text and ends the game.
  const std::string game = BuildTestGame(
      work, {{"mira.mpt", "title \"t\"\nscreen 320, 240\nstart \"start.msb\"\n"},
             {"start.mst", "GameLoad slot=1\nLabel hold\nWait duration=1\nJump \"start.msb\", label=hold\n"
                           "SetProp \"web\", property=PR_ONPLAYEND, value=\"web.msb\"\n"
                           "SetProp \"follow\", property=PR_ONPLAYEND, value=\"follow.msb\"\n"
                           "SetProp \"web\", property=PR_SOURCE, value=\"" + server.Url("/page") + "\"\n"
                           "Label loop\nWait duration=1\nJump \"start.msb\", label=loop\n"},
             {"web.mst", "VarNew \"page\", kind=str, value=GetProp(\"web\", 50), scope=global\n"
                         "SetProp \"follow\", property=PR_SOURCE, value=\"!web\"\n"},
             {"follow.mst", "VarNew \"last\", kind=str, value=GetProp(\"follow\", 50), scope=global\n"
                            "VarNew \"address\", kind=str, value=GetProp(\"follow\", PR_SOURCE), scope=global\n"
                            "Terminate\n"}});
  const std::string save_dir = work / "saves";
  std::filesystem::create_directories(save_dir);
  WriteSaveWithHttpComponents(save_dir + "/");
  // The requests take real time and the headless frames almost none: the game runs until its
  // last handler ends it (a cap of frames only guards against a request that never ends).
  PlayerResult r = RunPlayer(work, {"--headless", "--frames", "3000000", "--frame-ms", "20", "--save-dir", save_dir,
                                    "--dump-vars", work / "vars.jsonl", game});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string dump = work.Read("vars.jsonl");
  EXPECT_EQ(Dumped(dump, "page"), "\"" + server.Url("/last") + "\"");
  EXPECT_EQ(Dumped(dump, "address"), "\"" + server.Url("/last") + "\"");
  EXPECT_EQ(Dumped(dump, "last"), "\"\xE3\x81\x82 end\\u0001line2\"");  // UTF-8 in the dump
}

}  // namespace
}  // namespace mira::test
