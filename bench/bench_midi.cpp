// MIDI: a 30-second song on eight channels (melodies, chords, drums, programs, pans) rendered
// through the sequencer and the synthesiser with the General MIDI font, against real time.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_ratio.h"
#include "media/midi_file.h"
#include "media/midi_sequencer.h"
#include "platform/midi_synth.h"
#include "tune_text.h"

namespace {

using namespace mira;

constexpr uint32_t kRate = 44100;
constexpr uint32_t kSeconds = 30;

// 120 quarter notes a minute, 480 ticks each, eight channels as a game's tune has them: a melody
// and a guitar in eighths, a bass, a flute and a second piano in quarters, brass chords on half
// notes, string chords a bar long, and drums.
struct TPart {
  int channel, program, ticks, keys;
};
constexpr TPart kParts[] = {{0, 0, 240, 1}, {4, 24, 240, 1}, {1, 33, 480, 1}, {3, 73, 480, 1},
                            {6, 1, 480, 3}, {5, 61, 960, 3}, {2, 48, 1920, 3}, {9, 0, 240, 1}};

std::string SongText() {
  std::string t = "division 480\ntrack\ntempo 120\n";
  for (const TPart& p : kParts) {
    const std::string ch = std::to_string(p.channel);
    t += "track\nprogram " + ch + " " + std::to_string(p.program) + "\ncontrol " + ch + " 10 " + std::to_string(8 * p.channel) + "\n";
    for (uint32_t at = 0, n = 0; at < kSeconds * 960; at += uint32_t(p.ticks), ++n) {
      const int root = p.channel == 9 ? (n % 2 ? 38 : 36) : 48 + int(n * 5 + uint32_t(p.channel) * 3) % 24;
      t += "chord " + ch + " 96 " + std::to_string(p.ticks);
      for (int k = 0; k < p.keys; ++k) t += " " + std::to_string(root + (k == 0 ? 0 : k == 1 ? 4 : 7));
      t += "\n";
    }
  }
  return t;
}

const std::shared_ptr<const TMidiSong>& Song() {
  static const auto song = std::make_shared<const TMidiSong>(ReadMidiFile(build::BuildTune(SongText(), "bench")));
  return song;
}

void BM_MidiRender(benchmark::State& state) {
  std::string why;
  std::unique_ptr<platform::MidiSynth> synth = platform::OpenMidiSynth(platform::DefaultSoundFont(), why);
  if (!synth) {
    state.SkipWithError(why.c_str());
    return;
  }
  std::vector<int32_t> acc(2 * 1024);
  for (auto _ : state) {
    TMidiSequencer seq;
    seq.SetSynth(synth.get());
    seq.Load(Song());
    seq.PlayFrom(0);
    for (uint32_t done = 0; done < kSeconds * kRate; done += 1024) seq.Render(acc.data(), 1024);
    benchmark::DoNotOptimize(acc.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kSeconds * kRate);
}

// One second of sound per second: the pace a device takes frames at.
void BM_RealTime(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(1.0);
  state.SetItemsProcessed(int64_t(state.iterations()) * kRate);
}

BENCHMARK(BM_MidiRender)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealTime)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  Song();  // read before anything is timed
  return mira::bench::RunAndReport(argc, argv, {{"media/midi_render_vs_realtime", "BM_MidiRender", "BM_RealTime/iterations:1/manual_time"}});
}
