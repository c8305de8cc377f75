// The shell's pieces on their own: the command line, scripted input, game.ini and the lock name,
// the instance lock, and PNG writing.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/image_codecs.h"
#include "platform/ini_file.h"
#include "platform/instance_lock.h"
#include "platform/png_encoder.h"
#include "support/temp_dir.h"
#include "scene/mira_base.h"
#include "scene/mira_base_list.h"
#include "shell/form_config.h"
#include "shell/game_ini.h"
#include "shell/input_script.h"
#include "shell/options.h"

namespace mira {
namespace {

// The options and the plain arguments may be mixed: each option takes the word after it when it
// needs a value, and every other word, in order, goes to args.
TEST(ShellOptions, ParsesOptionsAndArgumentsInAnyOrder) {
  TShellOptions o;
  std::string error;
  ASSERT_TRUE(ParseShellOptions({"game", "--headless", "--frames", "30", "--frame-ms", "20", "--answer", "cancel",
                                 "--screenshot", "s.png", "more", "--dump-vars", "v", "--trace", "t", "--input",
                                 "i", "--cdrom", "cd", "--scale", "3", "--fullscreen"},
                                o, error))
      << error;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 30);
  EXPECT_EQ(o.frame_ms, 20);
  // The word "cancel" for --answer is stored as the number 2.
  EXPECT_EQ(o.answer, 2);
  EXPECT_EQ(o.screenshot, "s.png");
  EXPECT_EQ(o.dump_vars, "v");
  EXPECT_EQ(o.trace, "t");
  EXPECT_EQ(o.input, "i");
  EXPECT_EQ(o.cdrom, std::vector<std::string>{"cd"});
  EXPECT_EQ(o.scale, 3);
  EXPECT_TRUE(o.fullscreen);
  EXPECT_EQ(o.args, (std::vector<std::string>{"game", "more"}));
  // A second parse into the same options starts over from the defaults, so frames is back to -1
  // here; "--" ends the options, and a word after it that looks like one becomes an argument.
  ASSERT_TRUE(ParseShellOptions({"--", "--odd-folder"}, o, error));
  EXPECT_EQ(o.args, std::vector<std::string>{"--odd-folder"});
  EXPECT_EQ(o.frames, -1);  // until the game ends
}

TEST(ShellOptions, RejectsBadCommandLines) {
  const std::vector<std::vector<std::string>> bad = {
      {"--frames"},                  // value missing
      {"--frames", "-1"},            // negative
      {"--frames", "12x"},           // trailing junk
      {"--frame-ms", "0"},           // no time would pass
      {"--frame-ms", "3001"},        // longer than the loop counts as game time
      {"--answer", "3"},             // not a button
      {"--answer", "maybe"},
      {"--scale", "0"},              // no window
      {"--scale", "big"},
      {"--fullscreen-please"},       // unknown option
  };
  // Each bad line must fail and also leave a message; args[0] in the output tells which case
  // failed.
  for (const auto& args : bad) {
    TShellOptions o;
    std::string error;
    EXPECT_FALSE(ParseShellOptions(args, o, error)) << args[0];
    EXPECT_FALSE(error.empty()) << args[0];
  }
}

TEST(InputScript, ParsesEveryEventKind) {
  std::vector<TInputEvent> events;
  std::string error;
  // Comments, blank lines and CRLF endings are skipped, and one script line can yield several
  // events, so the list below is longer than the script.
  ASSERT_TRUE(ParseInputScript("# comment\n\n3 click 10 20\r\n4 rclick 1 2\n5 down 3 4 right\n6 up right\n"
                               "7 move 5 6\n8 wheel down\n9 key return\n9 key 0x41\n10 keyup z\n"
                               "11 press right\n11 release\n12 focus off\n12 focus on\n13 shortcut return\n"
                               "14 menu 1\n14 menu none\n15 key pagedown\n15 keyup f12\n",
                               events, error))
      << error;
  using K = TInputEvent::Kind;
  struct Want {
    int64_t frame;
    K kind;
    int32_t x, y;
    bool right;
    int32_t vk;
  };
  // A click becomes Move, Down and Up at one frame and point; rclick is the same with right set.
  // Focus and wheel carry their on/down state in right. Key names map to codes (return 13,
  // pagedown 34, f12 123), a lower-case letter reads as its capital, and "menu none" gives -1.
  const std::vector<Want> want = {
      {3, K::Move, 10, 20, false, 0}, {3, K::Down, 10, 20, false, 0}, {3, K::Up, 10, 20, false, 0},
      {4, K::Move, 1, 2, false, 0},   {4, K::Down, 1, 2, true, 0},    {4, K::Up, 1, 2, true, 0},
      {5, K::Move, 3, 4, true, 0},    {5, K::Down, 3, 4, true, 0},    {6, K::Up, 0, 0, true, 0},
      {7, K::Move, 5, 6, false, 0},   {8, K::Wheel, 0, 0, true, 0},   {9, K::Key, 0, 0, false, 13},
      {9, K::Key, 0, 0, false, 0x41}, {10, K::KeyUp, 0, 0, false, 'Z'}, {11, K::Down, 0, 0, true, 0},
      {11, K::Up, 0, 0, false, 0},    {12, K::Focus, 0, 0, false, 0},  {12, K::Focus, 0, 0, true, 0},
      {13, K::Shortcut, 0, 0, false, 13}, {14, K::Menu, 0, 0, false, '1'}, {14, K::Menu, 0, 0, false, -1},
      {15, K::Key, 0, 0, false, 34},  {15, K::KeyUp, 0, 0, false, 123}};
  ASSERT_EQ(events.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(events[i].frame, want[i].frame);
    EXPECT_EQ(events[i].kind, want[i].kind);
    // Coordinates are compared only for Move and Down, so the Up of a click is not held to the
    // point given in the table.
    if (want[i].kind == K::Move || want[i].kind == K::Down) {
      EXPECT_EQ(events[i].x, want[i].x);
      EXPECT_EQ(events[i].y, want[i].y);
    }
    // The right flag means nothing for Move, Shortcut and Menu, so it is not compared for them.
    if (want[i].kind != K::Move && want[i].kind != K::Shortcut && want[i].kind != K::Menu) {
      EXPECT_EQ(events[i].right, want[i].right);
    }
    EXPECT_EQ(events[i].vk, want[i].vk);
  }
}

TEST(InputScript, NamesTheLineOfABadEvent) {
  // The recording-only kinds (seed, time, check, date) are here as well, each with a bad argument.
  const std::vector<std::string> bad = {"click 1 2",  "1 click 1",      "1 click 1 2 3", "1 tap 1 2",
                                        "-1 move 0 0", "1 key 256",     "1 key nokey",   "1 wheel left",
                                        "1 up middle", "1 move 1 99999999", "x move 1 1",
                                        "1 focus", "1 menu", "1 press 1 2", "1 time 5 x", "1 check 12 zz",
                                        "seed -1", "1 date 2026 1 1"};
  for (const std::string& line : bad) {
    std::vector<TInputEvent> events;
    std::string error;
    EXPECT_FALSE(ParseInputScript("1 move 0 0\n" + line + "\n", events, error)) << line;
    EXPECT_EQ(error.rfind("line 2:", 0), 0u) << error;
  }
}

// A recording writes keys by KeyText; every code must read back as itself.
TEST(InputScript, EveryKeyARecordingWritesReadsBackAsTheSameKey) {
  // All 256 codes are tried, so any code that KeyText writes in a form the parser cannot read
  // fails here.
  for (int32_t vk = 0; vk < 256; ++vk) {
    std::vector<TInputEvent> events;
    std::string error;
    ASSERT_TRUE(ParseInputScript("1 key " + KeyText(vk) + "\n", events, error)) << vk << ": " << error;
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].vk, vk) << KeyText(vk);
  }
}

TEST(InputScript, DeliversEachFramesEventsOnceInScriptOrder) {
  std::vector<TInputEvent> events;
  std::string error;
  // The script is out of frame order and has two events at frame 2; the player sorts them by
  // frame.
  ASSERT_TRUE(ParseInputScript("5 move 7 8\n2 down 1 1\n2 up\n0 move 3 3\n", events, error));
  TInputPlayer player(std::move(events));
  TMiraBaseList scene(64, 48);
  player.Deliver(1, scene);  // frame 0's event comes before the first frame
  EXPECT_EQ(scene.ActiveScreen()->MouseX, 3);
  // Passing frame n delivers the events up to and including n that have not gone yet: 1 brings
  // frame 0's move, 2 brings the press and release, 4 brings nothing, and 5 brings the move that
  // comes first in the script.
  player.Deliver(2, scene);
  EXPECT_EQ(scene.ActiveScreen()->MouseX, 1);
  EXPECT_EQ(scene.ActiveScreen()->LeftClick, 1);  // pressed and released before the frame: a click
  EXPECT_EQ(scene.ActiveScreen()->LeftHeld, 0);
  player.Deliver(4, scene);
  EXPECT_EQ(scene.ActiveScreen()->MouseX, 1);
  player.Deliver(5, scene);
  EXPECT_EQ(scene.ActiveScreen()->MouseX, 7);
  EXPECT_EQ(scene.ActiveScreen()->MouseY, 8);
}

TEST(GameIni, DelayTimeIsRoundedDownAndHeldTo100To500) {
  // The value is rounded down to a multiple of 100 and then held in range: 599 gives 500, 250
  // gives 200, 50 and -250 give 100.
  const std::vector<std::pair<int32_t, int32_t>> cases = {{250, 200}, {50, 100},  {1200, 500}, {500, 500},
                                                          {599, 500}, {100, 100}, {-250, 100}, {0, 100}};
  for (auto [stored, applied] : cases) EXPECT_EQ(NormalisedDelayTime(stored), applied) << stored;
}

TEST(GameIni, ReadsTheSoundSectionAndKeepsDefaultsForWhatIsMissing) {
  struct Case {
    const char* text;
    bool direct_sound;
    int32_t delay;
  };
  // The defaults are sound on and 500. Section and key names match in any case, spaces around them
  // are trimmed, "$" reads hexadecimal ($12C is 300), and a key outside [Sound] is not read.
  const Case cases[] = {
      {"", true, 500},
      {"[Sound]\nDirectSound=0\nDelayTime=250\n", false, 200},
      {"; settings\r\n[sound]\r\n directsound = 1 \r\ndelaytime=$12C\r\n", true, 300},
      {"[Other]\nDelayTime=100\n[Sound]\nDirectSound=yes\n", true, 500},  // not a number: the default
      {"[Sound]\nDelayTime=99999999999\n", true, 500},
  };
  for (const Case& c : cases) {
    platform::IniFile ini;
    ini.Parse(c.text);
    TSoundSettings s;
    ApplyGameIni(ini, s);
    EXPECT_EQ(s.direct_sound, c.direct_sound) << c.text;
    EXPECT_EQ(s.delay_time, c.delay) << c.text;
  }
}

// A key that is already there is rewritten in place with its own spelling kept. A new key goes to
// the end of its section and a new section to the end of the text. Comments are not kept, and the
// text is written with CRLF and a blank line between sections.
TEST(IniFile, WritesKeepTheFilesSectionsAndKeysInOrder) {
  platform::IniFile ini;
  ini.Parse("; comment\r\n[Other]\r\nA=1\r\n[sound]\r\ndelaytime = 250\r\nKeep=x\r\n");
  ini.WriteInteger("Sound", "DelayTime", 300);  // found whatever the case of its names
  ini.WriteBool("SOUND", "DirectSound", false);
  ini.WriteString("New", "Key", "v");
  EXPECT_EQ(ini.Text(), "[Other]\r\nA=1\r\n\r\n[sound]\r\ndelaytime=300\r\nKeep=x\r\nDirectSound=0\r\n\r\n"
                        "[New]\r\nKey=v\r\n");
  platform::IniFile again;
  again.Parse(ini.Text());
  EXPECT_EQ(again.ReadInteger("Sound", "DelayTime", 0), 300);
  EXPECT_FALSE(again.ReadBool("Sound", "DirectSound", true));
  EXPECT_EQ(again.ReadString("new", "KEY", ""), "v");
  EXPECT_EQ(again.ReadString("Other", "A", ""), "1");
}

TEST(IniFile, SavesToTheDiskAndSaysWhyItCannot) {
  test::TempDir work;
  platform::IniFile ini;
  ini.WriteInteger("Sound", "DelayTime", 200);
  std::string error;
  ASSERT_TRUE(ini.Save(work / "game.ini", error)) << error;
  EXPECT_EQ(work.Read("game.ini"), "[Sound]\r\nDelayTime=200\r\n");
  // A folder that does not exist makes Save fail and fill in the error.
  EXPECT_FALSE(ini.Save(work / "no-such-folder/game.ini", error));
  EXPECT_FALSE(error.empty());
}

TEST(FormConfig, OpensOnGameIniAndWritesBackOnOk) {
  struct Case {
    const char* text;
    bool check;
    int32_t position;
  };
  // The slider position is the normalised delay divided by 100, so 250 shows as 2 and -300 as 1.
  // The delay control is enabled only when the sound box is unchecked.
  const Case cases[] = {{"", true, 5},
                        {"[Sound]\nDirectSound=0\nDelayTime=250\n", false, 2},  // shown as it stands
                        {"[Sound]\nDelayTime=50\n", true, 1},
                        {"[Sound]\nDelayTime=1200\n", true, 5},
                        {"[Sound]\nDelayTime=-300\n", true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    platform::IniFile ini;
    ini.Parse(c.text);
    TFormConfig form(ini);
    EXPECT_EQ(form.CheckSound(), c.check);
    EXPECT_EQ(form.Position(), c.position);
    EXPECT_EQ(form.DelayEnabled(), !c.check);
  }
  platform::IniFile ini;
  TFormConfig form(ini);
  form.SetCheckSound(false);
  form.SetPosition(3);
  EXPECT_TRUE(form.DelayEnabled());
  EXPECT_EQ(form.DelayLabel(), "300ms");
  // Positions past either end are labelled as the nearest end (9 as 500ms, 0 as 100ms), and the
  // value WriteTo stores for position 0 applies as 100.
  form.SetPosition(9);
  EXPECT_EQ(form.DelayLabel(), "500ms");
  form.SetPosition(0);
  EXPECT_EQ(form.DelayLabel(), "100ms");
  form.WriteTo(ini);
  TSoundSettings applied;
  ApplyGameIni(ini, applied);
  EXPECT_FALSE(applied.direct_sound);
  EXPECT_EQ(applied.delay_time, 100);
}

TEST(InstanceLockName, OneNamePerFolderWhateverItsSpelling) {
  // ASCII letters become capitals, repeated and trailing slashes go, a backslash becomes "-", and
  // "-" is added at the end.
  EXPECT_EQ(InstanceLockName("/games/one"), "/GAMES/ONE-");
  EXPECT_EQ(InstanceLockName("/games/one/"), "/GAMES/ONE-");
  EXPECT_EQ(InstanceLockName("/Games/One//"), "/GAMES/ONE-");
  EXPECT_EQ(InstanceLockName("/config"), "/CONFIG-");
  EXPECT_EQ(InstanceLockName("/games/a\\b"), "/GAMES/A-B-");
  // Host paths are UTF-8, whose other characters stay whole.
  auto u8 = [](const char8_t* t) { return std::string(reinterpret_cast<const char*>(t)); };
  EXPECT_EQ(InstanceLockName(u8(u8"/ゲーム/one")), u8(u8"/ゲーム/ONE-"));
  EXPECT_NE(InstanceLockName("/games/one"), InstanceLockName("/games/two"));
}

TEST(InstanceLock, HeldOncePerNameUntilReleased) {
  // The process id in the name keeps test runs that happen at the same time from sharing a lock.
  const std::string name = "/MIRATEST-" + std::to_string(::getpid()) + "/LOCK-";
  platform::InstanceLock first, second, other;
  ASSERT_TRUE(first.Acquire(name));
  // While first holds the name, a second holder is refused; another name is still free, and the
  // name can be taken again after Release.
  EXPECT_FALSE(second.Acquire(name));
  EXPECT_TRUE(other.Acquire(name + "OTHER-"));
  first.Release();
  EXPECT_TRUE(second.Acquire(name));
  // Names that differ only in characters the file name must escape keep separate files.
  EXPECT_NE(platform::InstanceLock::LockFilePath("/A/B-"), platform::InstanceLock::LockFilePath("/A-B/"));
  std::string long_name(1000, 'A');
  std::string path = platform::InstanceLock::LockFilePath(long_name);
  // The last part of the path stays under 256 characters even for a 1000-character name, yet still
  // differs when one more character is added.
  EXPECT_LT(path.size() - path.rfind('/'), 256u);
  EXPECT_NE(path, platform::InstanceLock::LockFilePath(long_name + "B"));
}

TEST(PngEncoder, RoundTripsThroughTheDecoderAndIsStable) {
  // Two rows of 0x00RRGGBB with padding between them.
  const uint32_t rows[2][4] = {{0x00FF0000, 0x0000FF00, 0x000000FF, 0xDEADBEEF},
                               {0x00123456, 0x00FFFFFF, 0x00000000, 0xDEADBEEF}};
  std::string png, again, error;
  // The stride is 16 bytes but the width is 3, so the fourth word of each row is padding and is
  // not encoded. Encoding twice must give the same bytes.
  ASSERT_TRUE(platform::EncodePng(reinterpret_cast<const uint8_t*>(rows), sizeof rows[0], 3, 2, png, error)) << error;
  ASSERT_TRUE(platform::EncodePng(reinterpret_cast<const uint8_t*>(rows), sizeof rows[0], 3, 2, again, error));
  EXPECT_EQ(png, again);
  platform::DecodedImage img;
  ASSERT_TRUE(platform::DecodePng(reinterpret_cast<const uint8_t*>(png.data()), png.size(), img, error)) << error;
  ASSERT_EQ(img.width, 3);
  ASSERT_EQ(img.height, 2);
  // The top byte of each pixel is not kept, so the decoded image has no alpha.
  EXPECT_TRUE(img.alpha.empty());
  // The decoder gives blue, green and red in that order: 0x00123456 reads back as 56 34 12.
  const std::vector<uint8_t> bgr = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00,
                                    0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00};
  EXPECT_EQ(img.bgr, bgr);
  // An image with a width of 0 is refused.
  EXPECT_FALSE(platform::EncodePng(reinterpret_cast<const uint8_t*>(rows), 16, 0, 2, png, error));
}

}  // namespace
}  // namespace mira
