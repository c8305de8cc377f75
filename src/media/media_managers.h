// The media managers as the scene meets them: the sound component asks for an item by its source
// name and gets it from the manager of that kind (".ogg"/".wav" Ogg, ".mid"/".sgt" MIDI, "CD_"
// CD audio), and gives it back to whichever manager owns it; the main window suspends and resumes
// them all; the scene's sound switch turns them off and on.
#pragma once
#include <cstdint>
#include <string>

namespace mira {

class TDMediaItem;
namespace platform {
class AudioMixer;
}

// Whether a source name is of a kind this player has an engine for.
bool HasMediaEngine(const std::string& source);
// A new item for the source, or nullptr (the manager said why on the log).
TDMediaItem* AddMediaItem(const std::string& source);
void DeleteMediaItem(TDMediaItem* item);

// Application deactivation and activation, menus: the playing items hold, and only they go on.
void SuspendAllMedia();
void ResumeAllMedia();
// The scene's sound switch.
void SetMediaEnabled(bool on);

// The mixer the player's own engines (MIDI, the wave-out path) render into; nullptr detaches
// them. With `direct_sound` false, Ogg and WAV sounds take the wave-out path, in blocks of
// `delay_ms`, topped up by a feeder thread when `feeder_thread` (else as the mix renders).
void SetMediaOutput(platform::AudioMixer* mixer, bool direct_sound = true, int32_t delay_ms = 500,
                    bool feeder_thread = true);
// Every item of every manager goes (before the media library's finalisation).
void ClearMedia();

}  // namespace mira
