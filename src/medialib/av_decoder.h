// The decoders of one opened container: its first video stream turned into 24-bit frames as
// bitmaps hold them (rows bottom-up, blue first, each row padded to 4 bytes), and its first audio
// stream turned into 16-bit PCM for the mixer (mono or stereo at the stream's own rate). Used by
// one thread at a time.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "medialib/av_input.h"
#include "platform/audio/mixer_api.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;

namespace mira::medialib {

struct VideoFrame {
  std::vector<uint8_t> bits;  // stride × height bytes
  int64_t pts_ms = 0;
};

class AvDecoder {
 public:
  // Frames larger than this are refused: a damaged header must not size the buffers.
  static constexpr int kMaxSide = 4096;
  // Times (ms) are kept within ±2^40 (35 years), whatever a damaged file says.
  static constexpr int64_t kMaxMs = int64_t(1) << 40;

  explicit AvDecoder(std::unique_ptr<AvInput> input);
  ~AvDecoder();
  AvDecoder(const AvDecoder&) = delete;
  AvDecoder& operator=(const AvDecoder&) = delete;

  // Opens the decoders; `want_video` / `want_audio` choose which streams are used. False when
  // none of the wanted streams can be decoded.
  bool Open(bool want_video, bool want_audio);

  bool HasVideo() const { return video_ != nullptr; }
  bool HasAudio() const { return audio_ != nullptr; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Stride() const { return (width_ * 3 + 3) & ~3; }
  // ms; 0 when the container does not say.
  int64_t DurationMs() const { return duration_ms_; }
  const MiraPcmFormat& AudioFormat() const { return pcm_; }
  // The time one frame stands for (ms), from the stream's rate; 40 when it does not say.
  int64_t FrameMs() const { return frame_ms_; }

  // Starts decoding again at `ms`: frames and samples before it are dropped.
  bool Seek(int64_t ms);
  // Reads and decodes one packet; decoded frames go to `frame` (given a buffer to fill, which it
  // may keep), samples to `audio`. False at the end of the data (after the decoders were drained)
  // or on a read error.
  using FrameSink = std::function<void(VideoFrame&&)>;
  // Samples with the time (ms) of their first one.
  using AudioSink = std::function<void(const uint8_t*, size_t, int64_t)>;
  // Where frame buffers come from (so that the caller can recycle them); plain new ones without.
  void SetBufferSource(std::function<std::vector<uint8_t>()> source) { buffers_ = std::move(source); }
  bool Step(const FrameSink& frame, const AudioSink& audio);

 private:
  bool SeekTo(int64_t ms);
  bool FirstPictureIsKeyBefore(int64_t ms);
  void DropStash();
  bool OpenVideo(int index);
  bool OpenAudio(int index);
  void DrainVideo(const FrameSink& sink);
  void DrainAudio(const AudioSink& sink);
  void EmitFrame(const FrameSink& sink);
  void EmitSamples(const AudioSink& sink);
  int64_t PtsMs(int64_t pts, int stream) const;

  std::unique_ptr<AvInput> input_;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  int video_index_ = -1, audio_index_ = -1;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* sws_ = nullptr;
  SwrContext* swr_ = nullptr;
  AVChannelLayout swr_layout_{};  // what the converter was made for
  int swr_rate_ = 0, swr_format_ = -1;
  int width_ = 0, height_ = 0;
  int64_t duration_ms_ = 0;
  int64_t frame_ms_ = 40;
  int64_t skip_before_ms_ = 0;
  bool eof_ = false;
  MiraPcmFormat pcm_{};
  std::vector<uint8_t> pcm_bytes_;
  std::function<std::vector<uint8_t>()> buffers_;
  // Packets read while a seek looked for its key frame, decoded first.
  static constexpr size_t kStashLimit = 256;
  std::vector<AVPacket*> stash_;
  size_t stash_next_ = 0;
};

}  // namespace mira::medialib
