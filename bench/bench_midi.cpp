// MIDI: a 30-second song on eight channels (chords, drums, programs, controllers) rendered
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

// 120 quarter notes a minute, 480 ticks each: every channel plays a note or a chord each eighth.
std::string SongText() {
  std::string t = "division 480\ntrack\ntempo 120\n";
  const int programs[8] = {0, 33, 48, 73, 24, 56, 88, 0};
  for (int ch = 0; ch < 8; ++ch) {
    const int channel = ch == 7 ? 9 : ch;  // the last one on the drum channel
    t += "track\nprogram " + std::to_string(channel) + " " + std::to_string(programs[ch]) + "\n";
    t += "control " + std::to_string(channel) + " 10 " + std::to_string(16 * ch) + "\n";
    for (uint32_t beat = 0; beat < kSeconds * 4; ++beat) {
      const int root = 48 + (beat * 5 + ch * 3) % 24;
      if (ch % 2 == 0) {
        t += "chord " + std::to_string(channel) + " 90 240 " + std::to_string(root) + " " + std::to_string(root + 4) + " " +
             std::to_string(root + 7) + "\n";
      } else {
        t += "note " + std::to_string(channel) + " " + std::to_string(root) + " 100 240\n";
      }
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
