// Whole games built with the game builder and run by the real program, headless: dumped
// variables, trace lines, screenshots, scripted input, how a run ends, and the instance lock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "data/archive_builder.h"
#include "platform/image_codecs.h"
#include "platform/instance_lock.h"
#include "platform/host_paths.h"
#include "player_run.h"
#include "shell/game_ini.h"

namespace mira::test {
namespace {

void TempWrite(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Texts the game's sources and the player's output hold in UTF-8 (plain literals are CP932 here).
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

const std::string kProject = U8(u8R"(title "テスト"
screen 320, 240
start "start.msb"
var int score = 7
var real ratio = 0.5
var str 名前 = "太郎"
)");

// A page that counts frames: its loop runs once a frame.
const char* const kCounter = R"(VarNew "n", kind=int, value=0
VarNew "t", kind=int, value=0
VarNew "u", kind=int, value=0
VarNew "w", kind=int, value=0
VarNew "s", kind=str, value=""
Label loop
Calc n = n + 1; t = @TickCount; u = @UpdateCount; w = @ScrWidth; s = s ~ "x"
Wait duration=1
Jump "start.msb", label=loop
)";

TEST(HeadlessRun, DumpsVariablesAfterTheGivenFrames) {
  TempDir work;
  std::string game = BuildTestGame(work, {{"mira.mpt", kProject}, {"start.mst", kCounter}});
  PlayerResult r = RunPlayer(work, {"--headless", "--frames", "5", "--frame-ms", "20", "--dump-vars",
                                    work / "vars.jsonl", game});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Frame 5 runs the loop the fifth time at 5 x 20 ms, after four stepped frames; sorted by
  // name bytes, so the CP932 name comes last.
  EXPECT_EQ(work.Read("vars.jsonl"),
            std::string("{\"name\": \"n\", \"kind\": \"int\", \"dims\": [], \"values\": [5]}\n"
            "{\"name\": \"ratio\", \"kind\": \"float\", \"dims\": [], \"values\": [\"0.5\"]}\n"
            "{\"name\": \"s\", \"kind\": \"str\", \"dims\": [], \"values\": [\"xxxxx\"]}\n"
            "{\"name\": \"score\", \"kind\": \"int\", \"dims\": [], \"values\": [7]}\n"
            "{\"name\": \"t\", \"kind\": \"int\", \"dims\": [], \"values\": [100]}\n"
            "{\"name\": \"u\", \"kind\": \"int\", \"dims\": [], \"values\": [4]}\n"
            "{\"name\": \"w\", \"kind\": \"int\", \"dims\": [], \"values\": [320]}\n") +
            U8(u8"{\"name\": \"名前\", \"kind\": \"str\", \"dims\": [], \"values\": [\"太郎\"]}\n"));
}

TEST(HeadlessRun, TracesEveryCommandWithTheGameClock) {
  TempDir work;
  std::string game = BuildTestGame(work, {{"mira.mpt", kProject}, {"start.mst", kCounter}});
  PlayerResult r = RunPlayer(work, {"--headless", "--frames", "2", "--frame-ms", "255", "--trace",
                                    work / "trace.txt", game});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(work.Read("trace.txt"),
            "000000ff : start.msb(1)\n000000ff : start.msb(2)\n000000ff : start.msb(3)\n"
            "000000ff : start.msb(4)\n000000ff : start.msb(5)\n000000ff : start.msb(6)\n"
            "000000ff : start.msb(7)\n000000ff : start.msb(8)\n"
            "000001fe : start.msb(9)\n000001fe : start.msb(6)\n000001fe : start.msb(7)\n"
            "000001fe : start.msb(8)\n");
}

// The screen's colour is set in the second frame; the picture is black before.
const char* const kColourPage = R"(Wait duration=1
SetProp "", property=PR_COLOR, value=$3060F0
Wait
)";

platform::DecodedImage ReadPng(const std::string& bytes) {
  platform::DecodedImage img;
  std::string error;
  EXPECT_TRUE(platform::DecodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), img, error)) << error;
  return img;
}

TEST(HeadlessRun, ScreenshotsShowWhatWasPresentedTheSameOnEveryRun) {
  TempDir work;
  std::string game = BuildTestGame(work, {{"mira.mpt", kProject}, {"start.mst", kColourPage}});
  for (auto [name, frames] : {std::pair{"a.png", "3"}, std::pair{"b.png", "3"}, std::pair{"first.png", "1"}}) {
    PlayerResult r = RunPlayer(work, {"--headless", "--frames", frames, "--screenshot", work / name, game});
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }
  std::string a = work.Read("a.png");
  EXPECT_EQ(a, work.Read("b.png"));
  platform::DecodedImage img = ReadPng(a);
  ASSERT_EQ(img.width, 320);
  ASSERT_EQ(img.height, 240);
  // Windows colour 0x3060F0 is red F0, green 60, blue 30; rows hold blue, green, red.
  const uint8_t colour[3] = {0x30, 0x60, 0xF0};
  for (size_t at : {size_t(0), img.bgr.size() - 3})
    EXPECT_TRUE(std::equal(colour, colour + 3, img.bgr.begin() + ptrdiff_t(at))) << at;
  platform::DecodedImage first = ReadPng(work.Read("first.png"));
  EXPECT_EQ(first.bgr, std::vector<uint8_t>(size_t(320) * 240 * 3, 0));
}

TEST(HeadlessRun, ScriptedInputReachesTheScript) {
  TempDir work;
  std::string game = BuildTestGame(work, {{"mira.mpt", kProject}, {"start.mst", R"(VarNew "clicks", kind=int, value=0
VarNew "rclicks", kind=int, value=0
VarNew "at", kind=str, value=""
VarNew "wheel", kind=int, value=0
VarNew "held", kind=int, value=0
Label loop
If @LClick
    Calc clicks = clicks + 1; at = at ~ IntToStr(@MouseX) ~ "," ~ IntToStr(@MouseY) ~ "@" ~ IntToStr(@UpdateCount) ~ " "
If @RClick
    Calc rclicks = rclicks + 1
If @WheelDown
    Calc wheel = wheel + 1
If @KeyPush[13]
    Calc held = held + 1
Wait duration=1
Jump "start.msb", label=loop
)"}});
  work.Write("input.txt", "3 click 10 20\n6 click 30 40\n5 rclick 1 1\n7 wheel down\n8 key return\n10 keyup return\n");
  PlayerResult r = RunPlayer(work, {"--headless", "--frames", "12", "--input", work / "input.txt", "--dump-vars",
                                    work / "vars.jsonl", game});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string vars = work.Read("vars.jsonl");
  EXPECT_NE(vars.find("{\"name\": \"clicks\", \"kind\": \"int\", \"dims\": [], \"values\": [2]}"), std::string::npos) << vars;
  // Each click is seen in the frame it was given for (two frames stepped before frame 3).
  EXPECT_NE(vars.find("\"values\": [\"10,20@2 30,40@5 \"]"), std::string::npos) << vars;
  EXPECT_NE(vars.find("{\"name\": \"rclicks\", \"kind\": \"int\", \"dims\": [], \"values\": [1]}"), std::string::npos) << vars;
  EXPECT_NE(vars.find("{\"name\": \"wheel\", \"kind\": \"int\", \"dims\": [], \"values\": [1]}"), std::string::npos) << vars;
  // Held from frame 8 until the release before frame 10.
  EXPECT_NE(vars.find("{\"name\": \"held\", \"kind\": \"int\", \"dims\": [], \"values\": [2]}"), std::string::npos) << vars;
}

TEST(HeadlessRun, ExitsOneWhenTheGameEndsOnAnError) {
  struct Case {
    const char* what;
    std::string start;                      // the start page
    void (*change)(const TempDir&, const std::string&);  // applied to the built game
    int exit_code;
    std::string message;  // expected on stderr ("" none)
  };
  auto none = [](const TempDir&, const std::string&) {};
  const Case cases[] = {
      {"the script's own end", "VarNew \"n\", kind=int, value=1\nTerminate\nCalc n = 2\n", none, 0, ""},
      {"a called page that is damaged", "Call \"bad.msb\"\nWait\n",
       [](const TempDir&, const std::string& game) { TempWrite(game + "/bad.msb", std::string("\x6D\0\0\0\x01\0\0\0\0", 9) + "cut"); }, 1, "bad.msb"},
      {"a start page that is missing", "Wait\n",
       [](const TempDir& w, const std::string&) {
         std::filesystem::remove(w / "loose-game/start.msb");
         RepackTestGame(w);
       },
       1, U8(u8"スタートページがありません")},
      {"no project file", "Wait\n",
       [](const TempDir& w, const std::string&) {
         std::filesystem::remove(w / "loose-game/mira.mpb");
         RepackTestGame(w);
       },
       1, ""},
      {"a game that is not installed", "Wait\n",
       [](const TempDir&, const std::string& game) {
         std::filesystem::remove(game + "/game.dat");
         std::filesystem::remove(game + "/install.dat");
       },
       1, U8(u8"インストールし直してください")},
      // Without its archive the install check asks for the disc: once, since nobody can answer.
      {"a game whose disc is missing", "Wait\n",
       [](const TempDir&, const std::string& game) { std::filesystem::remove(game + "/game.dat"); }, 1,
       U8(u8"ディスクを入れてください")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir work;
    std::string game = BuildTestGame(work, {{"mira.mpt", kProject}, {"start.mst", c.start}});
    c.change(work, game);
    PlayerResult r = RunPlayer(work, {"--headless", "--frames", "50", "--dump-vars", work / "vars.jsonl", game});
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    if (!c.message.empty()) {
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    if (c.exit_code == 0) {
      EXPECT_NE(work.Read("vars.jsonl").find("\"values\": [1]"), std::string::npos);
    }
  }
}

TEST(HeadlessRun, RunsTheArchiveAppendedToAProgramFile) {
  TempDir work;
  std::string game = BuildTestGame(work, {{"mira.mpt", kProject}, {"start.mst", kCounter}});
  // A program file: its own bytes, the archive, where the archive starts, and "mr".
  std::string program = "MZ program";
  uint32_t start = uint32_t(program.size());
  program += work.Read("game/game.dat");
  program.append(reinterpret_cast<const char*>(&start), 4);
  program += "mr";
  work.Write("dist/game.exe", program);
  work.Write("dist/install.dat", work.Read("game/install.dat"));
  PlayerResult r = RunPlayer(work, {"--headless", "--frames", "3", "--dump-vars", work / "vars.jsonl",
                                    work / "dist/game.exe"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(work.Read("vars.jsonl").find("{\"name\": \"n\", \"kind\": \"int\", \"dims\": [], \"values\": [3]}"),
            std::string::npos);
}

// An archive whose directory is sound but two of whose entries point outside the file: the game
// starts from its good entry (the start page), and the bad ones exist but hold nothing.
TEST(HeadlessRun, RunsFromAnArchiveWithEntriesPointingOutsideIt) {
  TempDir work;
  std::string game = BuildTestGame(work, {{"mira.mpt", kProject}, {"start.mst", R"(VarNew "far", kind=bool, value=false
VarNew "back", kind=bool, value=false
VarNew "none", kind=bool, value=true
VarNew "read", kind=bool, value=true
VarNew "lines", kind=str, value=""
Calc far = FileExists("far.txt"); back = FileExists("back.txt"); none = FileExists("none.txt")
Calc read = LoadTextFile(lines, "far.txt")
Wait
)"}});
  work.Write("game/mira.mpb", work.Read("loose-game/mira.mpb"));  // the project beside the archive
  std::vector<RawEntry> entries = {{"far.txt", "far"}, {"back.txt", "back"}, {"start.msb", work.Read("loose-game/start.msb")}};
  entries[0].offset = 0x7FFFFFF0;  // past the end
  const size_t page_at = BuildArchive(102, entries).size() - entries[2].data.size();
  entries[1].offset = int64_t(page_at) + 1;  // after the next entry's start: a negative size
  work.Write("game/game.dat", BuildArchive(102, entries));
  PlayerResult r = RunPlayer(work, {"--headless", "--frames", "3", "--dump-vars", work / "vars.jsonl", game});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string vars = work.Read("vars.jsonl");
  for (const char* want : {"{\"name\": \"far\", \"kind\": \"bool\", \"dims\": [], \"values\": [true]}",
                           "{\"name\": \"back\", \"kind\": \"bool\", \"dims\": [], \"values\": [true]}",
                           "{\"name\": \"none\", \"kind\": \"bool\", \"dims\": [], \"values\": [false]}",
                           "{\"name\": \"read\", \"kind\": \"bool\", \"dims\": [], \"values\": [false]}"})
    EXPECT_NE(vars.find(want), std::string::npos) << want << "\n" << vars;
}

TEST(HeadlessRun, BadCommandLinesAndInputExitTwoBeforeRunning) {
  TempDir work;
  std::string game = BuildTestGame(work, {{"mira.mpt", kProject}, {"start.mst", kCounter}});
  work.Write("bad-input.txt", "1 click 1 2\n2 jump 3 4\n");
  const std::vector<std::vector<std::string>> cases = {
      {"--headless", "--frames", "x", game},
      {"--headless", "--input", work / "bad-input.txt", game},
      {"--headless", "--input", work / "missing.txt", game},
      {"--headless", work / "no-such-folder"},
  };
  for (const auto& args : cases) {
    PlayerResult r = RunPlayer(work, args);
    EXPECT_EQ(r.exit_code, 2) << args[1];
    EXPECT_NE(r.err.find("miraplayer: "), std::string::npos) << r.err;
  }
  PlayerResult r = RunPlayer(work, {"--headless", "--input", work / "bad-input.txt", game});
  EXPECT_NE(r.err.find("line 2"), std::string::npos) << r.err;
}

// Waits until a process other than this one holds the lock of a folder.
bool WaitUntilLocked(const std::string& folder) {
  for (int i = 0; i < 500; ++i) {
    platform::InstanceLock probe;
    if (!probe.Acquire(InstanceLockName(folder))) return true;
    probe.Release();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(HeadlessRun, ASecondPlayerForTheSameFolderEndsAtOnce) {
  TempDir work;
  std::string game = BuildTestGame(work, {{"mira.mpt", kProject}, {"start.mst", kCounter}});
  std::string other = BuildTestGame(work, {{"mira.mpt", kProject}, {"start.mst", kCounter}}, "other");
  pid_t first = StartPlayer(work, {"--headless", "--frame-ms", "1", "--trace", work / "trace.txt", game});
  ASSERT_TRUE(WaitUntilLocked(platform::AbsoluteHostPath(game)));
  std::string upper = game;
  upper.replace(upper.size() - 4, 4, "GAME");
  for (const std::string& spelling : {game, game + "/", upper}) {
    PlayerResult r = RunPlayer(work, {"--headless", "--frames", "5", "--dump-vars", work / "second.jsonl", "--trace",
                                      work / "trace.txt", spelling});
    EXPECT_EQ(r.exit_code, 0) << spelling;
    EXPECT_EQ(r.err, "") << spelling;
    EXPECT_FALSE(std::filesystem::exists(work / "second.jsonl")) << spelling;  // it never ran
  }
  PlayerResult beside = RunPlayer(work, {"--headless", "--frames", "5", "--dump-vars", work / "other.jsonl", other});
  EXPECT_EQ(beside.exit_code, 0) << beside.err;
  EXPECT_TRUE(std::filesystem::exists(work / "other.jsonl"));
  StopPlayer(first);
  // The second players left the running one's trace alone.
  EXPECT_EQ(work.Read("trace.txt").rfind("00000001 : start.msb(1)\n", 0), 0u);
  // The lock goes with the process that held it.
  PlayerResult after = RunPlayer(work, {"--headless", "--frames", "1", "--dump-vars", work / "after.jsonl", game});
  EXPECT_EQ(after.exit_code, 0) << after.err;
  EXPECT_TRUE(std::filesystem::exists(work / "after.jsonl"));
}

}  // namespace
}  // namespace mira::test
