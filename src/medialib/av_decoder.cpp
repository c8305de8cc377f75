/*
 * Turns one opened container into bottom-up BGR24 pictures and 16-bit PCM, one packet per Step.
 * Open picks the best video and audio streams, opens a single-threaded decoder for each, derives
 * the duration and the time per frame, and discards every other stream; it must succeed before
 * Step or Seek is called. Step takes the next packet (first from the stash a seek left, then from
 * the demuxer), feeds it to its decoder and drains the output through EmitFrame or EmitSamples.
 * Seek repositions the demuxer, backing off until a key frame precedes the target, and sets
 * skip_before_ms_ so that earlier output is dropped.
 */
#include "medialib/av_decoder.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace mira::medialib {

namespace {

// Returns a ready decoder or null. On any failure after allocation the context is freed, so it is
// never left half-opened.
AVCodecContext* OpenCodec(const AVStream* stream) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return nullptr;
  AVCodecContext* c = avcodec_alloc_context3(codec);
  if (!c) return nullptr;
  // One thread each: the player already decodes beside the main thread, and frames stay in order.
  c->thread_count = 1;
  if (avcodec_parameters_to_context(c, stream->codecpar) < 0 || avcodec_open2(c, codec, nullptr) < 0) {
    avcodec_free_context(&c);
    return nullptr;
  }
  return c;
}

}  // namespace

AvDecoder::AvDecoder(std::unique_ptr<AvInput> input) : input_(std::move(input)) {}

AvDecoder::~AvDecoder() {
  DropStash();
  avcodec_free_context(&video_);
  avcodec_free_context(&audio_);
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  sws_freeContext(sws_);
  swr_free(&swr_);
  av_channel_layout_uninit(&swr_layout_);
}

bool AvDecoder::Open(bool want_video, bool want_audio) {
  AVFormatContext* fc = input_ ? input_->Context() : nullptr;
  if (!fc) return false;
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (!frame_ || !packet_) return false;
  if (want_video) {
    int v = av_find_best_stream(fc, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // A stream that fails OpenVideo leaves video_ null, and the decoder carries on with audio
    // alone. Open fails only when neither decoder opened.
    if (v >= 0 && !OpenVideo(v)) avcodec_free_context(&video_);
  }
  if (want_audio) {
    int a = av_find_best_stream(fc, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (a >= 0 && !OpenAudio(a)) {
      avcodec_free_context(&audio_);
      swr_free(&swr_);
    }
  }
  if (!video_ && !audio_) return false;
  // Container durations are in microseconds, so 90,500,000 becomes 90,500 ms.
  if (fc->duration > 0 && fc->duration != AV_NOPTS_VALUE) duration_ms_ = std::min<int64_t>(fc->duration / 1000, kMaxMs);
  // This runs only when the container gave no duration. Video is tried before audio, and the first
  // positive stream duration wins; 900,000 ticks in a 1/90000 time base give 10,000 ms.
  for (int index : {video_ ? video_index_ : -1, audio_ ? audio_index_ : -1}) {
    if (index < 0 || duration_ms_ > 0) continue;
    const AVStream* s = fc->streams[index];
    if (s->duration > 0 && s->duration != AV_NOPTS_VALUE)
      duration_ms_ = std::min(av_rescale_q(s->duration, s->time_base, AVRational{1, 1000}), kMaxMs);
  }
  for (unsigned i = 0; i < fc->nb_streams; ++i)
    if (int(i) != video_index_ && int(i) != audio_index_) fc->streams[i]->discard = AVDISCARD_ALL;
  return true;
}

bool AvDecoder::OpenVideo(int index) {
  const AVStream* s = input_->Context()->streams[index];
  int w = s->codecpar->width, h = s->codecpar->height;
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return false;
  video_ = OpenCodec(s);
  if (!video_) return false;
  video_index_ = index;
  width_ = w;
  height_ = h;
  AVRational rate = s->avg_frame_rate.num > 0 ? s->avg_frame_rate : s->r_frame_rate;
  // One frame lasts den*1000/num ms, truncated: 25/1 gives 40 and 30000/1001 gives 33. Above 1000
  // fps the result would be 0 and becomes 1; under 1 fps it is capped at 1000.
  if (rate.num > 0 && rate.den > 0) frame_ms_ = std::clamp<int64_t>(int64_t(rate.den) * 1000 / rate.num, 1, 1000);
  return true;
}

bool AvDecoder::OpenAudio(int index) {
  const AVStream* s = input_->Context()->streams[index];
  const AVCodecParameters* p = s->codecpar;
  if (p->sample_rate < 1000 || p->sample_rate > 192000 || p->ch_layout.nb_channels < 1) return false;
  audio_ = OpenCodec(s);
  if (!audio_) return false;
  audio_index_ = index;
  uint16_t channels = p->ch_layout.nb_channels >= 2 ? 2 : 1;
  // Tag 1 is integer PCM; stereo at 44,100 Hz gives block_align 4 and 176,400 bytes per second.
  pcm_.format_tag = 1;
  pcm_.channels = channels;
  pcm_.samples_per_sec = uint32_t(p->sample_rate);
  pcm_.block_align = uint16_t(channels * 2);
  pcm_.avg_bytes_per_sec = pcm_.samples_per_sec * pcm_.block_align;
  pcm_.bits_per_sample = 16;
  return true;
}

// Converts ticks since the stream's start into ms: pts 183,000 with start 3,000 in a 1/90000 time
// base gives 2,000. A missing pts or an overflowing subtraction reads as 0.
int64_t AvDecoder::PtsMs(int64_t pts, int stream) const {
  if (pts == AV_NOPTS_VALUE) return 0;
  const AVStream* s = input_->Context()->streams[stream];
  int64_t start = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
  int64_t from_start = 0;
  if (__builtin_sub_overflow(pts, start, &from_start)) return 0;
  // Times of damaged files are kept within what the players add to without overflowing.
  return std::clamp<int64_t>(av_rescale_q(from_start, s->time_base, AVRational{1, 1000}), -kMaxMs, kMaxMs);
}

// av_seek_frame with stream -1 takes absolute times in AV_TIME_BASE units, hence microseconds plus
// the container's start_time. The backward flag lands at or before the target.
bool AvDecoder::SeekTo(int64_t ms) {
  AVFormatContext* fc = input_->Context();
  int64_t target = std::clamp<int64_t>(ms, 0, kMaxMs) * 1000;  // AV_TIME_BASE units
  if (fc->start_time != AV_NOPTS_VALUE && __builtin_add_overflow(target, fc->start_time, &target)) return false;
  if (av_seek_frame(fc, -1, target, AVSEEK_FLAG_BACKWARD) >= 0) return true;
  // From the first byte (containers without an index).
  if (avio_seek(fc->pb, 0, SEEK_SET) < 0) return false;
  avformat_flush(fc);
  return true;
}

bool AvDecoder::Seek(int64_t ms) {
  ms = std::clamp<int64_t>(ms, 0, kMaxMs);
  DropStash();
  // Some containers land after the key frame before `ms` (or on no key frame at all): start
  // earlier until the first picture read is a key frame at or before `ms`.
  for (int64_t back : {int64_t(0), int64_t(1000), int64_t(3000), int64_t(10000), INT64_MAX / 4}) {
    // The last back-off exceeds any clamped ms, so the final try is at 0, which ends the loop. For
    // ms=5,000 the tries are 5,000, 4,000, 2,000 and 0.
    int64_t at = back >= ms ? 0 : ms - back;
    if (!SeekTo(at)) return false;
    // The stash is emptied after every seek, so only the packets probed by the try that ends the
    // loop remain for Step to replay.
    DropStash();
    // Without video, or once at 0, going earlier cannot help. A failed probe simply moves on to
    // the next back-off.
    if (!video_ || at == 0 || FirstPictureIsKeyBefore(ms)) break;
  }
  if (video_) avcodec_flush_buffers(video_);
  if (audio_) avcodec_flush_buffers(audio_);
  swr_free(&swr_);
  skip_before_ms_ = ms;
  eof_ = false;
  return true;
}

// Stashes packets up to the first video one, keeping audio packets so they are still decoded.
// Returns true only when that packet is a key frame whose pts (or dts, when pts is missing) is at
// or before `ms`. Returns false on a read failure or after kStashLimit packets with no video.
bool AvDecoder::FirstPictureIsKeyBefore(int64_t ms) {
  AVFormatContext* fc = input_->Context();
  while (stash_.size() < kStashLimit) {
    AVPacket* p = av_packet_alloc();
    if (!p) return false;
    if (av_read_frame(fc, p) < 0) {
      av_packet_free(&p);
      return false;
    }
    stash_.push_back(p);
    if (p->stream_index != video_index_) continue;
    int64_t ts = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
    return (p->flags & AV_PKT_FLAG_KEY) && ts != AV_NOPTS_VALUE && PtsMs(ts, video_index_) <= ms;
  }
  return false;
}

void AvDecoder::DropStash() {
  for (AVPacket*& p : stash_) av_packet_free(&p);
  stash_.clear();
  stash_next_ = 0;
}

bool AvDecoder::Step(const FrameSink& frame, const AudioSink& audio) {
  if (eof_) return false;
  int read = 0;
  // Stashed packets are replayed in order first. move_ref hands their data to packet_ and leaves
  // the stashed packet empty for DropStash.
  if (stash_next_ < stash_.size()) {
    av_packet_move_ref(packet_, stash_[stash_next_++]);
  } else {
    DropStash();
    read = av_read_frame(input_->Context(), packet_);
  }
  if (read < 0) {
    // The end (or a read error): what the decoders still hold comes out first.
    if (video_ && avcodec_send_packet(video_, nullptr) >= 0) DrainVideo(frame);
    if (audio_ && avcodec_send_packet(audio_, nullptr) >= 0) DrainAudio(audio);
    // Later calls return false at once until Seek clears this flag.
    eof_ = true;
    return false;
  }
  // Packets of other streams are skipped. A packet its decoder refuses is dropped, and the step
  // still returns true.
  if (video_ && packet_->stream_index == video_index_) {
    if (avcodec_send_packet(video_, packet_) >= 0) DrainVideo(frame);
  } else if (audio_ && packet_->stream_index == audio_index_) {
    if (avcodec_send_packet(audio_, packet_) >= 0) DrainAudio(audio);
  }
  av_packet_unref(packet_);
  return true;
}

void AvDecoder::DrainVideo(const FrameSink& sink) {
  while (avcodec_receive_frame(video_, frame_) >= 0) {
    EmitFrame(sink);
    av_frame_unref(frame_);
  }
}

void AvDecoder::EmitFrame(const FrameSink& sink) {
  int64_t pts = PtsMs(frame_->best_effort_timestamp, video_index_);
  // A frame still showing at the target is kept. With a target of 5,000 and 40 ms frames, a frame
  // at 4,960 is dropped and one at 4,970 is kept.
  if (pts + frame_ms_ <= skip_before_ms_) return;  // wholly before the position asked for
  if (frame_->width <= 0 || frame_->height <= 0 || frame_->width > kMaxSide || frame_->height > kMaxSide) return;
  sws_ = sws_getCachedContext(sws_, frame_->width, frame_->height, AVPixelFormat(frame_->format), width_, height_,
                              AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!sws_) return;
  VideoFrame out;
  out.pts_ms = pts;
  if (buffers_) out.bits = buffers_();
  // Rows are padded to 4 bytes: width 101 gives stride 304, and width 100 gives 300.
  out.bits.resize(size_t(Stride()) * size_t(height_));
  // Bottom-up rows: the first picture row goes to the last bitmap row.
  uint8_t* dst[4] = {out.bits.data() + size_t(Stride()) * size_t(height_ - 1), nullptr, nullptr, nullptr};
  // The negative stride makes sws_scale walk upward from that last row.
  int dst_stride[4] = {-Stride(), 0, 0, 0};
  sws_scale(sws_, frame_->data, frame_->linesize, 0, frame_->height, dst, dst_stride);
  sink(std::move(out));
}

void AvDecoder::DrainAudio(const AudioSink& sink) {
  while (avcodec_receive_frame(audio_, frame_) >= 0) {
    EmitSamples(sink);
    av_frame_unref(frame_);
  }
}

void AvDecoder::EmitSamples(const AudioSink& sink) {
  if (frame_->nb_samples <= 0 || frame_->sample_rate <= 0) return;
  // A damaged stream may change its layout, format or rate between frames: the converter is made
  // again for what each frame really holds.
  bool same = swr_ && swr_rate_ == frame_->sample_rate && swr_format_ == frame_->format &&
              av_channel_layout_compare(&swr_layout_, &frame_->ch_layout) == 0;
  if (!same) {
    swr_free(&swr_);
    av_channel_layout_uninit(&swr_layout_);
    // The layout is recorded before the converter is built. If copying it fails, swr_ stays null
    // and the next frame tries again.
    if (av_channel_layout_copy(&swr_layout_, &frame_->ch_layout) < 0) return;
    swr_rate_ = frame_->sample_rate;
    swr_format_ = frame_->format;
    AVChannelLayout out_layout;
    av_channel_layout_default(&out_layout, pcm_.channels);
    // Output uses the header's rate and 1 or 2 channels of interleaved S16, so frames at another
    // rate or with more channels are converted to it.
    int made = swr_alloc_set_opts2(&swr_, &out_layout, AV_SAMPLE_FMT_S16, int(pcm_.samples_per_sec),
                                   &frame_->ch_layout, AVSampleFormat(frame_->format), frame_->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&out_layout);
    if (made < 0 || swr_init(swr_) < 0) {
      swr_free(&swr_);
      return;
    }
  }
  int capacity = swr_get_out_samples(swr_, frame_->nb_samples);
  if (capacity <= 0) return;
  // pcm_bytes_ is reused by every call, so the sink must copy whatever it keeps before the next
  // frame arrives.
  pcm_bytes_.resize(size_t(capacity) * pcm_.block_align);
  uint8_t* out = pcm_bytes_.data();
  int got = swr_convert(swr_, &out, capacity, const_cast<const uint8_t**>(frame_->extended_data), frame_->nb_samples);
  if (got <= 0) return;
  int64_t pts = PtsMs(frame_->best_effort_timestamp, audio_index_);
  int64_t skip = 0;
  // Samples before the target are cut: pts 4,900 against a target of 5,000 at 44,100 Hz skips
  // 4,410 samples.
  if (pts < skip_before_ms_) skip = (skip_before_ms_ - pts) * int64_t(pcm_.samples_per_sec) / 1000;
  if (skip >= got) return;
  int64_t first_ms = std::max(pts, skip_before_ms_);
  sink(out + size_t(skip) * pcm_.block_align, size_t(got - skip) * pcm_.block_align, first_ms);
}

}  // namespace mira::medialib
