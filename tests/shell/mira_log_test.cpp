// The optional logging library beside the program: found, bound and given every trace line and
// the log's place; missing or broken, not missed. A copy of the program runs from a folder of
// the test's own, since the library is looked for beside the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "player_run.h"

namespace mira::test {
namespace {

const char* const kProject = "screen 64, 48\nstart \"start.msb\"\n";
const char* const kPage = "VarNew \"n\", kind=int, value=0\nLabel loop\nCalc n = n + 1\nWait duration=1\n"
                          "Jump \"start.msb\", label=loop\n";

// The program copied into work/bin, with `library` (a path, or bytes when not a file) beside it.
std::string InstallProgram(const TempDir& work, const std::string& library_bytes) {
  std::filesystem::create_directories(work / "bin");
  std::string program = work / "bin/miraplayer";
  std::filesystem::copy_file(MIRAPLAYER_PATH, program);
  // The media library goes with the program, as it is installed.
  std::filesystem::copy_file(std::filesystem::path(MIRAPLAYER_PATH).parent_path() / "libmira.so", work / "bin/libmira.so");
  if (!library_bytes.empty()) work.Write("bin/libMiraLog.so", library_bytes);
  return program;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(MiraLog, TheLibraryBesideTheProgramGetsEveryTraceLine) {
  TempDir work;
  std::string game = BuildTestGame(work, {{"mira.mpt", kProject}, {"start.mst", kPage}});
  std::string program = InstallProgram(work, ReadFile(MIRALOG_PATH));
  PlayerResult r = RunProgram(work, {program, "--headless", "--frames", "2", "--frame-ms", "255", "--trace",
                                     work / "trace.txt", game});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string lines[] = {"000000ff : start.msb(1)", "000000ff : start.msb(2)", "000000ff : start.msb(3)",
                               "000000ff : start.msb(4)", "000001fe : start.msb(5)", "000001fe : start.msb(2)",
                               "000001fe : start.msb(3)", "000001fe : start.msb(4)"};
  std::string trace, log = "init " + (work / "bin/dbglog.txt") + "\n";
  for (const std::string& line : lines) {
    trace += line + "\n";
    log += "write " + line + "\n";
  }
  log += "final\n";
  EXPECT_EQ(work.Read("trace.txt"), trace);
  // The log lies beside the program, not in the game folder.
  EXPECT_EQ(work.Read("bin/dbglog.txt"), log);
  EXPECT_FALSE(std::filesystem::exists(game + "/dbglog.txt"));

  // Without --trace the library alone gets the lines.
  std::filesystem::remove(work / "bin/dbglog.txt");
  r = RunProgram(work, {program, "--headless", "--frames", "2", "--frame-ms", "255", game});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(work.Read("bin/dbglog.txt"), log);
}

TEST(MiraLog, AMissingOrBrokenLibraryChangesNothing) {
  for (const std::string& library : {std::string(), std::string("not a library")}) {
    SCOPED_TRACE(library);
    TempDir work;
    std::string game = BuildTestGame(work, {{"mira.mpt", kProject}, {"start.mst", kPage}});
    std::string program = InstallProgram(work, library);
    PlayerResult r = RunProgram(work, {program, "--headless", "--frames", "1", "--frame-ms", "255", "--trace",
                                       work / "trace.txt", game});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(work.Read("trace.txt").substr(0, 24), "000000ff : start.msb(1)\n");
    EXPECT_FALSE(std::filesystem::exists(work / "bin/dbglog.txt"));
  }
}

}  // namespace
}  // namespace mira::test
