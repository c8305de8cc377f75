/*
 * Reads MIDI game files into shared, checked songs and wraps each in an item that drives the
 * single player the manager owns. Only the item the manager holds as current touches the player.
 * The others keep their start position, volume and repeat flag in their own fields, and Play
 * pushes these into the player when it makes the item current. Destroying the current item stops
 * the player and clears the manager's pointer. Switching the output device reopens the player in
 * the middle of a song.
 */
#include "media/midi_manager.h"

#include <algorithm>
#include <exception>

#include "common/cp932.h"
#include "common/error.h"
#include "data/file_manager.h"
#include "data/stream.h"
#include "platform/console.h"
#include "platform/midi_synth.h"

namespace mira {

namespace {

// 8 MiB, checked before the buffer is allocated.
constexpr int64_t kMaxSongBytes = int64_t(8) << 20;
// Universal real-time Master Volume at full level: the device's own volume never holds a song down.
constexpr uint8_t kMasterVolumeFull[] = {0xf0, 0x7f, 0x7f, 0x04, 0x01, 0x00, 0x7f, 0xf7};
const char* const kMapperName = "MIDIマッパー";

// Reads the whole stream into memory and parses it. A negative size gives an empty buffer, which
// goes to the parser as it is.
std::shared_ptr<const TMidiSong> ReadSong(const std::string& file_name) {
  std::unique_ptr<TStream> stream = VrFileManager().OpenContentStream(file_name);
  const int64_t size = stream->GetSize();
  if (size > kMaxSongBytes) throw EDataError(file_name + ": MIDI data: the file is too large");
  std::string bytes(size_t(std::max<int64_t>(size, 0)), '\0');
  stream->ReadBuffer(bytes.data(), int64_t(bytes.size()));
  try {
    return std::make_shared<const TMidiSong>(ReadMidiFile(bytes));
  } catch (const EDataError& e) {
    // The file name is put in front so that the logged reason says which file failed.
    throw EDataError(file_name + ": " + e.what());
  }
}

}  // namespace

TMidiItem::TMidiItem(TMidiManager& manager, std::string name, std::shared_ptr<const TMidiSong> song)
    : manager_(manager), name_(std::move(name)), song_(std::move(song)) {}

// Only the current item has anything in the player. Clearing the pointer keeps the manager from
// using a destroyed item.
TMidiItem::~TMidiItem() {
  if (!Current()) return;
  manager_.Player().Stop();
  manager_.current = nullptr;
}

bool TMidiItem::Current() const { return manager_.current == this; }

// While current, the player's flag is the one in force; otherwise the stored one, which Play hands
// to the player.
bool TMidiItem::GetAutoRepeat() { return Current() ? manager_.Player().Repeat() : repeat_; }

void TMidiItem::SetAutoRepeat(bool repeat) {
  repeat_ = repeat;
  if (Current()) manager_.Player().SetRepeat(repeat);
}

// Controller 7 of every channel scaled to v / 100 + 100 percent: -10000 silences, 0 leaves the
// song's own volumes.
void TMidiItem::ApplyVolume() { manager_.Player().SetVolumeScale(std::clamp(volume_, -10000, 0) / 100 + 100); }

// Always stored, so that Play can apply it later; sent at once only while current.
void TMidiItem::SetVol(int32_t volume) {
  volume_ = volume;
  if (Current()) ApplyVolume();
}

// While paused or not current, start_ms_ is where Play will start: Pause stores the player's
// position there.
int32_t TMidiItem::GetPosition() { return Current() && !paused_ ? manager_.Player().PositionMs() : start_ms_; }

void TMidiItem::SetPosition(int32_t ms) {
  // Cleared so that reaching the end after a seek is reported again.
  end_reported_ = false;
  if (Current() && !paused_) manager_.Player().PlayFrom(std::max(0, ms));
  else start_ms_ = std::max(0, ms);
}

bool TMidiItem::IsPlaying() { return Current() && manager_.Player().Playing(); }

// True once per finish: the player's Finished is cleared by PlayFrom, and end_reported_ is cleared
// by Play and SetPosition.
bool TMidiItem::IsEnd() {
  if (end_reported_ || !Current() || !manager_.Player().Finished()) return false;
  end_reported_ = true;
  return true;
}

void TMidiItem::Play() {
  if (!manager_.Enabled()) {
    suspended = true;  // started by the next ResumeAll
    return;
  }
  TMidiPlayer& player = manager_.Player();
  // Taking the player over stops the previous song. Load resets the sequencer to the start with
  // full channel volumes, so this item's repeat flag must be set again afterwards.
  if (!Current()) {
    player.Stop();
    manager_.current = this;
    player.Load(song_);
    player.SetRepeat(repeat_);
  }
  // The first Open also tries to create the synthesiser.
  if (!player.IsOpen()) player.Open();
  player.SysEx(kMasterVolumeFull, sizeof kMasterVolumeFull);
  // A paused item resumes from the position Pause recorded.
  player.PlayFrom(start_ms_);
  ApplyVolume();
  paused_ = false;
  end_reported_ = false;
}

void TMidiItem::Pause() {
  if (Current()) {
    // The position is taken before Stop, which silences the synthesiser.
    start_ms_ = manager_.Player().PositionMs();
    manager_.Player().Stop();
  }
  paused_ = true;
}

// The device list is the mapper name followed by the synthesiser's name, so DeviceCount is 2.
TMidiManager::TMidiManager() : devices_{kMapperName, platform::MidiSynthName()} {}

TDMediaItem* TMidiManager::AddItem(const std::string& file_name) {
  try {
    // Any failure (opening the file, size, parsing) is logged once per name, and no item is added.
    return Append(std::make_unique<TMidiItem>(*this, file_name, ReadSong(file_name)));
  } catch (const std::exception& e) {
    ReportOnce(file_name, e.what());  // the sound then behaves as a finished one
    return nullptr;
  }
}


std::string TMidiManager::DeviceName(int32_t index) const {
  // An out-of-range index such as -1 or 2 gives the mapper's name.
  return index >= 0 && index < DeviceCount() ? devices_[size_t(index)] : std::string(kMapperName);
}

void TMidiManager::SelectDevice(int32_t index) {
  // With two devices, 5 becomes 1 and -3 becomes 0. Selecting the device already in use leaves the
  // player untouched.
  index = std::clamp(index, 0, DeviceCount() - 1);
  if (index == device_) return;
  device_ = index;
  // Every device is the one synthesiser: a song playing goes on from where it was.
  if (current && current->IsPlaying()) {
    // Open no longer creates a synthesiser after its first call, so this only restarts the
    // sequencer at the same millisecond. Seek brings the controllers back up to that point.
    const int32_t at = player_.PositionMs();
    player_.Stop();
    player_.Close();
    player_.Open();
    player_.PlayFrom(at);
  }
}

void TMidiManager::SelectDevice(const std::string& name) {
  // A name that is not in the list selects index 0, the mapper.
  auto it = std::find(devices_.begin(), devices_.end(), name);
  SelectDevice(it == devices_.end() ? 0 : int32_t(it - devices_.begin()));
}

TMidiManager& MidiManager() {
  // Created on the first call.
  static TMidiManager manager;
  return manager;
}

}  // namespace mira
