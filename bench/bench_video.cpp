// The media library's video and Windows Media paths: a 640×480 clip decoded and converted through
// a bitmap-mode player (its thread, its frame queue and the hand-over of every frame) against
// FFmpeg decoding and converting the same clip directly, and a minute of WMA decoded as the
// players decode it, against real time.
#include <benchmark/benchmark.h>

#include <atomic>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "medialib/av_decoder.h"
#include "medialib/media_files.h"
#include "medialib/sound_files.h"
#include "medialib/video_player.h"

namespace {

using namespace mira;

constexpr int kFrames = 50;

const std::string& Clip() {
  static const std::string file = test::MakeMedia({"avi", "mpeg4", "", 640, 480, kFrames, 25});
  return file;
}

const std::string& MinuteWma() {
  static const std::string file = test::MakeMedia({"asf", "", "wmav2", 0, 0, 0, 25, 60000});
  return file;
}

// A device without voices whose clock the benchmark sets: each frame is asked for at its time.
struct ClockDevice {
  std::atomic<uint32_t> now{0};
  MiraMixerApi api{};
  ClockDevice() {
    api.version = MIRA_MIXER_API_VERSION;
    api.size = sizeof(MiraMixerApi);
    api.context = this;
    api.clock_ms = [](void* c) { return static_cast<ClockDevice*>(c)->now.load(); };
  }
};

void BM_PlayerFrames(benchmark::State& state) {
  for (auto _ : state) {
    ClockDevice device;
    test::MemoryStream stream{Clip()};
    medialib::CVideo video(true, &device.api, {});
    video.Open("clip.avi", &stream, test::MemoryStreamCallbacks());
    video.Play();
    for (int i = 0; i < kFrames; ++i) {
      device.now = uint32_t(i * 40);
      benchmark::DoNotOptimize(video.GetDC()->bits);
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}

void BM_FfmpegFrames(benchmark::State& state) {
  for (auto _ : state) {
    auto input = std::make_unique<medialib::AvInput>();
    test::MemoryStream stream{Clip()};
    input->OpenStream(&stream, test::MemoryStreamCallbacks(), "avi");
    AVFormatContext* fc = input->Context();
    int index = av_find_best_stream(fc, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    AVCodecContext* c = avcodec_alloc_context3(avcodec_find_decoder(fc->streams[index]->codecpar->codec_id));
    avcodec_parameters_to_context(c, fc->streams[index]->codecpar);
    c->thread_count = 1;
    avcodec_open2(c, c->codec, nullptr);
    std::vector<uint8_t> out(size_t(640 * 3) * 480);
    SwsContext* sws = nullptr;
    AVPacket* p = av_packet_alloc();
    AVFrame* f = av_frame_alloc();
    auto drain = [&] {
      while (avcodec_receive_frame(c, f) >= 0) {
        sws = sws_getCachedContext(sws, f->width, f->height, AVPixelFormat(f->format), 640, 480, AV_PIX_FMT_BGR24,
                                   SWS_BILINEAR, nullptr, nullptr, nullptr);
        uint8_t* dst[4] = {out.data()};
        int stride[4] = {640 * 3};
        sws_scale(sws, f->data, f->linesize, 0, f->height, dst, stride);
        benchmark::DoNotOptimize(out.data());
      }
    };
    while (av_read_frame(fc, p) >= 0) {
      if (p->stream_index == index && avcodec_send_packet(c, p) >= 0) drain();
      av_packet_unref(p);
    }
    if (avcodec_send_packet(c, nullptr) >= 0) drain();
    av_frame_free(&f);
    av_packet_free(&p);
    sws_freeContext(sws);
    avcodec_free_context(&c);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}

void BM_WmaDecode(benchmark::State& state) {
  int64_t frames = 0;
  for (auto _ : state) {
    auto input = std::make_unique<medialib::AvInput>();
    const std::string& file = MinuteWma();
    input->OpenMemory(std::vector<uint8_t>(file.begin(), file.end()), "asf");
    medialib::AvDecoder decoder(std::move(input));
    decoder.Open(false, true);
    const uint32_t block = decoder.AudioFormat().block_align;
    while (decoder.Step(nullptr, [&](const uint8_t*, size_t bytes, int64_t) { frames += int64_t(bytes / block); })) {
    }
  }
  state.SetItemsProcessed(frames);
}

// Wall time: the player decodes on its own thread, which the main thread's CPU time would miss.
BENCHMARK(BM_PlayerFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FfmpegFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WmaDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Made before anything is timed (called from the media benchmark's main).
void PrepareVideoBenchMedia() {
  Clip();
  MinuteWma();
}
