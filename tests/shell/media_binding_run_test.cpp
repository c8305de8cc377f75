// The media library beside the program: a copy of the program runs from a folder of the test's
// own with the library there, missing, or of another version. Without a usable library the game
// runs on without sound after one line on stderr.
#include <gtest/gtest.h>

#include <filesystem>

#include "player_run.h"

namespace mira::test {
namespace {

const char* const kProject = "screen 64, 48\nstart \"start.msb\"\n";
const char* const kPage = "VarNew \"n\", kind=int, value=0\nLabel loop\nCalc n = n + 1\nWait duration=1\n"
                          "Jump \"start.msb\", label=loop\n";

std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

TEST(MediaBinding, AMissingOrOtherLibraryIsSaidOnceAndTheGameRuns) {
  const std::string built = (std::filesystem::path(MIRAPLAYER_PATH).parent_path() / "libmira.so").string();
  struct Case {
    const char* library;  // copied beside the program; "" for none
    std::string said;     // the whole of stderr
  } cases[] = {
      {"", U8(u8"miraplayer: libmira.so: ファイルがありません; the game runs without sound\n")},
      {OLDMIRA_PATH, U8(u8"miraplayer: libmira.soのバージョンがあいません; the game runs without sound\n")},
      {"built", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library);
    TempDir work;
    std::string game = BuildTestGame(work, {{"mira.mpt", kProject}, {"start.mst", kPage}});
    std::filesystem::create_directories(work / "bin");
    const std::string program = work / "bin/miraplayer";
    std::filesystem::copy_file(MIRAPLAYER_PATH, program);
    const std::string library = std::string(c.library) == "built" ? built : c.library;
    if (!library.empty()) std::filesystem::copy_file(library, work / "bin/libmira.so");
    PlayerResult r = RunProgram(work, {program, "--headless", "--frames", "3", "--dump-vars", work / "vars.jsonl", game});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, c.said);
    EXPECT_NE(work.Read("vars.jsonl").find("\"values\": [3]"), std::string::npos);
  }
}

}  // namespace
}  // namespace mira::test
