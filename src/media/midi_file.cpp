#include "media/midi_file.h"

#include <algorithm>

#include "common/error.h"

namespace mira {

namespace {

// A song file far larger than any tune gives out long before its events would fit in memory.
constexpr size_t kMaxFileBytes = size_t(8) << 20;
constexpr uint32_t kDefaultTempo = 500000;  // microseconds per quarter note until a tempo event

[[noreturn]] void Damaged(const std::string& why) { throw EDataError("MIDI data: " + why); }

// Reads forward through a byte range that never lets a read pass its end.
class TCursor {
 public:
  TCursor(const uint8_t* p, size_t n) : p_(p), end_(p + n) {}
  size_t Left() const { return size_t(end_ - p_); }
  bool AtEnd() const { return p_ == end_; }
  uint8_t Peek() const {
    if (AtEnd()) Damaged("an event runs past the end of its track");
    return *p_;
  }
  uint8_t Byte() {
    uint8_t b = Peek();
    ++p_;
    return b;
  }
  uint32_t Be(int bytes) {
    if (Left() < size_t(bytes)) Damaged("the file ends inside a chunk header");
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | *p_++;
    return v;
  }
  // A variable-length quantity: at most four bytes of seven bits.
  uint32_t Vlq() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t b = Byte();
      v = v << 7 | (b & 0x7f);
      if (!(b & 0x80)) return v;
    }
    Damaged("a length or time of more than four bytes");
  }
  void Skip(size_t n) {
    if (n > Left()) Damaged("an event runs past the end of its track");
    p_ += n;
  }
  const uint8_t* Here() const { return p_; }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

enum class TRawKind : uint8_t { kChannel, kTempo, kTrackEnd };

struct TRawEvent {
  uint64_t tick;
  TRawKind kind;
  uint8_t status, data1, data2;
  uint32_t tempo;
};

// The events of one track, appended with their absolute ticks; ends at its end-of-track event
// or at the last byte.
void ReadTrack(TCursor c, std::vector<TRawEvent>& out) {
  uint64_t tick = 0;
  uint8_t running = 0;
  while (!c.AtEnd()) {
    tick += c.Vlq();
    uint8_t b = c.Peek();
    if (b == 0xf0 || b == 0xf7) {  // system exclusive: skipped whole
      c.Byte();
      c.Skip(c.Vlq());
      continue;
    }
    if (b == 0xff) {
      c.Byte();
      const uint8_t type = c.Byte();
      const uint32_t len = c.Vlq();
      const uint8_t* data = c.Here();
      c.Skip(len);
      if (type == 0x2f) break;
      if (type == 0x51 && len == 3)
        out.push_back({tick, TRawKind::kTempo, 0, 0, 0, uint32_t(data[0]) << 16 | uint32_t(data[1]) << 8 | data[2]});
      continue;
    }
    if (b & 0x80) {
      if (b >= 0xf0) Damaged("a system message inside a track");
      running = c.Byte();
    } else if (!running) {
      Damaged("data bytes before any status");
    }
    const uint8_t kind = running & 0xf0;
    const int count = kind == 0xc0 || kind == 0xd0 ? 1 : 2;
    uint8_t data[2] = {0, 0};
    for (int i = 0; i < count; ++i) {
      data[i] = c.Byte();
      if (data[i] & 0x80) Damaged("a message cut short by a status byte");
    }
    out.push_back({tick, TRawKind::kChannel, running, data[0], data[1], 0});
  }
  out.push_back({tick, TRawKind::kTrackEnd, 0, 0, 0, 0});
}

// Ticks to microseconds through the tempo in force; a song timed in frames per second has no
// tempo, its ticks are a fixed length.
class TTempoClock {
 public:
  TTempoClock(uint16_t division) {
    if (division & 0x8000) {
      const int fps = -int(int8_t(division >> 8));
      const int per_frame = division & 0xff;
      if (fps <= 0 || per_frame == 0) Damaged("a frame-based time division of zero");
      smpte_ticks_per_second_ = uint32_t(fps * per_frame);
    } else {
      if (division == 0) Damaged("a time division of zero");
      ticks_per_quarter_ = division;
    }
  }
  void SetTempo(uint64_t tick, uint32_t tempo) {
    if (smpte_ticks_per_second_) return;
    start_micros_ = At(tick);
    start_tick_ = tick;
    tempo_ = tempo;
  }
  uint64_t At(uint64_t tick) const {
    const unsigned __int128 span = tick - start_tick_;
    const unsigned __int128 micros = smpte_ticks_per_second_ ? span * 1000000u / smpte_ticks_per_second_
                                                             : span * tempo_ / ticks_per_quarter_;
    // Times past any real song saturate instead of wrapping.
    constexpr uint64_t kLimit = uint64_t(1) << 62;
    return micros >= kLimit - start_micros_ ? kLimit : start_micros_ + uint64_t(micros);
  }

 private:
  uint32_t ticks_per_quarter_ = 0;
  uint32_t smpte_ticks_per_second_ = 0;
  uint32_t tempo_ = kDefaultTempo;
  uint64_t start_tick_ = 0;
  uint64_t start_micros_ = 0;
};

}  // namespace

int32_t TMidiSong::LengthMs() const { return int32_t(std::min<uint64_t>(length_micros / 1000, INT32_MAX)); }

TMidiSong ReadMidiFile(const uint8_t* bytes, size_t size) {
  if (size > kMaxFileBytes) Damaged("the file is too large");
  TCursor c(bytes, size);
  if (c.Left() < 14 || c.Be(4) != 0x4d546864) Damaged("not a standard MIDI file");
  const uint32_t header = c.Be(4);
  if (header < 6 || header > c.Left()) Damaged("a damaged file header");
  TMidiSong song;
  song.format = uint16_t(c.Be(2));
  const uint16_t tracks = uint16_t(c.Be(2));
  TTempoClock clock(uint16_t(c.Be(2)));
  c.Skip(header - 6);
  if (song.format > 1) Damaged("only formats 0 and 1 are played");
  if (tracks == 0) Damaged("a file without tracks");

  std::vector<TRawEvent> raw;
  while (song.tracks < tracks) {
    if (c.Left() < 8) Damaged("fewer tracks than the header names");
    const uint32_t id = c.Be(4), len = c.Be(4);
    if (len > c.Left()) Damaged("a chunk runs past the end of the file");
    if (id == 0x4d54726b) {  // "MTrk"; chunks of other kinds are passed over
      ReadTrack(TCursor(c.Here(), len), raw);
      ++song.tracks;
    }
    c.Skip(len);
  }

  // One time line: stable, so that messages of the same tick keep their track order.
  std::stable_sort(raw.begin(), raw.end(), [](const TRawEvent& a, const TRawEvent& b) { return a.tick < b.tick; });
  size_t channel_events = 0;
  for (const TRawEvent& e : raw) channel_events += e.kind == TRawKind::kChannel;
  song.events.reserve(channel_events);
  for (const TRawEvent& e : raw) {
    const uint64_t at = clock.At(e.tick);
    song.length_micros = std::max(song.length_micros, at);
    if (e.kind == TRawKind::kTempo) clock.SetTempo(e.tick, e.tempo);
    else if (e.kind == TRawKind::kChannel) song.events.push_back({at, e.status, e.data1, e.data2});
  }
  return song;
}

}  // namespace mira
