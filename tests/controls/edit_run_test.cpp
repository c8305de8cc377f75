// Text entry in a running game: typed text, keys and what the script hears of them, clicks that
// stay off the scene, a saved and loaded entry, and a recorded session that types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/player_run.h"

namespace mira::test {
namespace {

// Sources are compiled to CP932: text the player reads as UTF-8 is written as u8 literals.
std::string U(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// The string or integer variable `name` as the variable dump gives it.
std::string Var(const std::string& vars, const std::string& name) {
  const std::string key = "{\"name\": \"" + name + "\", ";
  const size_t at = vars.find(key);
  if (at == std::string::npos) return "no " + name;
  const size_t values = vars.find("\"values\": [", at) + 11;
  return vars.substr(values, vars.find("]}", values) - values);
}

GameSources Sources(const std::string& start) {
  return {{"mira.mpt", "title \"edit\"\nscreen 320, 200\nstart \"start.msb\"\nvar str log = \"\"\nvar str name = \"\"\n"
                       "var str memo = \"\"\nvar int runs = 0\n"},
          {"start.mst", start},
          {"notify.mst", "Calc log = log ~ @Sender ~ @ParamStr[0] ~ \":\" ~ @ParamStr[1] ~ \",\"\n"},
          {"box.mst", "Calc log = log ~ \"box,\"\n"}};
}

std::string RunVars(TempDir& work, const std::string& game, const std::string& input, int frames,
                    const std::vector<std::string>& more = {}) {
  work.Write("input.txt", input);
  std::vector<std::string> args = {"--headless", "--frames", std::to_string(frames), "--input", work / "input.txt",
                                   "--dump-vars", work / "vars.jsonl"};
  args.insert(args.end(), more.begin(), more.end());
  args.push_back(game);
  const PlayerResult r = RunPlayer(work, args);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return work.Read("vars.jsonl");
}

// A box under the whole screen logs the clicks that reach the scene.
const char* const kEditOverBox =
    "BoxNew name=\"b\", left=0, top=0, width=320, height=200, onlbtndown=\"box.msb\", parent=\"\", visible=true\n"
    "EditNew name=\"e\", left=10, top=20, width=200, height=20, fontheight=16, onnotify=\"notify.msb\", parent=\"\", "
    "visible=true\n"
    "Wait duration=400\n"
    "GetProp \"e\", property=PR_TEXT, result=\"name\"\n"
    "[stop] Wait\n";

TEST(EditRun, TypedTextKeysAndClicks) {
  TempDir work;
  const std::string game = BuildTestGame(work, Sources(kEditOverBox));
  const std::string vars = RunVars(work, game,
                                   U(u8"3 text Mira太郎\n") +
                                       "4 key return\n5 keyup return\n"  // posts 13 and the text, inserts nothing
                                       "6 click 30 25\n"                 // inside the entry: the scene hears nothing
                                       "7 click 300 150\n"               // outside: the box
                                       "8 key left\n9 keyup left\n" +    // the entry still has the keyboard
                                       U(u8"10 text 😀\n") +              // CP932 lacks it: one "?"
                                       "11 key shift\n12 key home\n13 keyup home\n14 keyup shift\n"
                                       "15 key back\n16 keyup back\n",
                                   40);
  // The click at x 30 put the caret after "Mi", Left moved it to the start of "i", "?" went
  // there, Shift+Home selected back to the start and Backspace removed the selection.
  EXPECT_EQ(Var(vars, "log"), U(u8"\"e13:Mira太郎,box,e37:Mira太郎,e16:M?ira太郎,e36:M?ira太郎,e8:M?ira太郎,\""));
  EXPECT_EQ(Var(vars, "name"), U(u8"\"ira太郎\""));
}

// Saved and loaded, the entries keep their text and settings, draw the same picture, and take
// more typing at the end of their text.
TEST(EditRun, SavedEntriesComeBack) {
  const std::string start = R"(Calc runs = runs + 1
If runs == 1
    EditNew name="e", left=10, top=20, width=200, height=20, fontheight=16, color=$E0FFFF, parent="", visible=true
    MemoNew name="m", left=10, top=60, width=200, height=80, fontheight=16, halign=2, parent="", visible=true, text="memo"
    Wait duration=200
    GameSave slot=1, caption="c"
    Wait duration=100
    GetProp "e", property=PR_TEXT, result="name"
    GetProp "m", property=PR_TEXT, result="memo"
    [stop] Wait
Else
    GameLoad slot=1
    [stop] Wait
)";
  TempDir work;
  const std::string game = BuildTestGame(work, Sources(start));
  // The memo, placed last, took the keyboard; a click gives it to the edit, which a load gives
  // it back to as the scene's focus.
  work.Write("input.txt", U(u8"2 click 20 25\n3 text ゆめ\n"));
  const PlayerResult first = RunPlayer(work, {"--headless", "--frames", "40", "--input", work / "input.txt",
                                              "--screenshot", work / "first.png", game});
  ASSERT_EQ(first.exit_code, 0) << first.err;
  const PlayerResult second = RunPlayer(work, {"--headless", "--frames", "30", "--screenshot", work / "second.png", game});
  ASSERT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(work.Read("first.png"), work.Read("second.png"));
  const std::string vars = RunVars(work, game, "5 text !\n", 30);
  EXPECT_EQ(Var(vars, "name"), U(u8"\"ゆめ!\""));
  EXPECT_EQ(Var(vars, "memo"), "\"memo\"");
}

// A session that types records its text; the replay types it again to the same end.
TEST(EditRun, RecordedTypingReplays) {
  TempDir work;
  const std::string game = BuildTestGame(work, Sources(kEditOverBox));
  const std::string recorded = RunVars(work, game, U(u8"3 text かな 1\n4 compose か\n5 compose\n"), 40,
                                       {"--record", work / "session.txt"});
  EXPECT_EQ(Var(recorded, "name"), U(u8"\"かな 1\""));
  const std::string session = work.Read("session.txt");
  EXPECT_NE(session.find(U(u8"3 text かな 1\n")), std::string::npos) << session;
  EXPECT_NE(session.find(U(u8"4 compose か\n")), std::string::npos) << session;
  const PlayerResult replay = RunPlayer(work, {"--headless", "--replay", work / "session.txt", "--dump-vars",
                                               work / "replayed.jsonl"});
  EXPECT_EQ(replay.exit_code, 0) << replay.err;
  EXPECT_EQ(work.Read("replayed.jsonl"), recorded);
}

}  // namespace
}  // namespace mira::test
