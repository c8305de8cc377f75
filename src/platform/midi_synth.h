// The MIDI output device: a General MIDI synthesiser (FluidSynth with a sound font) that turns
// channel messages into 44.1 kHz stereo, rendered on demand by whoever mixes it, so that its
// timing is that of the samples it makes. Not thread-safe: its owner serialises every call.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace mira::platform {

class MidiSynth {
 public:
  static constexpr uint32_t kRate = 44100;

  virtual ~MidiSynth() = default;
  // One channel message (status 0x80..0xEF and its data bytes).
  virtual void Send(uint8_t status, uint8_t data1, uint8_t data2) = 0;
  // A system-exclusive message, F0 .. F7 included.
  virtual void SysEx(const uint8_t* bytes, size_t size) = 0;
  // Every note silenced at once and every controller back to its default.
  virtual void Reset() = 0;
  // Adds `frames` interleaved stereo frames, at 16-bit scale, into `acc`; frames <= kMaxFrames.
  virtual void RenderAdd(int32_t* acc, uint32_t frames) = 0;
  // Whether any note still sounds (a release dying away counts).
  virtual bool Sounding() = 0;

  static constexpr uint32_t kMaxFrames = 1024;
};

// The sound font the synthesiser loads: MIRA_SOUNDFONT when set, else the system's General MIDI
// font; empty when there is none.
std::string DefaultSoundFont();

// A synthesiser with the font at `font_path` (a host path), or nullptr with the reason.
std::unique_ptr<MidiSynth> OpenMidiSynth(const std::string& font_path, std::string& why);

// The name of the MIDI output device the synthesiser stands for.
const char* MidiSynthName();

}  // namespace mira::platform
