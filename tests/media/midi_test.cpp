// Standard MIDI files read into songs, and the sequencer that plays them by samples: written
// byte by byte here, independently of the reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/error.h"
#include "media/midi_file.h"
#include "media/midi_sequencer.h"
#include "platform/midi_synth.h"

namespace mira {
namespace {

std::string Be(uint32_t v, int bytes) {
  std::string s;
  for (int i = bytes - 1; i >= 0; --i) s.push_back(char(v >> (8 * i)));
  return s;
}
std::string Vlq(uint32_t v) {
  std::string s(1, char(v & 0x7f));
  while (v >>= 7) s.insert(s.begin(), char(0x80 | (v & 0x7f)));
  return s;
}
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int x : b) s.push_back(char(x));
  return s;
}
std::string Chunk(const char* id, const std::string& body) { return id + Be(uint32_t(body.size()), 4) + body; }
std::string Smf(int format, int division, const std::vector<std::string>& tracks, int header_tracks = -1) {
  std::string s = Chunk("MThd", Be(format, 2) + Be(header_tracks < 0 ? int(tracks.size()) : header_tracks, 2) + Be(division, 2));
  for (const std::string& t : tracks) s += Chunk("MTrk", t);
  return s;
}
// A tempo meta event after `delta` ticks.
std::string Tempo(uint32_t delta, uint32_t micros_per_quarter) { return Vlq(delta) + Bytes({0xff, 0x51, 3}) + Be(micros_per_quarter, 3); }
const std::string kEnd = Bytes({0, 0xff, 0x2f, 0});

struct Ev {
  uint64_t micros;
  int status, d1, d2;
  bool operator==(const Ev&) const = default;
};
std::vector<Ev> Events(const TMidiSong& s) {
  std::vector<Ev> out;
  for (const TMidiEvent& e : s.events) out.push_back({e.micros, e.status, e.data1, e.data2});
  return out;
}

TEST(MidiFile, RunningStatusTempoChangesAndSkippedEventsInOneTrack) {
  // 96 ticks a quarter at 120 bpm (500000 us): 96 ticks = 0.5 s. Running status carries the
  // second note; a sysex and a text event are passed over; after the tempo doubles, 96 ticks
  // are 0.25 s.
  const std::string track = Bytes({0, 0xc0, 5}) + Bytes({0, 0x90, 60, 100}) + Vlq(96) + Bytes({62, 90}) +
                            Vlq(0) + Bytes({0xf0, 3, 1, 2, 0xf7}) + Vlq(0) + Bytes({0xff, 0x01, 2, 'h', 'i'}) +
                            Tempo(0, 250000) + Vlq(96) + Bytes({0x80, 60, 0}) + Vlq(96) + Bytes({0xe1, 0x00, 0x40}) + kEnd;
  TMidiSong song = ReadMidiFile(Smf(0, 96, {track}));
  const std::vector<Ev> want = {{0, 0xc0, 5, 0}, {0, 0x90, 60, 100}, {500000, 0x90, 62, 90},
                                {750000, 0x80, 60, 0}, {1000000, 0xe1, 0, 0x40}};
  EXPECT_EQ(Events(song), want);
  EXPECT_EQ(song.length_micros, 1000000u);
  EXPECT_EQ(song.LengthMs(), 1000);
}

TEST(MidiFile, FormatOneTracksMergeInTimeWithTheTempoOfTheFirst) {
  // The conductor track sets 60 bpm (1 s a quarter) and changes to 120 bpm at tick 200; the other
  // tracks' messages fall in time order, those of the same tick in track order. A track that
  // ends later than the others makes the length.
  const std::string conductor = Tempo(0, 1000000) + Tempo(200, 500000) + kEnd;
  const std::string a = Vlq(100) + Bytes({0x90, 1, 1}) + Vlq(200) + Bytes({0x90, 2, 1}) + kEnd;
  const std::string b = Vlq(100) + Bytes({0x91, 3, 1}) + Vlq(50) + Bytes({0x91, 4, 1}) + Vlq(250) + Bytes({0xff, 0x2f, 0});
  TMidiSong song = ReadMidiFile(Smf(1, 100, {conductor, a, b}));
  const std::vector<Ev> want = {{1000000, 0x90, 1, 1}, {1000000, 0x91, 3, 1}, {1500000, 0x91, 4, 1}, {2500000, 0x90, 2, 1}};
  EXPECT_EQ(Events(song), want);
  EXPECT_EQ(song.length_micros, 3000000u);  // tick 400: 2 s, then 200 ticks at 0.5 s a quarter
  EXPECT_EQ(song.tracks, 3);
}

TEST(MidiFile, FrameTimedSongsIgnoreTempo) {
  // 25 frames of 40 ticks: a tick is 1 ms whatever the tempo says; a track without its end
  // event ends at its last message; chunks of other kinds are passed over.
  const std::string track = Tempo(0, 100000) + Vlq(250) + Bytes({0x90, 60, 1});
  std::string file = Smf(0, 0xe728, {}, 1) + Chunk("XTRA", "abc") + Chunk("MTrk", track);
  TMidiSong song = ReadMidiFile(file);
  ASSERT_EQ(song.events.size(), 1u);
  EXPECT_EQ(song.events[0].micros, 250000u);
  EXPECT_EQ(song.length_micros, 250000u);
}

TEST(MidiFile, DamagedFilesAreRefused) {
  const std::string note = Bytes({0, 0x90, 60, 1});
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"not a song", "RIFF" + std::string(20, '\0')},
      {"short header", Chunk("MThd", Be(0, 2) + Be(1, 2))},
      {"header longer than the file", "MThd" + Be(100, 4) + Be(0, 2) + Be(1, 2) + Be(96, 2)},
      {"format 2", Smf(2, 96, {note + kEnd})},
      {"no tracks", Smf(1, 96, {})},
      {"zero division", Smf(0, 0, {note + kEnd})},
      {"zero ticks a frame", Smf(0, 0xe700, {note + kEnd})},
      {"missing track", Smf(1, 96, {note + kEnd}, 2)},
      {"track past the end", Smf(0, 96, {note + kEnd}).substr(0, 24)},
      {"data before any status", Smf(0, 96, {Bytes({0, 60, 1}) + kEnd})},
      {"five-byte delta", Smf(0, 96, {Bytes({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 1}) + kEnd})},
      {"message cut by the track end", Smf(0, 96, {Bytes({0, 0x90, 60})})},
      {"message cut by a status", Smf(0, 96, {Bytes({0, 0x90, 60, 0x80, 60, 0}) + kEnd})},
      {"sysex past the track", Smf(0, 96, {Bytes({0, 0xf0, 20, 1, 2})})},
      {"meta past the track", Smf(0, 96, {Bytes({0, 0xff, 0x01, 9, 'x'})})},
      {"system message in a track", Smf(0, 96, {Bytes({0, 0xf2, 1, 1}) + kEnd})},
  };
  for (const Case& c : cases) EXPECT_THROW(ReadMidiFile(c.bytes), EDataError) << c.what;
}

// A synthesiser that writes down every message with the frame it came at, and renders a
// constant so that rendered frames can be counted.
class RecordingSynth : public platform::MidiSynth {
 public:
  struct Msg {
    uint64_t frame;
    int status, d1, d2;
    bool operator==(const Msg&) const = default;
  };
  void Send(uint8_t s, uint8_t d1, uint8_t d2) override { log.push_back({frame, s, d1, d2}); }
  void SysEx(const uint8_t*, size_t) override {}
  void Reset() override { log.push_back({frame, 0xff, 0, 0}); }
  void RenderAdd(int32_t* acc, uint32_t frames) override {
    for (uint32_t i = 0; i < 2 * frames; ++i) acc[i] += 1;
    frame += frames;
  }
  bool Sounding() override { return false; }
  std::vector<Msg> Notes() const {
    std::vector<Msg> n;
    for (const Msg& m : log)
      if ((m.status & 0xf0) == 0x90 || (m.status & 0xf0) == 0x80) n.push_back(m);
    return n;
  }
  std::vector<Msg> log;
  uint64_t frame = 0;
};

// 1 ms ticks (500 ticks a quarter at 500000 us): a note at 10 ms, its end at 30 ms, the song 50 ms.
std::shared_ptr<const TMidiSong> Song() {
  const std::string track = Bytes({0, 0xb0, 7, 100}) + Bytes({0, 0xc0, 9}) + Vlq(10) + Bytes({0x90, 64, 80}) +
                            Vlq(20) + Bytes({0x80, 64, 0}) + Vlq(20) + Bytes({0xff, 0x2f, 0});
  return std::make_shared<const TMidiSong>(ReadMidiFile(Smf(0, 500, {track})));
}

std::vector<int32_t> Play(TMidiSequencer& seq, uint32_t frames, uint32_t block) {
  std::vector<int32_t> acc(2 * size_t(frames));
  for (uint32_t done = 0; done < frames; done += block) seq.Render(acc.data() + 2 * size_t(done), std::min(block, frames - done));
  return acc;
}

TEST(MidiSequencer, MessagesComeAtTheirFramesWhateverTheBlockSize) {
  for (uint32_t block : {1024u, 64u, 7u}) {
    RecordingSynth synth;
    TMidiSequencer seq;
    seq.SetSynth(&synth);
    seq.Load(Song());
    seq.PlayFrom(0);
    Play(seq, 44100 / 10, block);
    const std::vector<RecordingSynth::Msg> want = {{441, 0x90, 64, 80}, {1323, 0x80, 64, 0}};
    EXPECT_EQ(synth.Notes(), want) << block;
    // The song ends at 50 ms: rendering stops at its end, the end is seen once.
    EXPECT_EQ(synth.frame, 2205u) << block;
    EXPECT_FALSE(seq.Playing());
    EXPECT_TRUE(seq.Finished());
    EXPECT_EQ(seq.PositionMs(), 50);
  }
}

TEST(MidiSequencer, ChannelVolumeIsScaledAndSeekingBringsControllersAlong) {
  RecordingSynth synth;
  TMidiSequencer seq;
  seq.SetSynth(&synth);
  seq.Load(Song());
  seq.SetVolumeScale(50);
  seq.PlayFrom(20);  // after the note's start, before its end
  // The seek resets the synthesiser, then sends the program and the song's volume (100) halved,
  // and 127 halved for every other channel; the note that began before 20 ms is not sent.
  ASSERT_FALSE(synth.log.empty());
  EXPECT_EQ(synth.log[0].status, 0xff);
  auto volume_of = [&synth](int channel) {
    int v = -1;
    for (const auto& m : synth.log)
      if (m.status == (0xb0 | channel) && m.d1 == 7) v = m.d2;
    return v;
  };
  EXPECT_EQ(volume_of(0), 50);
  EXPECT_EQ(volume_of(5), 63);
  EXPECT_NE(std::find(synth.log.begin(), synth.log.end(), RecordingSynth::Msg{0, 0xc0, 9, 0}), synth.log.end());
  Play(seq, 441 * 5, 100);
  const std::vector<RecordingSynth::Msg> want = {{441, 0x80, 64, 0}};  // 30 ms - 20 ms
  EXPECT_EQ(synth.Notes(), want);
  // A new scale while playing goes out at once.
  synth.log.clear();
  seq.PlayFrom(0);
  synth.log.clear();
  seq.SetVolumeScale(0);
  EXPECT_EQ(volume_of(0), 0);
  EXPECT_EQ(volume_of(15), 0);
}

TEST(MidiSequencer, ARepeatingSongStartsAgainAndAStoppedOneIsSilent) {
  RecordingSynth synth;
  TMidiSequencer seq;
  seq.SetSynth(&synth);
  seq.Load(Song());
  seq.SetRepeat(true);
  seq.PlayFrom(0);
  Play(seq, 2205 * 3, 256);
  EXPECT_EQ(synth.Notes().size(), 6u);  // three times through
  EXPECT_TRUE(seq.Playing());
  EXPECT_FALSE(seq.Finished());
  seq.Stop();
  const uint64_t before = synth.frame;
  std::vector<int32_t> acc = Play(seq, 1000, 1000);
  EXPECT_EQ(synth.frame, before);
  EXPECT_EQ(acc, std::vector<int32_t>(2000, 0));
}

TEST(MidiSequencer, WithoutASynthesiserTheSongKeepsItsTime) {
  TMidiSequencer seq;
  seq.Load(Song());
  seq.PlayFrom(-100);
  Play(seq, 882, 441);
  EXPECT_EQ(seq.PositionMs(), 20);
  Play(seq, 441 * 4, 441);
  EXPECT_TRUE(seq.Finished());
  EXPECT_EQ(seq.LengthMs(), 50);
}

}  // namespace
}  // namespace mira
