// Reads arbitrary bytes as a standard MIDI file, checks that the song holds together, then plays
// it through the sequencer (without a synthesiser) from its start and from a seek, repeating.
#include <cstdlib>

#include "common/error.h"
#include "media/midi_file.h"
#include "media/midi_sequencer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mira::TMidiSong song;
  try {
    song = mira::ReadMidiFile(data, size);
  } catch (const mira::EDataError&) {
    return 0;
  }
  uint64_t last = 0;
  for (const mira::TMidiEvent& e : song.events) {
    if (e.micros < last || e.status < 0x80 || e.status > 0xef || e.data1 > 0x7f || e.data2 > 0x7f) std::abort();
    last = e.micros;
  }
  if (song.length_micros < last) std::abort();
  auto shared = std::make_shared<const mira::TMidiSong>(std::move(song));
  mira::TMidiSequencer seq;
  seq.Load(shared);
  seq.SetRepeat(true);
  int32_t acc[2 * 1024] = {};
  for (int64_t from : {int64_t(0), int64_t(shared->LengthMs() / 2)}) {
    seq.PlayFrom(from);
    for (int i = 0; i < 64; ++i) seq.Render(acc, 1024);
    if (seq.PositionMs() > shared->LengthMs()) std::abort();
  }
  return 0;
}
