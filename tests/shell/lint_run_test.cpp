// --lint: a game checked without running it, on a sound game and on damaged copies.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/png_encoder.h"
#include "player_run.h"

namespace mira::test {
namespace {

const char* const kProject = R"(title "lint"
screen 64, 48
start "start.msb"
)";
// Names written out are checked; the image whose name is built from a variable is not.
const char* const kStart = R"(VarNew "which", kind=str, value="pic"
ImgNew name="a", source="pic.png"
ImgNew name="b", source=which ~ ".rim"
Button name="c", onselect="sub.msb:there"
Call "sub.msb", label=there
Jump "sub.msb", label=there
Wait
)";
const char* const kSub = R"(Label there
Wait
)";

// The game built, with its picture added to the loose files and the archive.
std::string BuildLintGame(TempDir& work, const std::string& start) {
  const std::string game = BuildTestGame(work, {{"mira.mpt", kProject}, {"start.mst", start}, {"sub.mst", kSub}});
  const uint8_t pixels[4] = {0, 0, 255, 0};
  std::string png, error;
  EXPECT_TRUE(platform::EncodePng(pixels, 4, 1, 1, png, error)) << error;
  work.Write("loose-game/pic.png", png);
  RepackTestGame(work);
  return game;
}

TEST(LintRun, ASoundGameHasNoProblemsAndListsWhatIsBuiltAtRunTime) {
  TempDir work;
  const std::string game = BuildLintGame(work, kStart);
  PlayerResult r = RunPlayer(work, {"--lint", game});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "not checked: 1 names built at run time\n"
            "  start.msb:2 ImgNew: PR_SOURCE\n"
            "2 pages, 9 commands: no problems\n");
}

TEST(LintRun, DamagedCopiesReportExactlyTheirProblemsWithTheirPlaces) {
  TempDir work;
  const std::string game =
      BuildLintGame(work, std::string(kStart) + "Call \"gone.msb\"\nJump \"sub.msb\", target=99\n"
                                            "Button name=\"d\", onselect=\"sub.msb:nowhere\"\n");
  // The picture goes, and a page nobody calls becomes unreadable.
  std::filesystem::remove(work / "loose-game/pic.png");
  const std::string page = work.Read("loose-game/sub.msb");
  work.Write("loose-game/broken.msb", page.substr(0, page.size() - 5));
  RepackTestGame(work);
  PlayerResult r = RunPlayer(work, {"--lint", game});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  const std::string& out = r.out;
  // The reader's own message (Japanese) follows the place of the unreadable page.
  ASSERT_EQ(out.rfind("broken.msb: the page cannot be read: broken.msb:", 0), 0u) << out;
  EXPECT_EQ(out.substr(out.find('\n') + 1, out.find("not checked") - out.find('\n') - 1),
            "start.msb:1 ImgNew: PR_SOURCE \"pic.png\" is missing\n"
            "start.msb:7 Call: page \"gone.msb\" is missing\n"
            "start.msb:8 Jump: target 99 is outside page \"sub.msb\" (2 commands)\n"
            "start.msb:9 Button: PR_ONSELECT label \"nowhere\" is missing in \"sub.msb\"\n")
      << out;
  EXPECT_NE(out.find("2 pages, 12 commands: 5 problems\n"), std::string::npos) << out;
}

TEST(LintRun, AFolderThatIsNoGameIsAUsageError) {
  TempDir work;
  PlayerResult r = RunPlayer(work, {"--lint", work / "nothing-here"});
  EXPECT_EQ(r.exit_code, 2);
}

}  // namespace
}  // namespace mira::test
