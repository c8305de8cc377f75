/*
 * Builds test inputs byte by byte: WAV files from little-endian fields and chunks, Ogg Vorbis
 * through libvorbisenc and libogg pages, and reference decodes through vorbisfile.
 * MemoryOvCallbacks routes vorbisfile's read, seek and tell through StreamRead, StreamSeek and
 * StreamPosition. So the reference decoder and the library see one MemoryStream position and the
 * same readable limit.
 */
#include "medialib/sound_files.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace mira::test {

namespace {

void Put16(std::string& s, uint32_t v) {
  s += char(v & 0xff);
  s += char(v >> 8 & 0xff);
}
// Low byte first: 0x12345678 comes out as 78 56 34 12.
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xffff);
  Put16(s, v >> 16);
}

}  // namespace

// The size field counts the body without its pad, so "abc" gives a 12-byte chunk whose size says
// 3.
std::string Chunk(const char id[4], const std::string& body) {
  std::string s(id, 4);
  Put32(s, uint32_t(body.size()));
  s += body;
  if (body.size() % 2) s += '\0';
  return s;
}

std::string MakeWav(const WavLayout& layout, const std::string& samples) {
  // A negative block_align means channels × bits / 8: 4 for 16-bit stereo, 1 for 8-bit mono. Bytes
  // per second follow it, so a wrong align puts both fields off.
  uint32_t align = layout.block_align >= 0 ? uint32_t(layout.block_align) : layout.channels * layout.bits / 8u;
  std::string fmt;
  Put16(fmt, layout.format_tag);
  Put16(fmt, layout.channels);
  Put32(fmt, layout.rate);
  Put32(fmt, layout.rate * align);
  Put16(fmt, align);
  Put16(fmt, layout.bits);
  // before_data goes in raw. The data header is written by hand so its size can be overstated, and
  // no pad follows odd samples.
  std::string body = "WAVE" + Chunk("fmt ", fmt) + layout.before_data + "data";
  Put32(body, uint32_t(layout.data_size >= 0 ? layout.data_size : int64_t(samples.size())));
  body += samples;
  std::string file = "RIFF";
  // The RIFF size counts from "WAVE" on. With no extra chunks, the header is 12 + 24 + 8 = 44
  // bytes.
  Put32(file, layout.riff_size ? layout.riff_size : uint32_t(body.size()));
  return file + body;
}

std::string PcmBytes(const std::vector<int16_t>& samples) {
  std::string s;
  s.reserve(samples.size() * 2);
  for (int16_t v : samples) Put16(s, uint16_t(v));
  return s;
}

std::vector<int16_t> Ramp(uint32_t frames, uint32_t channels) {
  std::vector<int16_t> s(size_t(frames) * channels);
  for (uint32_t f = 0; f < frames; ++f) {
    // The subtraction wraps in unsigned arithmetic, and the int16_t conversion brings it back into
    // -30000..30000. Frame 0, channel 0 gives -30000; frame 1, channel 1 gives 7 + 3001 - 30000 =
    // -26992. Values repeat every 60001 frames.
    for (uint32_t c = 0; c < channels; ++c) s[size_t(f) * channels + c] = int16_t((f * 7 + c * 3001) % 60001 - 30000);
  }
  return s;
}

std::vector<int16_t> Tone(uint32_t frames, uint32_t channels, uint32_t rate, double hz) {
  std::vector<int16_t> s(size_t(frames) * channels);
  for (uint32_t f = 0; f < frames; ++f) {
    double v = std::sin(2 * std::numbers::pi * hz * f / rate) * 12000;
    for (uint32_t c = 0; c < channels; ++c) s[size_t(f) * channels + c] = int16_t(c ? v / 2 : v);
  }
  return s;
}

std::string MakeOgg(const std::vector<int16_t>& samples, uint32_t channels, uint32_t rate) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  vorbis_encode_init_vbr(&vi, long(channels), long(rate), 0.3f);
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1234);
  std::string out;
  auto flush = [&](bool all) {
    ogg_page page;
    // With all set, ogg_stream_flush also emits partly filled pages; otherwise only full pages
    // come out.
    while (all ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page)) {
      out.append(reinterpret_cast<char*>(page.header), size_t(page.header_len));
      out.append(reinterpret_cast<char*>(page.body), size_t(page.body_len));
    }
  };
  ogg_packet header, comment, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comment);
  ogg_stream_packetin(&os, &code);
  // The three header packets get pages of their own, so audio starts on a fresh page.
  flush(true);
  const size_t frames = samples.size() / channels;
  for (size_t done = 0;;) {
    size_t n = std::min<size_t>(4096, frames - done);
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&vd, int(n));
      for (size_t i = 0; i < n; ++i) {
        for (uint32_t c = 0; c < channels; ++c) buffer[c][i] = samples[(done + i) * channels + c] / 32768.f;
      }
    }
    // On the last pass n is 0, which ends the stream. The blocks that this releases are drained
    // below before the break.
    vorbis_analysis_wrote(&vd, int(n));
    done += n;
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        flush(false);
      }
    }
    if (n == 0) break;
  }
  flush(true);
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

ov_callbacks MemoryOvCallbacks() {
  // Returns whole items: bytes read divided by the item size.
  return {[](void* p, size_t size, size_t n, void* s) { return size_t(StreamRead(s, p, int32_t(size * n))) / size; },
          [](void* s, ogg_int64_t offset, int whence) {
            auto* m = static_cast<MemoryStream*>(s);
            // The target is made absolute from whence. StreamSeek clamps to the byte range, so a
            // target outside it does not match and the seek reports -1.
            int64_t base = whence == SEEK_CUR ? m->position : whence == SEEK_END ? int64_t(m->bytes.size()) : 0;
            return StreamSeek(s, int32_t(base + offset)) == base + offset ? 0 : -1;
          },
          nullptr, [](void* s) { return long(StreamPosition(s)); }};
}

std::vector<int16_t> DecodeOgg(const std::string& file) {
  OggVorbis_File vf;
  std::vector<int16_t> out;
  MemoryStream stream{file};
  if (ov_open_callbacks(&stream, &vf, nullptr, 0, MemoryOvCallbacks()) != 0) return out;
  char buffer[8192];
  int link;
  // The arguments ask for little-endian, signed 16-bit samples; an odd trailing byte is dropped.
  for (long got; (got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &link)) > 0;) {
    size_t at = out.size();
    out.resize(at + size_t(got) / 2);
    std::memcpy(out.data() + at, buffer, size_t(got) / 2 * 2);
  }
  ov_clear(&vf);
  return out;
}

int32_t StreamSize(void* stream) { return stream ? int32_t(static_cast<MemoryStream*>(stream)->bytes.size()) : 0; }

int32_t StreamRead(void* stream, void* buffer, int32_t count) {
  auto* s = static_cast<MemoryStream*>(stream);
  if (!s || count <= 0) return 0;
  // Reads stop at readable when it is set. With 1000 bytes, readable 600, position 590 and count
  // 100, 10 bytes come back.
  int64_t end = s->readable >= 0 ? std::min<int64_t>(s->readable, int64_t(s->bytes.size())) : int64_t(s->bytes.size());
  int64_t n = std::min<int64_t>(count, end - s->position);
  if (n <= 0) return 0;
  std::memcpy(buffer, s->bytes.data() + s->position, size_t(n));
  s->position += n;
  return int32_t(n);
}

int32_t StreamPosition(void* stream) { return stream ? int32_t(static_cast<MemoryStream*>(stream)->position) : 0; }

int32_t StreamSeek(void* stream, int32_t position) {
  auto* s = static_cast<MemoryStream*>(stream);
  if (!s) return 0;
  // A position past readable is accepted; later reads there return 0.
  s->position = std::clamp<int64_t>(position, 0, int64_t(s->bytes.size()));
  return int32_t(s->position);
}

}  // namespace mira::test
