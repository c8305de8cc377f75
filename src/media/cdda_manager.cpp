/*
 * Plays a game's CD music from its audio files. The manager turns a "CD_" sound name into a track
 * number, finds cd\trackNN as .ogg or .wav among the game's files, and wraps the opened Ogg item
 * in a TCddaItem, or leaves the item silent when there is no file. The manager's `current` names
 * the one item the "drive" plays: Play switches it and pauses the previous track, and the
 * destructor clears it. Volume is kept as a CD volume and converted to the inner item's decibel
 * level on every SetVol and Play.
 */
#include "media/cdda_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include "common/cp932.h"
#include "data/file_manager.h"
#include "data/stream.h"
#include "media/ogg_manager.h"
#include "platform/console.h"

namespace mira {

namespace {

// The file that stands for a track, and whether it is Ogg; empty when the game has none.
std::string TrackFile(int32_t track, bool& is_ogg) {
  char base[32];
  // Track 5 gives "cd\track05"; larger numbers print all their digits, and 32 bytes hold the nine
  // digits TrackNumber allows.
  std::snprintf(base, sizeof base, "cd\\track%02d", track);  // a game name, backslash-separated
  // The .ogg name is tried first, so it wins when both files exist.
  for (const char* ext : {".ogg", ".wav"}) {
    const std::string name = std::string(base) + ext;
    if (VrFileManager().Exists(name)) {
      is_ogg = ext[1] == 'o';
      return name;
    }
  }
  return {};
}

std::unique_ptr<TDMediaItem> OpenTrack(int32_t track, std::string& why) {
  bool is_ogg = false;
  // A negative number is TrackNumber's answer for a name that is not a track, so no file is looked
  // up for it.
  const std::string file = track < 0 ? std::string() : TrackFile(track, is_ogg);
  if (file.empty()) {
    why = track < 0 ? "not a CD track" : "no cd/track file for it in the game folder";
    return nullptr;
  }
  // Opening the stream or the item may throw; the exception's text becomes the reason instead of
  // leaving AddItem.
  try {
    auto item = std::make_unique<TOggItem>(OggManager(), VrFileManager().OpenContentStream(file), is_ogg);
    if (item->Opened()) return item;
    why = file + " cannot be played";
  } catch (const std::exception& e) {
    why = e.what();
  }
  return nullptr;
}

}  // namespace

TCddaItem::TCddaItem(TCddaManager& manager, std::string name, std::unique_ptr<TDMediaItem> track)
    : manager_(manager), name_(std::move(name)), track_(std::move(track)) {}

TCddaItem::~TCddaItem() {
  // Clears the manager's pointer so that it never refers to a destroyed item.
  if (Current()) manager_.current = nullptr;
}

bool TCddaItem::Current() const { return manager_.current == this; }

int32_t TCddaItem::LineLevel(int32_t volume) {
  const int32_t v = std::clamp(volume, -5000, 0);
  // Input is clamped first, so -5000 and below is silence and anything above 0 counts as 0; -2500
  // gives 2000*log10(0.5) ≈ -602, and 0 gives 0.
  if (v == -5000) return -10000;
  return int32_t(std::lround(2000.0 * std::log10((v + 5000) / 5000.0)));
}

void TCddaItem::SetAutoRepeat(bool repeat) {
  repeat_ = repeat;
  if (track_) track_->SetAutoRepeat(repeat);
}

void TCddaItem::SetPan(int32_t pan) {
  if (track_) track_->SetPan(pan);
}

void TCddaItem::SetVol(int32_t volume) {
  volume_ = volume;
  if (track_) track_->SetVol(LineLevel(volume));
}

// A track that another item has taken over reports 0 here, though it keeps its paused place.
int32_t TCddaItem::GetPosition() { return track_ && Current() ? track_->GetPosition() : 0; }

void TCddaItem::SetPosition(int32_t ms) {
  if (track_) track_->SetPosition(std::max(0, ms));
}

bool TCddaItem::IsPlaying() { return track_ && Current() && track_->IsPlaying(); }

bool TCddaItem::IsEnd() { return track_ && Current() && track_->IsEnd(); }

void TCddaItem::Play() {
  // Played while the sound switch is off: the item is marked so that resuming starts it.
  if (!manager_.Enabled()) {
    suspended = true;
    return;
  }
  if (!track_) return;  // no drive: silence
  if (!Current()) {
    // The drive plays one track: the one that played stops where it was.
    if (manager_.current && manager_.current->track_) manager_.current->track_->Pause();
    manager_.current = this;
  }
  // The level is applied again each time the item becomes the drive's track.
  track_->SetVol(LineLevel(volume_));
  track_->Play();
  paused_ = false;
}

void TCddaItem::Pause() {
  if (track_ && Current()) track_->Pause();
  paused_ = true;
}

int32_t TCddaManager::TrackNumber(const std::string& name) {
  // Four to twelve characters means "CD_" and one to nine digits, so the value always fits in
  // int32; "CD_07" gives 7, and "CD_" alone or "CD_7a" gives -1.
  if (name.size() < 4 || name.size() > 12 || name.compare(0, 3, "CD_") != 0) return -1;
  int32_t n = 0;
  for (size_t i = 3; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return -1;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

TDMediaItem* TCddaManager::AddItem(const std::string& name) {
  std::string why;
  std::unique_ptr<TDMediaItem> track = OpenTrack(TrackNumber(name), why);
  // The item is kept even without a track, so the scene still holds a silent sound for the name.
  if (!track) ReportOnce(name, name + ": " + why + "; the track is silent");
  return Append(std::make_unique<TCddaItem>(*this, name, std::move(track)));
}


TCddaManager& CddaManager() {
  static TCddaManager manager;
  return manager;
}

}  // namespace mira
