// The media library's sound path: a 60-second Ogg file decoded through a player's refill passes
// against vorbisfile's own ov_read into a buffer, and the mixer's 64 voices with level and pan
// against real time; the frame loop with 32 streaming sounds (bench_media_frame.cpp).
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <cstring>
#include <mutex>
#include <random>

#include "bench_ratio.h"
#include "medialib/ogg_player.h"
#include "medialib/sound_files.h"
#include "platform/audio/audio_mixer.h"

namespace {

using namespace mira;

// Sample rate for the encoded tone, the mixer format and every byte count below, at 4 bytes a
// stereo 16-bit frame.
constexpr uint32_t kRate = 44100;

const std::string& MinuteOgg() {
  // Encoded once and reused by every iteration.
  static const std::string file = test::MakeOgg(test::Tone(60 * kRate, 2, kRate, 440), 2, kRate);
  return file;
}

// A device that only keeps the ring and a cursor the benchmark moves: what is timed is the
// player's decoding and committing, not a mix.
struct RingDevice {
  std::vector<uint8_t> ring;
  uint32_t cursor = 0;
  MiraMixerApi api{};

  RingDevice() {
    api.version = MIRA_MIXER_API_VERSION;
    api.size = sizeof(MiraMixerApi);
    api.context = this;
    api.create_voice = [](void* c, const MiraPcmFormat*, uint32_t bytes) {
      // The ring is sized to the voice buffer the player asks for, zero-filled, and the single
      // voice is numbered 1.
      static_cast<RingDevice*>(c)->ring.assign(bytes, 0);
      return 1u;
    };
    api.destroy_voice = [](void*, uint32_t) {};
    api.write = [](void* c, uint32_t, uint32_t offset, const void* data, uint32_t bytes) {
      auto& ring = static_cast<RingDevice*>(c)->ring;
      // Writes wrap: with a 1000-byte ring, offset 900 and 300 bytes, 100 go to 900–999 and 200 to
      // the start.
      uint32_t first = std::min<uint32_t>(bytes, uint32_t(ring.size()) - offset);
      std::memcpy(ring.data() + offset, data, first);
      std::memcpy(ring.data(), static_cast<const uint8_t*>(data) + first, bytes - first);
      return 1;
    };
    api.fill = [](void*, uint32_t, uint32_t, uint8_t, uint32_t) { return 1; };
    api.play = [](void*, uint32_t, int32_t) { return 1; };
    api.stop = [](void*, uint32_t) { return 1; };
    // Always reports playing and looping, so the player keeps refilling until its own end.
    api.status = [](void*, uint32_t) { return int32_t(MIRA_VOICE_PLAYING | MIRA_VOICE_LOOPING); };
    api.get_position = [](void* c, uint32_t) { return static_cast<RingDevice*>(c)->cursor; };
    api.set_position = [](void* c, uint32_t, uint32_t p) { return static_cast<RingDevice*>(c)->cursor = p, 1; };
    api.set_volume = [](void*, uint32_t, int32_t) { return 1; };
    api.set_pan = [](void*, uint32_t, int32_t) { return 1; };
    api.clock_ms = [](void*) { return 0u; };
  }
};

// Each iteration builds a fresh stream, device and player so decoding starts from the file's
// beginning.
void BM_PlayerRefill(benchmark::State& state) {
  int64_t bytes = 0;
  for (auto _ : state) {
    test::MemoryStream stream{MinuteOgg()};
    RingDevice device;
    std::mutex lock;
    medialib::COggPlayer player(lock);
    player.Open(&stream, true, test::MemoryStreamCallbacks(), &device.api);
    player.Play();
    const uint32_t pass = kRate / 20 * 4;  // 50 ms of 16-bit stereo
    while (!player.IsEnd()) {
      // Moving the cursor frees one pass of ring space before each Refill.
      device.cursor = (device.cursor + pass) % uint32_t(device.ring.size());
      player.Refill();
    }
    // Counts 60 × 44,100 × 4 = 10,584,000 bytes per iteration, the minute's decoded size.
    bytes += int64_t(60) * kRate * 4;
  }
  state.SetBytesProcessed(bytes);
}

void BM_VorbisfileRead(benchmark::State& state) {
  // One second larger than the decoded minute, so the loop stops because ov_read returns 0 at the
  // end, not because the buffer is full.
  std::vector<char> out(size_t(61) * kRate * 4);
  int64_t bytes = 0;
  for (auto _ : state) {
    test::MemoryStream stream{MinuteOgg()};
    OggVorbis_File vf;
    ov_open_callbacks(&stream, &vf, nullptr, 0, test::MemoryOvCallbacks());
    size_t at = 0;
    int link;
    // ov_read with little-endian, 2-byte signed samples; a negative return also ends the loop.
    for (long got; at < out.size() && (got = ov_read(&vf, out.data() + at, int(out.size() - at), 0, 2, 1, &link)) > 0;) {
      at += size_t(got);
    }
    ov_clear(&vf);
    benchmark::DoNotOptimize(out.data());
    bytes += int64_t(at);
  }
  state.SetBytesProcessed(bytes);
}

void BM_Mix64(benchmark::State& state) {
  platform::AudioMixer mixer(platform::AudioMixer::Clock::kRendered);
  std::mt19937 random(7);
  std::vector<int16_t> samples = test::Ramp(kRate, 2);
  const MiraPcmFormat format{1, 2, kRate, kRate * 4, 4, 16};
  for (int i = 0; i < 64; ++i) {
    // Each buffer is 400 bytes shorter than the last (176,400 for voice 0, 151,200 for voice 63),
    // so looping voices wrap at different points.
    uint32_t voice = mixer.CreateVoice(format, kRate * 4 - uint32_t(i) * 400);
    mixer.Write(voice, 0, samples.data(), kRate * 4 - uint32_t(i) * 400);
    // Seed 7 gives the same volumes and pans on every run.
    mixer.SetVolume(voice, -int32_t(random() % 3000));
    mixer.SetPan(voice, int32_t(random() % 8000) - 4000);
    mixer.Play(voice, true);
  }
  std::vector<int16_t> out(size_t(kRate) * 2);
  for (auto _ : state) {
    // One call mixes kRate frames, one second of sound.
    mixer.Mix(out.data(), kRate);
    benchmark::DoNotOptimize(out.data());
  }
  // Items are frames mixed, the same unit BM_RealTime counts per second, so the ratio reads as
  // seconds mixed per second.
  state.SetItemsProcessed(int64_t(state.iterations()) * kRate);
}

// One second of sound per second: the pace a device takes frames at.
void BM_RealTime(benchmark::State& state) {
  // With manual time each iteration is recorded as exactly one second.
  for (auto _ : state) state.SetIterationTime(1.0);
  state.SetItemsProcessed(int64_t(state.iterations()) * kRate);
}

BENCHMARK(BM_PlayerRefill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VorbisfileRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mix64)->Unit(benchmark::kMillisecond);
// These settings give the name suffix "/iterations:1/manual_time" that main's comparisons must
// repeat.
BENCHMARK(BM_RealTime)->UseManualTime()->Iterations(1);

}  // namespace

void PrepareVideoBenchMedia();  // bench_video.cpp

int main(int argc, char** argv) {
  MinuteOgg();  // encoded before anything is timed
  PrepareVideoBenchMedia();
  // Names must match the registered ones exactly, suffixes included (MinTime(2.0) adds
  // "/min_time:2.000"); a comparison whose name is not found is skipped without a message.
  return mira::bench::RunAndReport(argc, argv,
                                   {{"media/ogg_decode_vs_vorbisfile", "BM_PlayerRefill", "BM_VorbisfileRead"},
                                    {"media/mix64_vs_realtime", "BM_Mix64", "BM_RealTime/iterations:1/manual_time"},
                                    {"media/frame_with_32_streams_vs_without", "BM_FrameWith32Streams/min_time:2.000",
                                     "BM_FrameWithoutStreams/min_time:2.000"},
                                    {"media/video_frame_vs_ffmpeg", "BM_PlayerFrames/real_time", "BM_FfmpegFrames/real_time"},
                                    {"media/wma_decode_vs_realtime", "BM_WmaDecode/real_time",
                                     "BM_RealTime/iterations:1/manual_time"}});
}
