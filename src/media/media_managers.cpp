/*
 * Routes each source name to a manager by its kind and forwards suspend, resume, sound switch and
 * clearing to every manager. Ogg and WAV sounds go to the wave-out manager while it is open, else
 * to the library's Ogg manager.
 */
#include "media/media_managers.h"

#include "common/cp932.h"
#include "media/cdda_manager.h"
#include "media/midi_manager.h"
#include "media/ogg_manager.h"
#include "media/ogg_wave_item.h"
#include "media/wmp_manager.h"

namespace mira {

namespace {

enum class TMediaKind { kNone, kOgg, kMidi, kCd, kWmp };

// The extension only counts when no slash follows the last dot: "bgm\a.OGG" is ".ogg", while
// "v1.0/x" has none. Extensions are checked before the "CD_" prefix, so "CD_01.ogg" is an Ogg
// sound.
TMediaKind KindOf(const std::string& source) {
  const size_t dot = source.find_last_of('.');
  const size_t slash = source.find_last_of("\\/");
  const std::string ext = dot == std::string::npos || (slash != std::string::npos && slash > dot)
                              ? std::string() : LowerCase(source.substr(dot));
  if (ext == ".mid" || ext == ".sgt") return TMediaKind::kMidi;
  if (ext == ".ogg" || ext == ".wav") return TMediaKind::kOgg;
  if (ext == ".wma" || ext == ".asf" || ext == ".wmv") return TMediaKind::kWmp;
  if (source.compare(0, 3, "CD_") == 0) return TMediaKind::kCd;
  return TMediaKind::kNone;
}

}  // namespace

bool HasMediaEngine(const std::string& source) { return KindOf(source) != TMediaKind::kNone; }

TDMediaItem* AddMediaItem(const std::string& source) {
  switch (KindOf(source)) {
    case TMediaKind::kOgg: return WaveOutManager().IsOpen() ? WaveOutManager().AddItem(source) : OggManager().AddItem(source);
    case TMediaKind::kMidi: return MidiManager().AddItem(source);
    case TMediaKind::kCd: return CddaManager().AddItem(source);
    case TMediaKind::kWmp: return WmpManager().AddItem(source);
    case TMediaKind::kNone: return nullptr;
  }
  // Reached only for a value outside the enumeration.
  return nullptr;
}

void DeleteMediaItem(TDMediaItem* item) {
  // Each manager is asked in turn; an item that none of them owns is left alone.
  if (OggManager().Owns(item)) OggManager().DeleteItem(item);
  else if (WaveOutManager().Owns(item)) WaveOutManager().DeleteItem(item);
  else if (MidiManager().Owns(item)) MidiManager().DeleteItem(item);
  else if (CddaManager().Owns(item)) CddaManager().DeleteItem(item);
  else if (WmpManager().Owns(item)) WmpManager().DeleteItem(item);
}

// Every manager is visited, and each pauses and marks only its own items that are playing.
void SuspendAllMedia() {
  OggManager().SuspendAll();
  WaveOutManager().SuspendAll();
  CddaManager().SuspendAll();
  MidiManager().SuspendAll();
  WmpManager().SuspendAll();
}

void ResumeAllMedia() {
  OggManager().ResumeAll();
  WaveOutManager().ResumeAll();
  CddaManager().ResumeAll();
  MidiManager().ResumeAll();
  WmpManager().ResumeAll();
}

// Switching off suspends each manager's playing items before it stores the switch; switching on
// stores it first, then resumes them.
void SetMediaEnabled(bool on) {
  OggManager().SetEnabled(on);
  WaveOutManager().SetEnabled(on);
  CddaManager().SetEnabled(on);
  MidiManager().SetEnabled(on);
  WmpManager().SetEnabled(on);
}

void SetMediaOutput(platform::AudioMixer* mixer, bool direct_sound, int32_t delay_ms, bool feeder_thread) {
  // MIDI follows the mixer in every case; with nullptr it is detached.
  MidiManager().SetMixer(mixer);
  // The wave-out path is opened only with a mixer and without direct_sound; in every other case it
  // is closed, so Ogg and WAV sounds go back to the library.
  if (mixer && !direct_sound) WaveOutManager().Open(mixer, delay_ms, feeder_thread);
  else WaveOutManager().Close();
}

void ClearMedia() {
  // CD tracks are Ogg items opened through the Ogg manager, so they go first and that manager is
  // cleared last.
  CddaManager().Clear();  // its tracks are library sounds too
  MidiManager().Clear();
  WaveOutManager().Clear();
  WmpManager().Clear();
  OggManager().Clear();
}

}  // namespace mira
