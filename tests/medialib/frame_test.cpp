// The library frame and the rules every export shares: version, calls before initialisation,
// null, stale and foreign handles, slot limits and reuse.
#include <gtest/gtest.h>

#include "medialib/library_fixture.h"

namespace mira::test {
namespace {

// A default-layout WAV of a short ramp; the tests below expect 40 bytes of sound data from it.
std::string TinyWav() {
  WavLayout layout;
  return MakeWav(layout, PcmBytes(Ramp(10, 2)));
}

// Without the fixture the library is not initialised. Every add, even of a valid stream, answers
// handle 0, every query answers 0, and miraFinal may still be called.
TEST(LibraryFrame, AnswersItsVersionAndNothingElseBeforeInit) {
  EXPECT_EQ(miraVersion(), 108);
  MemoryStream stream{TinyWav()};
  EXPECT_EQ(miraOggmanAdd(&stream, 0), 0u);
  EXPECT_EQ(miraOggStrmanAdd(&stream, 0), 0u);
  EXPECT_EQ(miraVidmanAdd(nullptr, nullptr, 1), 0u);
  EXPECT_EQ(miraWmpmanAdd(nullptr, 0), 0u);
  EXPECT_EQ(miraOggIsEnd(0), 0);
  EXPECT_EQ(miraOggmanGetCount(), 0);
  EXPECT_EQ(miraOggmanUpdate(), 0);
  EXPECT_EQ(miraScreenGetVideoModeCount(), 0);
  miraFinal();  // harmless when not initialised
}

using LibraryHandles = LibraryTest;

// All calls run while the array is built, before any check. A null handle reads as ended, and
// VideoIsPaused and VideoIsPlaying answer 1, as does OggmanDel. Play, volume, length, size and
// read answer 0.
TEST_F(LibraryHandles, NullHandlesAnswerAsTheInterfaceSays) {
  struct Case {
    const char* name;
    int32_t got, want;
  } cases[] = {
      {"OggIsEnd", miraOggIsEnd(0), 1},          {"OggIsPlaying", miraOggIsPlaying(0), 0},
      {"OggPlay", miraOggPlay(0), 0},            {"OggSetVol", miraOggSetVol(0, -100), 0},
      {"OggGetLen", miraOggGetLen(0), 0},        {"OggmanDel", miraOggmanDel(0), 1},
      {"WmpIsEnd", miraWmpIsEnd(0), 1},          {"WmpPlay", miraWmpPlay(0), 0},
      {"VideoIsEnd", miraVideoIsEnd(0), 1},      {"VideoIsPaused", miraVideoIsPaused(0), 1},
      {"VideoIsPlaying", miraVideoIsPlaying(0), 1}, {"VideoPlay", miraVideoPlay(0), 0},
      {"VideoGetLen", miraVideoGetLen(0), 0},    {"StrGetSize", miraOggStrGetSize(0), 0},
      {"StrRead", miraOggStrRead(0, nullptr, 4), 0}, {"ScreenModes", miraScreenGetVideoModeCount(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

// A handle from one table is unknown to every other table, which answers as for a null handle.
TEST_F(LibraryHandles, DeletedAndForeignHandlesAnswerAsNullOnes) {
  uint32_t sound = AddSound(TinyWav());
  uint32_t stream = miraOggStrmanAdd(Stream(TinyWav()), 0);
  uint32_t video = miraVidmanAdd(nullptr, nullptr, 1);
  uint32_t wmp = miraWmpmanAdd(nullptr, 0);
  ASSERT_NE(sound, 0u);
  ASSERT_NE(stream, 0u);
  // The volume is stored and read back in the same units it was set in.
  EXPECT_EQ(miraOggSetVol(sound, -500), 1);
  EXPECT_EQ(miraOggGetVol(sound), -500);
  EXPECT_EQ(miraOggStrGetSize(stream), 40);

  // Each handle given to the other tables.
  for (uint32_t foreign : {stream, video, wmp}) {
    EXPECT_EQ(miraOggIsEnd(foreign), 1);
    EXPECT_EQ(miraOggSetVol(foreign, -100), 0);
    EXPECT_EQ(miraOggGetBuffSize(foreign), 0);
  }
  EXPECT_EQ(miraOggStrGetSize(sound), 0);
  EXPECT_EQ(miraVideoIsPlaying(sound), 1);
  EXPECT_EQ(miraWmpGetVol(sound), 0);
  // Deleting through the wrong table leaves the stream alive, as its unchanged size shows.
  miraOggmanDel(stream);  // not in its table: ignored
  EXPECT_EQ(miraOggStrGetSize(stream), 40);

  // Once deleted, the old handles read as null ones: ended, volume 0, Play refused.
  miraOggmanDel(sound);
  miraOggStrmanDel(stream);
  EXPECT_EQ(miraOggIsEnd(sound), 1);
  EXPECT_EQ(miraOggGetVol(sound), 0);
  EXPECT_EQ(miraOggPlay(sound), 0);
  EXPECT_EQ(miraOggStrGetSize(stream), 0);
  EXPECT_EQ(miraOggmanGetCount(), 0);

  // The slot is used again, under a new handle; the old one stays dead.
  uint32_t again = AddSound(TinyWav());
  // The freed slot comes back under a different handle. Deleting the stale handle at 260 leaves
  // the new sound in place, so the count stays 1.
  EXPECT_NE(again, sound);
  EXPECT_EQ(miraOggGetBuffSize(again), 40);
  EXPECT_EQ(miraOggGetBuffSize(sound), 0);
  miraOggmanDel(sound);
  EXPECT_EQ(miraOggmanGetCount(), 1);
}

// miraFinal kills every handle. After a new Init, fresh handles differ from old ones and the old
// ones stay dead. TearDown calls miraFinal once more.
TEST_F(LibraryHandles, HandlesDoNotOutliveTheLibrary) {
  uint32_t old = AddSound(TinyWav());
  miraFinal();
  EXPECT_EQ(miraOggGetBuffSize(old), 0);
  Init();
  uint32_t fresh = AddSound(TinyWav());
  EXPECT_NE(fresh, old);
  EXPECT_EQ(miraOggGetBuffSize(fresh), 40);
  EXPECT_EQ(miraOggGetBuffSize(old), 0);
}

// miraInit is given the address of device_, so the library reads the device pointer only when a
// sound is made. Here it is null at Init and filled afterwards.
TEST_F(LibraryHandles, TheCallersDeviceIsReadWhenASoundIsMade) {
  miraFinal();
  device_ = nullptr;
  Init();
  device_ = const_cast<MiraMixerApi*>(mixer_.Api());  // filled after initialisation, before the first sound
  uint32_t h = AddSound(TinyWav());
  EXPECT_EQ(mixer_.VoiceCount(), 2) << "the sound and the silence that keeps the device running";
  miraOggmanDel(h);
  EXPECT_EQ(mixer_.VoiceCount(), 1);
  miraFinal();
  EXPECT_EQ(mixer_.VoiceCount(), 0);
}

// Each table is filled to its slot count, and one more add answers 0. Freeing slot 17 lets one add
// succeed with a new handle in the same slot, after which the table is full again. handles[17] is
// replaced so that every live handle is deleted at the end.
TEST_F(LibraryHandles, TablesHoldTheirSlotCountsAndReuseTheFirstFreedSlot) {
  struct Table {
    const char* name;
    int slots;
    std::function<uint32_t()> add;
    std::function<void(uint32_t)> del;
  } tables[] = {
      {"sounds", 256, [&] { return AddSound(TinyWav()); }, [](uint32_t h) { miraOggmanDel(h); }},
      {"streams", 256, [&] { return miraOggStrmanAdd(Stream(TinyWav()), 0); }, [](uint32_t h) { miraOggStrmanDel(h); }},
      {"videos", 50, [] { return miraVidmanAdd(nullptr, nullptr, 0); }, [](uint32_t h) { miraVidmanDel(h); }},
      {"wmp", 256, [] { return miraWmpmanAdd(nullptr, 0); }, [](uint32_t h) { miraWmpmanDel(h); }},
  };
  for (const Table& t : tables) {
    std::vector<uint32_t> handles;
    for (int i = 0; i < t.slots; ++i) handles.push_back(t.add());
    EXPECT_EQ(std::count(handles.begin(), handles.end(), 0u), 0) << t.name;
    EXPECT_EQ(t.add(), 0u) << t.name << ": one more than the table holds";
    t.del(handles[17]);
    uint32_t reused = t.add();
    EXPECT_NE(reused, 0u) << t.name;
    EXPECT_NE(reused, handles[17]) << t.name;
    // The bits under 0x1ff are taken to name the slot: they match while the whole handle differs.
    EXPECT_EQ(reused & 0x1ff, handles[17] & 0x1ff) << t.name << ": the freed slot is taken";
    EXPECT_EQ(t.add(), 0u) << t.name;
    handles[17] = reused;
    for (uint32_t h : handles) t.del(h);
  }
  EXPECT_EQ(miraOggmanGetCount(), 0);
}

// A video file that cannot be opened still gets a player. Play answers 1, yet the player never
// plays, reads as ended, and has no length and no DC. Auto-repeat is still stored.
TEST_F(LibraryHandles, VideoAndWindowsMediaFilesThatCannotBeOpenedGivePlayersThatNeverPlay) {
  char name[] = "MOVIE.WMV";  // no such file
  uint32_t video = miraVidmanAdd(name, nullptr, 0);
  EXPECT_STREQ(name, "MOVIE.WMV");  // read in a lower-cased copy, never changed
  EXPECT_EQ(miraVideoPlay(video), 1);
  EXPECT_EQ(miraVideoIsPlaying(video), 0);
  EXPECT_EQ(miraVideoIsEnd(video), 1);
  EXPECT_EQ(miraVideoIsPaused(video), 1);  // a Windows Media name gives a bitmap video
  EXPECT_EQ(miraVideoGetLen(video), 0);
  EXPECT_EQ(miraVideoGetDC(video), nullptr);
  EXPECT_EQ(miraVideoSetAutoRepeat(video, 1), 1);
  EXPECT_EQ(miraVideoGetAutoRepeat(video), 1);

  // Four arbitrary bytes still give a Windows Media handle; it never plays but keeps its volume.
  uint32_t wmp = miraWmpmanAdd("data", 4);
  EXPECT_NE(wmp, 0u);
  EXPECT_EQ(miraWmpPlay(wmp), 0);
  EXPECT_EQ(miraWmpIsEnd(wmp), 1);
  EXPECT_EQ(miraWmpSetVol(wmp, -300), 1);
  EXPECT_EQ(miraWmpGetVol(wmp), -300);
}

// Garbage data is tried both as WAV (false) and as Ogg (true). A sound still gets a handle that
// never plays and has no length, while a stream of the same bytes is refused with 0.
TEST_F(LibraryHandles, ASoundThatCannotBeOpenedHasAHandleThatNeverPlays) {
  for (bool ogg : {false, true}) {
    uint32_t h = AddSound("not a sound file at all", ogg);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(miraOggPlay(h), 0);
    EXPECT_EQ(miraOggIsEnd(h), 1);
    EXPECT_EQ(miraOggIsPlaying(h), 0);
    EXPECT_EQ(miraOggGetLen(h), 0);
    EXPECT_EQ(miraOggStrmanAdd(Stream("not a sound file at all"), ogg), 0u);  // streams are refused
  }
}

}  // namespace
}  // namespace mira::test
