/*
 * Turns interleaved 16-bit stereo samples into Ogg Vorbis or RIFF WAVE bytes. TVorbisEncoder owns
 * the libvorbis and libogg state. Its constructor sets up variable-bit-rate encoding, and Headers
 * must run first. Feed is then called with the audio chunks and once more with zero frames to end
 * the stream, and a final TakePages(true) drains the remaining pages into out.
 */
#include "sound_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <stdexcept>

#include "tone_score.h"

namespace mira::tone {

namespace {

// The encoder's state, released however the encoding ends.
struct TVorbisEncoder {
  vorbis_info info;
  vorbis_comment comment;
  vorbis_dsp_state dsp;
  vorbis_block block;
  ogg_stream_state stream;
  std::string out;

  explicit TVorbisEncoder(float quality) {
    vorbis_info_init(&info);
    // A throwing constructor means the destructor will not run, so info is cleared here.
    if (vorbis_encode_init_vbr(&info, 2, kRate, quality) != 0) {
      vorbis_info_clear(&info);
      throw std::runtime_error("the Vorbis encoder refused its settings");
    }
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "miratone");
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_init(&stream, 0x4D697261);
  }
  ~TVorbisEncoder() {
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
  }

  void TakePages(bool flush) {
    ogg_page page;
    // pageout returns only full pages, while flush also emits a partial one; the flush is needed
    // after the headers and at the end.
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
      out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
      out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
    }
  }

  void Headers() {
    ogg_packet id, tags, books;
    vorbis_analysis_headerout(&dsp, &comment, &id, &tags, &books);
    for (ogg_packet* p : {&id, &tags, &books}) ogg_stream_packetin(&stream, p);
    TakePages(true);  // the audio starts on a page of its own
  }

  // `frames` more frames (0: the end of the stream), then whatever packets are ready.
  void Feed(const int16_t* stereo, size_t frames) {
    if (frames > 0) {
      float** planes = vorbis_analysis_buffer(&dsp, int(frames));
      for (size_t i = 0; i < frames; ++i) {
        // Dividing by 32768 maps -32768..32767 onto -1 to just under 1.
        planes[0][i] = stereo[2 * i] / 32768.0f;
        planes[1][i] = stereo[2 * i + 1] / 32768.0f;
      }
    }
    vorbis_analysis_wrote(&dsp, int(frames));
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) ogg_stream_packetin(&stream, &packet);
      TakePages(false);
    }
  }
};

void PutLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += char(value >> (8 * i));
}

}  // namespace

std::string EncodeOgg(const std::vector<int16_t>& stereo, float quality) {
  TVorbisEncoder encoder(quality);
  encoder.Headers();
  // Halving drops an odd last sample; 5000 frames are fed as 2048, 2048 and 904.
  const size_t frames = stereo.size() / 2, step = 2048;
  for (size_t at = 0; at < frames; at += step) encoder.Feed(stereo.data() + 2 * at, std::min(step, frames - at));
  encoder.Feed(nullptr, 0);
  encoder.TakePages(true);
  return std::move(encoder.out);
}

std::string EncodeWav(const std::vector<int16_t>& stereo) {
  const uint32_t data = uint32_t(stereo.size() * 2);
  std::string out = "RIFF";
  // 36 covers "WAVE", the 24-byte fmt chunk and the data chunk's 8-byte header; at 4-byte frames
  // the byte rate is 176400.
  PutLe(out, 36 + data, 4);
  out += "WAVEfmt ";
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, 2, 2);
  PutLe(out, kRate, 4);
  PutLe(out, kRate * 4, 4);
  PutLe(out, 4, 2);
  PutLe(out, 16, 2);
  out += "data";
  PutLe(out, data, 4);
  for (int16_t s : stereo) PutLe(out, uint16_t(s), 2);
  return out;
}

}  // namespace mira::tone
