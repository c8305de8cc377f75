// Standard MIDI files (formats 0 and 1) read into one song: the channel messages of every track
// merged in time order, each with its time in microseconds from the tempo map, and the song's
// length. System-exclusive and meta events other than tempo are skipped. Every count and length
// is checked against the bytes that are there; damaged data raises EDataError and nothing is kept.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mira {

struct TMidiEvent {
  uint64_t micros = 0;  // from the song's start
  uint8_t status = 0;   // a channel message, 0x80..0xEF
  uint8_t data1 = 0;
  uint8_t data2 = 0;    // 0 for messages of one data byte
};

struct TMidiSong {
  std::vector<TMidiEvent> events;  // in time order; messages of the same moment in track order
  uint64_t length_micros = 0;      // the latest end of a track
  uint16_t format = 0;
  uint16_t tracks = 0;

  int32_t LengthMs() const;
};

// The song in `bytes`; EDataError (with the reason) for anything that is not a readable
// format 0 or 1 file.
TMidiSong ReadMidiFile(const uint8_t* bytes, size_t size);
inline TMidiSong ReadMidiFile(const std::string& bytes) {
  return ReadMidiFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace mira
