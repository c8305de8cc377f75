/*
 * Implements MidiSynth with FluidSynth. OpenMidiSynth makes a FluidMidiSynth whose Open creates
 * the settings and the synth and then loads the font; on failure the reason goes to why, and the
 * partly built object is freed by its destructor. Send maps status nibbles to FluidSynth calls,
 * and RenderAdd renders float stereo into member buffers and adds it, at 16-bit scale, into the
 * caller's accumulator. DefaultSoundFont picks the font path from the environment or from fixed
 * system paths.
 */
#include "platform/midi_synth.h"

#include <fluidsynth.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <mutex>

namespace mira::platform {

namespace {

// FluidSynth's own messages would go to stdout and stderr; the player says what matters itself.
void QuietFluidLogs() {
  static std::once_flag once;
  std::call_once(once, [] {
    // A null function for each level silences every level; call_once does this on the first Open
    // only.
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, nullptr, nullptr);
  });
}

class FluidMidiSynth final : public MidiSynth {
 public:
  ~FluidMidiSynth() override {
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
  }

  bool Open(const std::string& font, std::string& why) {
    QuietFluidLogs();
    settings_ = new_fluid_settings();
    if (!settings_) return Fail("cannot make the synthesiser's settings", why);
    // Set to kRate so that rendered frames match the rate the mixer expects.
    fluid_settings_setnum(settings_, "synth.sample-rate", kRate);
    // Calls are serialised by the owner; rendering stays on the caller's thread.
    fluid_settings_setint(settings_, "synth.threadsafe-api", 0);
    fluid_settings_setint(settings_, "synth.cpu-cores", 1);
    synth_ = new_fluid_synth(settings_);
    if (!synth_) return Fail("cannot make the synthesiser", why);
    // Checking access first gives a missing or unreadable font the player's own message. The 1
    // asks FluidSynth to reset the presets to the new font.
    if (access(font.c_str(), R_OK) != 0 || fluid_synth_sfload(synth_, font.c_str(), 1) == FLUID_FAILED)
      return Fail("cannot load the sound font " + font, why);
    return true;
  }

  void Send(uint8_t status, uint8_t d1, uint8_t d2) override {
    const int ch = status & 0x0f;
    switch (status & 0xf0) {
      case 0x80: fluid_synth_noteoff(synth_, ch, d1); break;
      // A note-on with velocity 0 is treated as a note-off, as MIDI defines.
      case 0x90: d2 ? fluid_synth_noteon(synth_, ch, d1, d2) : fluid_synth_noteoff(synth_, ch, d1); break;
      case 0xa0: fluid_synth_key_pressure(synth_, ch, d1, d2); break;
      case 0xb0: fluid_synth_cc(synth_, ch, d1, d2); break;
      case 0xc0: fluid_synth_program_change(synth_, ch, d1); break;
      case 0xd0: fluid_synth_channel_pressure(synth_, ch, d1); break;
      // The two 7-bit bytes form a 14-bit value: d1 0x00 and d2 0x40 give 8192, the centre.
      case 0xe0: fluid_synth_pitch_bend(synth_, ch, d1 | d2 << 7); break;
      default: break;
    }
  }

  void SysEx(const uint8_t* bytes, size_t size) override {
    // FluidSynth takes the message without its F0 and F7.
    if (size < 2 || bytes[0] != 0xf0 || bytes[size - 1] != 0xf7) return;
    fluid_synth_sysex(synth_, reinterpret_cast<const char*>(bytes + 1), int(size - 2), nullptr, nullptr, nullptr, 0);
  }

  void Reset() override { fluid_synth_system_reset(synth_); }

  void RenderAdd(int32_t* acc, uint32_t frames) override {
    // Clamped because left_ and right_ hold only kMaxFrames samples each.
    if (frames > kMaxFrames) frames = kMaxFrames;
    fluid_synth_write_float(synth_, int(frames), left_, 0, 1, right_, 0, 1);
    // Our own conversion, without dither, so that a rendering is the same on every run.
    for (uint32_t i = 0; i < frames; ++i) {
      // Clipping to ±1.5 before scaling bounds each addition at about ±49150.
      acc[2 * i] += int32_t(std::lrint(std::fmax(-1.5f, std::fmin(1.5f, left_[i])) * 32767.0f));
      acc[2 * i + 1] += int32_t(std::lrint(std::fmax(-1.5f, std::fmin(1.5f, right_[i])) * 32767.0f));
    }
  }

  // Voices in their release still count as active.
  bool Sounding() override { return fluid_synth_get_active_voice_count(synth_) > 0; }

 private:
  static bool Fail(const std::string& reason, std::string& why) {
    why = reason;
    return false;
  }

  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  float left_[kMaxFrames];
  float right_[kMaxFrames];
};

}  // namespace

std::string DefaultSoundFont() {
  // A set variable is returned as it stands, even when empty or unreadable; the caller then
  // reports the failure.
  if (const char* chosen = std::getenv("MIRA_SOUNDFONT")) return chosen;
  // The first readable path in this order wins.
  for (const char* path : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2",
                           "/usr/share/sounds/sf3/default-GM.sf3", "/usr/share/sounds/sf2/FluidR3_GM.sf2"})
    if (access(path, R_OK) == 0) return path;
  return {};
}

std::unique_ptr<MidiSynth> OpenMidiSynth(const std::string& font_path, std::string& why) {
  // An empty path, as DefaultSoundFont gives when it finds no font, is refused before any
  // FluidSynth object is made.
  if (font_path.empty()) {
    why = "no General MIDI sound font is installed";
    return nullptr;
  }
  auto synth = std::make_unique<FluidMidiSynth>();
  if (!synth->Open(font_path, why)) return nullptr;
  return synth;
}

const char* MidiSynthName() { return "FluidSynth"; }

}  // namespace mira::platform
