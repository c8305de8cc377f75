// The settings dialog's window: its controls worked by keyboard and mouse, greying of the delay
// while the check box is ticked, and "/config" runs of a copy of the program that write (or,
// closed without OK, leave alone) the game.ini beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ini_file.h"
#include "player_run.h"
#include "shell/config_dialog.h"
#include "shell/dialog_painter.h"

namespace mira {
namespace {

// Windows virtual-key codes; the letter keys later on are passed as their upper-case characters,
// 'S' and 'D', which have the same values.
constexpr int32_t kTab = 0x09, kReturn = 0x0D, kShift = 0x10, kEscape = 0x1B, kSpace = 0x20, kHome = 0x24,
                  kLeft = 0x25, kRight = 0x27;

// One step of input: a key, or a left click (press and release) at a point, or a drag.
struct Step {
  // For the key kinds `a` is the key code; for Click, Press and Move, `a` and `b` are the x and y
  // of the point; Release uses neither.
  enum Kind { Key, KeyUp, Click, Press, Move, Release } kind;
  int32_t a = 0, b = 0;
};

// Feeds the steps to the dialog in order. A Click moves the pointer first, so the press and the
// release both land on the same control. A Press leaves the button held, so later Move and Release
// steps can test what happens when the pointer leaves a control or drags a thumb.
void Apply(TConfigDialog& d, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    switch (s.kind) {
      case Step::Key: d.KeyDown(s.a); break;
      case Step::KeyUp: d.KeyUp(s.a); break;
      case Step::Click:
        d.MouseMove(s.a, s.b);
        d.MouseDown(true);
        d.MouseUp(true);
        break;
      case Step::Press:
        d.MouseMove(s.a, s.b);
        d.MouseDown(true);
        break;
      case Step::Move: d.MouseMove(s.a, s.b); break;
      case Step::Release: d.MouseUp(true); break;
    }
  }
}

// Builds a key-down step; `b` stays 0.
Step K(int32_t vk) { return {Step::Key, vk}; }
Step Click(int32_t x, int32_t y) { return {Step::Click, x, y}; }

// Points inside the controls.
constexpr int32_t kCheckX = 20, kCheckY = 20, kOkX = 140, kOkY = 125, kCancelX = 225, kCancelY = 125;
// A height on the slider's track and x values near its two ends, used to click beside the thumb
// and to drag it.
constexpr int32_t kTrackY = 76, kTrackLeftEnd = 22, kTrackRightEnd = 194;

// Each case builds a new dialog from its own ini text, so no state carries over from one case to
// the next. With an empty ini the box starts ticked and the slider is at 5, its top end. Home
// shows the bottom end is 1.
TEST(ConfigDialog, KeyboardAndMouseWorkTheControlsAsInAWindowsDialog) {
  struct Case {
    const char* name;
    const char* ini;
    std::vector<Step> steps;
    bool showing, accepted, check;
    int32_t position;
  };
  // Sound unticked, so the slider is not greyed and starts at position 3, read from DelayTime=300.
  const char* const wave = "[Sound]\nDirectSound=0\nDelayTime=300\n";
  const Case cases[] = {
      {"Enter is OK", "", {K(kReturn)}, false, true, true, 5},
      {"Escape is Cancel", "", {K(kEscape)}, false, false, true, 5},
      {"S toggles the box", "", {K('S')}, true, false, false, 5},
      {"space toggles the focused box", "", {K(kSpace), K(kSpace), K(kSpace)}, true, false, false, 5},
      {"D then arrows move the slider", wave, {K('D'), K(kLeft), K(kLeft), K(kLeft)}, true, false, false, 1},
      {"the slider stops at its ends", wave, {K('D'), K(kRight), K(kRight), K(kRight)}, true, false, false, 5},
      {"Home", wave, {K('D'), K(kHome)}, true, false, false, 1},
      {"a greyed slider takes no keys", "", {K('D'), K(kLeft)}, true, false, true, 5},
      {"arrows move only a focused slider", wave, {K(kLeft)}, true, false, false, 3},
      {"Tab skips the greyed slider to OK", "", {K(kTab), K(kSpace)}, false, true, true, 5},
      {"Shift+Tab goes round to Cancel", "", {K(kShift), K(kTab), {Step::KeyUp, kShift}, K(kSpace)}, false, false,
       true, 5},
      {"Enter on a focused Cancel is Cancel", "", {K(kTab), K(kTab), K(kReturn)}, false, false, true, 5},
      {"a click on the box's caption toggles it", "", {Click(120, kCheckY)}, true, false, false, 5},
      {"click OK", wave, {Click(kOkX, kOkY)}, false, true, false, 3},
      {"click Cancel", wave, {Click(kCancelX, kCancelY)}, false, false, false, 3},
      {"a press that leaves the button does nothing",
       "",
       {{Step::Press, kOkX, kOkY}, {Step::Move, 10, 140}, {Step::Release}},
       true, false, true, 5},
      {"a click beside the thumb moves one page", wave, {Click(kTrackRightEnd, kTrackY)}, true, false, false, 4},
      {"the dragged thumb follows the pointer",
       "[Sound]\nDirectSound=0\nDelayTime=500\n",
       {{Step::Press, kTrackRightEnd, kTrackY}, {Step::Move, kTrackLeftEnd + 40, 140}, {Step::Release}},
       true, false, false, 2},
      {"a greyed slider ignores the mouse", "", {Click(kTrackLeftEnd, kTrackY)}, true, false, true, 5},
      {"nothing after closing", "", {K(kEscape), K('S'), Click(kOkX, kOkY)}, false, false, true, 5},
  };
  // SCOPED_TRACE puts the case's name on any failure inside the loop, so the failing case can be
  // found.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::IniFile ini;
    ini.Parse(c.ini);
    TConfigDialog d(ini);
    Apply(d, c.steps);
    EXPECT_EQ(d.Showing(), c.showing);
    EXPECT_EQ(d.Accepted(), c.accepted);
    EXPECT_EQ(d.Form().CheckSound(), c.check);
    EXPECT_EQ(d.Form().Position(), c.position);
  }
}

// The darkest pixel of an area: black text is drawn in black, greyed text in grey.
uint32_t Darkest(TCustomDIBX& s, const TRect& r) {
  // Start from the brightest channel value and keep the lowest red, green or blue value in the
  // area. A result of 0 means some pixel has a channel at full black.
  uint32_t darkest = 0xFF;
  for (int32_t y = r.Top; y < r.Bottom; ++y)
    for (int32_t x = r.Left; x < r.Right; ++x) {
      uint32_t p = s.GetPixel(x, y);
      darkest = std::min({darkest, p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF});
    }
  return darkest;
}

TEST(ConfigDialog, TheDelayIsGreyedWhileTheBoxIsTicked) {
  std::string why;
  // The painter can fail to set up; when it does, `why` holds the reason, and it is shown by the
  // assertion below.
  TDialogPainter painter(TConfigDialog::kWidth, TConfigDialog::kHeight, why);
  ASSERT_TRUE(painter.Ok()) << why;
  // The caption of the delay, the value text beside the slider, and the caption of the check box,
  // as pixel rectangles on the dialog.
  const TRect label{16, 44, 200, 60}, info{204, 68, 264, 86}, caption{34, 14, 200, 32};
  platform::IniFile ini;
  TConfigDialog d(ini);
  d.Draw(painter);
  EXPECT_FALSE(d.Changed());
  // With an empty ini the box is ticked, so its caption is black while the delay's texts are
  // greyed: none of their pixels goes below 0x70. The value text still has pixels darker than
  // 0xC0, so it is drawn, only in grey.
  EXPECT_EQ(Darkest(painter.Surface(), caption), 0u);
  EXPECT_GE(Darkest(painter.Surface(), label), 0x70u);
  EXPECT_GE(Darkest(painter.Surface(), info), 0x70u);
  EXPECT_LT(Darkest(painter.Surface(), info), 0xC0u);  // but there, in grey

  // 'S' unticks the box. This marks the dialog as changed, and the next draw shows the delay's
  // texts in black.
  d.KeyDown('S');
  EXPECT_TRUE(d.Changed());
  d.Draw(painter);
  EXPECT_EQ(Darkest(painter.Surface(), label), 0u);
  EXPECT_EQ(Darkest(painter.Surface(), info), 0u);
}

using test::PlayerResult;
using test::RunProgram;
using test::TempDir;

// A copy of the program in work/bin, with game.ini beside it when `ini` is given.
std::string InstallProgram(const TempDir& work, const char* ini) {
  // The copy makes `work/bin` the program's folder, and game.ini is read and written beside the
  // program.
  std::filesystem::create_directories(work / "bin");
  std::string program = work / "bin/miraplayer";
  std::filesystem::copy_file(MIRAPLAYER_PATH, program);
  if (ini) work.Write("bin/game.ini", ini);
  return program;
}

TEST(ConfigDialog, OkWritesGameIniBesideTheProgramAndTheRestLeaveItAlone) {
  // CRLF line ends, with a second section that every run must leave as it is.
  const char* const stored = "[Sound]\r\nDirectSound=0\r\nDelayTime=250\r\n[Other]\r\nKeep=1\r\n";
  struct Case {
    const char* name;
    const char* input;  // nullptr: none
    const char* frames;
    const char* ini_after;  // nullptr: unchanged
  };
  // Input lines give a frame number and an event. The expected files show that OK keeps [Other]
  // and adds an empty line before it. A stored delay of 250 is written back as 200 when only the
  // box was changed.
  const Case cases[] = {
      {"OK after moving the slider", "1 key D\n2 key right\n3 key return\n", nullptr,
       "[Sound]\r\nDirectSound=0\r\nDelayTime=300\r\n\r\n[Other]\r\nKeep=1\r\n"},
      {"OK by the mouse after ticking", "1 click 20 20\n2 click 140 125\n", nullptr,
       "[Sound]\r\nDirectSound=1\r\nDelayTime=200\r\n\r\n[Other]\r\nKeep=1\r\n"},
      {"Cancel", "1 key D\n2 key right\n3 key escape\n", nullptr, nullptr},
      {"no input: closed as by its close box", nullptr, nullptr, nullptr},
      {"frames run out before OK", "1 key D\n2 key right\n5 key return\n", "3", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir work;
    std::string program = InstallProgram(work, stored);
    std::vector<std::string> argv = {program, "--headless", "--screenshot", work / "dialog.png"};
    if (c.input) {
      work.Write("input.txt", c.input);
      argv.insert(argv.end(), {"--input", work / "input.txt"});
    }
    if (c.frames) argv.insert(argv.end(), {"--frames", c.frames});
    // Upper case checks that the argument is matched whatever its case.
    argv.push_back("/CONFIG");  // the argument compares ignoring case
    // The dialog's lock lies in the test's own folder, so that tests running at once do not meet.
    PlayerResult r = RunProgram(work, argv, {"XDG_RUNTIME_DIR=" + work.Path()});
    // Every case exits with 0, including Cancel and a run with no input.
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(work.Read("bin/game.ini"), c.ini_after ? c.ini_after : stored);
    // A screenshot is written in every case; bytes 1 to 3 of a PNG file are "PNG".
    EXPECT_EQ(work.Read("dialog.png").substr(1, 3), "PNG");
  }
}

TEST(ConfigDialog, WithoutGameIniOkWritesTheDefaultsAndAFileItCannotUseIsLeftAlone) {
  TempDir work;
  std::string program = InstallProgram(work, nullptr);
  work.Write("input.txt", "1 key return\n");
  std::vector<std::string> argv = {program, "--headless", "--input", work / "input.txt", "/config"};
  PlayerResult r = RunProgram(work, argv, {"XDG_RUNTIME_DIR=" + work.Path()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // With no game.ini, OK writes only the [Sound] section with the defaults: sound on and a delay
  // of 500.
  EXPECT_EQ(work.Read("bin/game.ini"), "[Sound]\r\nDirectSound=1\r\nDelayTime=500\r\n");

  // A game.ini that is there but cannot be read (too large to be settings) is not written over.
  const std::string huge = "[Sound]\r\n" + std::string(size_t(2) << 20, ';');
  work.Write("bin/game.ini", huge);
  r = RunProgram(work, argv, {"XDG_RUNTIME_DIR=" + work.Path()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("game.ini"), std::string::npos) << r.err;
  EXPECT_EQ(work.Read("bin/game.ini"), huge);

  // A folder where game.ini should be: OK cannot write, and says so.
  std::filesystem::remove(work / "bin/game.ini");
  // A directory at the file's path makes the write fail, which gives exit code 1 and an error that
  // names game.ini.
  std::filesystem::create_directories(work / "bin/game.ini");
  r = RunProgram(work, argv, {"XDG_RUNTIME_DIR=" + work.Path()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("game.ini"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace mira
