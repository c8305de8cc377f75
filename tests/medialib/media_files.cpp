/*
 * Builds test clips with FFmpeg and decodes them again for comparison. MakeMedia opens a video
 * and/or audio encoder for a ClipShape, feeds them a per-frame pattern picture and a two-tone sine
 * in timestamp order, flushes both encoders into a muxer that writes a temporary file, and returns
 * that file's bytes. DecodeMedia reads bytes through AVIO callbacks over memory and decodes the
 * best video and audio streams. It converts pictures to BGR24 at the stream's size and sound to
 * interleaved 16-bit samples at the source rate, capped at two channels.
 */
#include "medialib/media_files.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace mira::test {

namespace {

// Owns only the codec context; the stream belongs to the format context and is freed with it.
struct Encoder {
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  ~Encoder() { avcodec_free_context(&codec); }
};

// A null frame flushes the encoder. Every packet it has ready is written after its timestamps are
// moved from the codec's time base to the stream's. Returns false only when the frame is refused.
bool Drain(AVFormatContext* oc, Encoder& e, AVFrame* frame) {
  if (avcodec_send_frame(e.codec, frame) < 0) return false;
  AVPacket* packet = av_packet_alloc();
  while (avcodec_receive_packet(e.codec, packet) >= 0) {
    av_packet_rescale_ts(packet, e.codec->time_base, e.stream->time_base);
    packet->stream_index = e.stream->index;
    av_interleaved_write_frame(oc, packet);
  }
  av_packet_free(&packet);
  return true;
}

// Fails when the encoder name is unknown, allocation fails or the codec will not open. Audio takes
// the first sample format the encoder lists, or S16 when it lists none, and a time base of 1/rate,
// so its pts counts samples.
bool OpenEncoder(AVFormatContext* oc, Encoder& e, const std::string& name, const ClipShape& shape, bool video) {
  const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
  if (!codec) return false;
  e.codec = avcodec_alloc_context3(codec);
  e.stream = avformat_new_stream(oc, nullptr);
  if (!e.codec || !e.stream) return false;
  if (video) {
    e.codec->width = shape.width;
    e.codec->height = shape.height;
    e.codec->time_base = AVRational{1, shape.fps};
    e.codec->framerate = AVRational{shape.fps, 1};
    e.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    e.codec->gop_size = 5;
    e.codec->bit_rate = 400000;
  } else {
    e.codec->sample_rate = shape.rate;
    av_channel_layout_default(&e.codec->ch_layout, shape.channels);
    e.codec->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    e.codec->bit_rate = 128000;
    e.codec->time_base = AVRational{1, shape.rate};
  }
  // Containers that keep codec headers apart from the packets need the encoder to emit them
  // globally.
  if (oc->oformat->flags & AVFMT_GLOBALHEADER) e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(e.codec, codec, nullptr) < 0) return false;
  // Set before the header is written; the muxer may still choose its own time base, which is why
  // Drain rescales.
  e.stream->time_base = e.codec->time_base;
  return avcodec_parameters_from_context(e.stream->codecpar, e.codec) >= 0;
}

// Chroma planes are half size each way for 4:2:0. U is constant per frame (frame 2 gives 88) and
// wraps modulo 256 from frame 16 on, while V falls across each row.
void FillPicture(AVFrame* f, int index) {
  // The encoder may still hold the previous buffer, so the frame is made writable before it is
  // filled.
  av_frame_make_writable(f);
  for (int y = 0; y < f->height; ++y)
    for (int x = 0; x < f->width; ++x) f->data[0][y * f->linesize[0] + x] = PatternLuma(x, y, index);
  for (int y = 0; y < f->height / 2; ++y)
    for (int x = 0; x < f->width / 2; ++x) {
      f->data[1][y * f->linesize[1] + x] = uint8_t(64 + index * 12);
      f->data[2][y * f->linesize[2] + x] = uint8_t(192 - x * 2);
    }
}

// A tone in whatever sample layout the encoder takes (16-bit or float, packed or planar).
void FillTone(AVFrame* f, int64_t first, int rate) {
  // Float formats are recognised through their packed form, so FLT and FLTP are both written as
  // float and anything else as int16.
  av_frame_make_writable(f);
  bool planar = av_sample_fmt_is_planar(AVSampleFormat(f->format));
  bool flt = av_get_packed_sample_fmt(AVSampleFormat(f->format)) == AV_SAMPLE_FMT_FLT;
  int channels = f->ch_layout.nb_channels;
  for (int i = 0; i < f->nb_samples; ++i) {
    for (int c = 0; c < channels; ++c) {
      // Channel c sounds at 440 + 220·c Hz with amplitude 0.4; first + i keeps the phase
      // continuous across frames.
      double v = 0.4 * std::sin(2 * M_PI * (440.0 + 220 * c) * double(first + i) / rate);
      // Planar puts each channel in its own plane at index i. Packed interleaves them, so in
      // stereo i = 3, c = 1 goes to index 7 of plane 0.
      int plane = planar ? c : 0, at = planar ? i : i * channels + c;
      if (flt) reinterpret_cast<float*>(f->data[plane])[at] = float(v);
      else reinterpret_cast<int16_t*>(f->data[plane])[at] = int16_t(v * 32767);
    }
  }
}

}  // namespace

// Stays within 16..215 because of the modulo 200. For example x = 1, y = 2, index = 3 gives 16 +
// 76 = 92.
uint8_t PatternLuma(int x, int y, int index) { return uint8_t(16 + ((x * 3 + y * 2 + index * 23) % 200)); }

std::string MakeMedia(const ClipShape& shape) {
  // mkstemp makes a unique file. The destructor closes and removes it on every return path, and a
  // failed mkstemp leaves Ok() false.
  struct TempPath {
    char name[32] = "/tmp/mira-media-XXXXXX";
    int fd = mkstemp(name);
    bool Ok() const { return fd >= 0; }
    ~TempPath() {
      if (fd >= 0) close(fd), unlink(name);
    }
  } path;
  AVFormatContext* oc = nullptr;
  // An unknown muxer name gives empty bytes.
  if (avformat_alloc_output_context2(&oc, nullptr, shape.format.c_str(), nullptr) < 0) return {};
  std::string out;
  Encoder video, audio;
  // An empty codec name skips that encoder. The short-circuit order means the file is opened and
  // the header written only once both encoders are open.
  bool ok = (shape.video_codec.empty() || OpenEncoder(oc, video, shape.video_codec, shape, true)) &&
            (shape.audio_codec.empty() || OpenEncoder(oc, audio, shape.audio_codec, shape, false)) &&
            path.Ok() && avio_open(&oc->pb, path.name, AVIO_FLAG_WRITE) >= 0 &&
            avformat_write_header(oc, nullptr) >= 0;
  if (ok) {
    AVFrame* picture = av_frame_alloc();
    AVFrame* sound = av_frame_alloc();
    if (video.codec) {
      picture->format = AV_PIX_FMT_YUV420P, picture->width = shape.width, picture->height = shape.height;
      av_frame_get_buffer(picture, 0);
    }
    // Without audio_ms, sound lasts as long as the picture. The defaults of 10 frames at 25 fps
    // give 400 ms, which is 17640 samples at 44100 Hz. The last sound frame is whole, so it may
    // run past this.
    int64_t total_samples = int64_t(shape.audio_ms ? shape.audio_ms : shape.frames * 1000 / shape.fps) * shape.rate / 1000;
    if (audio.codec) {
      sound->format = audio.codec->sample_fmt, sound->sample_rate = shape.rate;
      av_channel_layout_copy(&sound->ch_layout, &audio.codec->ch_layout);
      // A frame_size of 0 means the encoder takes any length; 1024 samples are used then.
      sound->nb_samples = audio.codec->frame_size > 0 ? audio.codec->frame_size : 1024;
      av_frame_get_buffer(sound, 0);
    }
    int frame = 0;
    int64_t sample = 0;
    // Interleaved by time, as a muxer wants them.
    while ((video.codec && frame < shape.frames) || (audio.codec && sample < total_samples)) {
      // A picture goes next when its start in samples (frame·rate/fps) is not after the next sound
      // sample, or when the sound is done. At 25 fps and 44100 Hz with 1024-sample frames: picture
      // 0 goes at 0, then sound at 0 and 1024, then picture 1 at 1764 ≤ 2048.
      bool picture_next = video.codec && frame < shape.frames &&
                          (!audio.codec || sample >= total_samples || frame * shape.rate / shape.fps <= sample);
      if (picture_next) {
        FillPicture(picture, frame);
        picture->pts = frame++;
        Drain(oc, video, picture);
      } else {
        FillTone(sound, sample, shape.rate);
        sound->pts = sample;
        sample += sound->nb_samples;
        Drain(oc, audio, sound);
      }
    }
    // Null frames flush the encoders' delayed packets before the trailer.
    if (video.codec) Drain(oc, video, nullptr);
    if (audio.codec) Drain(oc, audio, nullptr);
    av_write_trailer(oc);
    av_frame_free(&picture);
    av_frame_free(&sound);
  }
  // Closing the output flushes the file so it can be read in full; the context is freed whether or
  // not encoding went well.
  if (oc->pb) avio_closep(&oc->pb);
  avformat_free_context(oc);
  // Written to a file, as muxers go back to complete their headers and indexes.
  std::ifstream in(path.name, std::ios::binary);
  // Bytes are returned only when every step up to the header succeeded.
  if (ok && in) out.assign(std::istreambuf_iterator<char>(in), {});
  return out;
}

namespace {

// AVIO callbacks over a string the reader does not own. Reading at or past the end answers
// AVERROR_EOF. AVSEEK_SIZE reports the length without moving, and a plain seek is taken from the
// start.
struct MemoryReader {
  const std::string* bytes;
  int64_t position = 0;
  static int Read(void* opaque, uint8_t* buffer, int size) {
    auto* r = static_cast<MemoryReader*>(opaque);
    int64_t n = std::min<int64_t>(size, int64_t(r->bytes->size()) - r->position);
    if (n <= 0) return AVERROR_EOF;
    std::memcpy(buffer, r->bytes->data() + r->position, size_t(n));
    r->position += n;
    return int(n);
  }
  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto* r = static_cast<MemoryReader*>(opaque);
    if (whence & AVSEEK_SIZE) return int64_t(r->bytes->size());
    int64_t base = whence == SEEK_CUR ? r->position : whence == SEEK_END ? int64_t(r->bytes->size()) : 0;
    r->position = base + offset;
    return r->position;
  }
};

}  // namespace

// An empty RefDecode is returned when the input cannot be opened or probed.
RefDecode DecodeMedia(const std::string& bytes) {
  RefDecode out;
  MemoryReader reader{&bytes};
  // The AVIO context may replace this buffer, so it is freed later through io->buffer rather than
  // this pointer.
  auto* io_buffer = static_cast<uint8_t*>(av_malloc(4096));
  AVIOContext* io = avio_alloc_context(io_buffer, 4096, 0, &reader, &MemoryReader::Read, nullptr, &MemoryReader::Seek);
  AVFormatContext* fc = avformat_alloc_context();
  // A caller-supplied pb is not freed by avformat_close_input, hence the explicit frees at the
  // end.
  fc->pb = io;
  if (avformat_open_input(&fc, nullptr, nullptr, nullptr) < 0 || avformat_find_stream_info(fc, nullptr) < 0) {
    av_freep(&io->buffer);
    avio_context_free(&io);
    return out;
  }
  // av_find_best_stream gives a negative index when the file has no such stream.
  int vi = av_find_best_stream(fc, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  int ai = av_find_best_stream(fc, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  AVCodecContext* vc = nullptr;
  AVCodecContext* ac = nullptr;
  // Each decoder is opened with a single thread.
  auto open = [&](int index) {
    AVCodecContext* c = avcodec_alloc_context3(avcodec_find_decoder(fc->streams[index]->codecpar->codec_id));
    avcodec_parameters_to_context(c, fc->streams[index]->codecpar);
    c->thread_count = 1;
    avcodec_open2(c, c->codec, nullptr);
    return c;
  };
  if (vi >= 0) vc = open(vi), out.width = vc->width, out.height = vc->height;
  // More than two channels are mixed down to the default stereo layout by the resampler.
  if (ai >= 0) ac = open(ai), out.channels = std::min(ac->ch_layout.nb_channels, 2);
  SwsContext* sws = nullptr;
  SwrContext* swr = nullptr;
  AVFrame* f = av_frame_alloc();
  AVPacket* p = av_packet_alloc();
  // Runs after each send and takes every frame the decoder has ready.
  auto take = [&](AVCodecContext* c, int index) {
    while (avcodec_receive_frame(c, f) >= 0) {
      const AVStream* s = fc->streams[index];
      // Times are measured from the stream's start_time, so the first frame lands near 0 ms.
      int64_t start = s->start_time == AV_NOPTS_VALUE ? 0 : s->start_time;
      if (c == vc) {
        // Scales to the size the codec context reported when opened; the cached context is reused
        // while the parameters stay the same.
        sws = sws_getCachedContext(sws, f->width, f->height, AVPixelFormat(f->format), out.width, out.height,
                                   AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
        // A frame without any time (the last ones of some streams) follows the one before it.
        const AVRational rate = s->avg_frame_rate.num > 0 ? s->avg_frame_rate : s->r_frame_rate;
        // One frame's length in ms: 25 fps gives 40. It is 0 when the stream states no rate.
        const int64_t step = rate.num > 0 ? av_rescale_q(1, av_inv_q(rate), AVRational{1, 1000}) : 0;
        const int64_t ms = f->best_effort_timestamp != AV_NOPTS_VALUE
                               ? av_rescale_q(f->best_effort_timestamp - start, s->time_base, AVRational{1, 1000})
                               : (out.frames.empty() ? 0 : out.frames.back().pts_ms + step);
        RefFrame r{ms, {}};
        // Rows are packed without padding: 64×48 gives 9216 bytes.
        r.bgr.resize(size_t(out.width) * 3 * size_t(out.height));
        uint8_t* dst[4] = {r.bgr.data()};
        int stride[4] = {out.width * 3};
        sws_scale(sws, f->data, f->linesize, 0, f->height, dst, stride);
        out.frames.push_back(std::move(r));
      } else {
        // Made once from the first frame's layout and format, with the same rate in and out, so
        // only the format and channel count change.
        if (!swr) {
          AVChannelLayout layout;
          av_channel_layout_default(&layout, out.channels);
          swr_alloc_set_opts2(&swr, &layout, AV_SAMPLE_FMT_S16, f->sample_rate, &f->ch_layout,
                              AVSampleFormat(f->format), f->sample_rate, 0, nullptr);
          swr_init(swr);
        }
        // swr_get_out_samples is an upper bound per channel; only the got frames the conversion
        // returns are kept.
        std::vector<int16_t> chunk(size_t(swr_get_out_samples(swr, f->nb_samples)) * size_t(out.channels));
        uint8_t* dst = reinterpret_cast<uint8_t*>(chunk.data());
        int got = swr_convert(swr, &dst, int(chunk.size()) / out.channels, const_cast<const uint8_t**>(f->extended_data),
                              f->nb_samples);
        if (got > 0) out.samples.insert(out.samples.end(), chunk.begin(), chunk.begin() + got * out.channels);
      }
      av_frame_unref(f);
    }
  };
  // Packets of any other stream are dropped.
  while (av_read_frame(fc, p) >= 0) {
    if (vc && p->stream_index == vi && avcodec_send_packet(vc, p) >= 0) take(vc, vi);
    if (ac && p->stream_index == ai && avcodec_send_packet(ac, p) >= 0) take(ac, ai);
    av_packet_unref(p);
  }
  // A null packet drains the frames each decoder still holds.
  if (vc && avcodec_send_packet(vc, nullptr) >= 0) take(vc, vi);
  if (ac && avcodec_send_packet(ac, nullptr) >= 0) take(ac, ai);
  av_packet_free(&p);
  av_frame_free(&f);
  // Both free functions accept a context that was never made.
  sws_freeContext(sws);
  swr_free(&swr);
  avcodec_free_context(&vc);
  avcodec_free_context(&ac);
  avformat_close_input(&fc);
  av_freep(&io->buffer);
  avio_context_free(&io);
  return out;
}

}  // namespace mira::test
