/*
 * Loads the media library, checks its version and fills the entry table, then runs its
 * initialisation and per-frame work. Load must come before Init, and Final before Unload; each of
 * them undoes the step after it first, so calling one again starts clean.
 */
#include "media/media_library.h"

#include "media/media_messages.h"
#include "media/media_streams.h"
#include "platform/audio/mixer_api.h"

namespace mira {

bool TMediaLibrary::Load(const std::string& program_folder, std::string& message) {
  Unload();
  std::string why;
  if (!library_.Open(program_folder + kLibraryName, why)) {
    // The message the caller shows the user for a library that cannot be opened.
    message = std::string(kLibraryName) + "\r\nファイルがありません";
    return false;
  }
  auto version = reinterpret_cast<decltype(&miraVersion)>(library_.Symbol("miraVersion"));
  // A library without miraVersion counts as a wrong version and is closed, leaving the table
  // empty.
  if (!version || version() != kVersion) {
    library_.Close();
    message = std::string(kLibraryName) + "のバージョンがあいません";
    return false;
  }
#define MIRA_MEDIA_ENTRY_LOOKUP(name) entries_.name = reinterpret_cast<decltype(&::name)>(library_.Symbol(#name));
  // Every known entry is looked up by its own name; a name the library lacks stays null.
  MIRA_MEDIA_ENTRIES(MIRA_MEDIA_ENTRY_LOOKUP)
#undef MIRA_MEDIA_ENTRY_LOOKUP
  return true;
}

bool TMediaLibrary::Init(const MiraMixerApi* device, bool use_thread) {
  Final();
  // Without a loaded library the table is empty, so this fails.
  if (!entries_.miraInit) return false;
  // The library is given the address of this variable and reads the device through it.
  sound_device_ = const_cast<MiraMixerApi*>(device);
  // The main window is the message queue the frame loop drains; the library shows no window of
  // its own on this platform, so there is no panel.
  if (!entries_.miraInit(MediaMessages().WindowVariable(), nullptr, nullptr, &sound_device_, MediaStreamSize, MediaStreamRead,
                         MediaStreamPosition, MediaStreamSeek, nullptr, nullptr, 0))
    return false;
  // Only set after miraInit accepts, so Update and Final do nothing after a refusal.
  initialised_ = true;
  use_thread_ = use_thread;
  // The library is told whether its worker refills Ogg streams; without it, Update calls the
  // refill each frame.
  if (entries_.miraOggmanSetUseThread) entries_.miraOggmanSetUseThread(use_thread ? 1 : 0);
  return true;
}

void TMediaLibrary::Update() {
  if (!initialised_) return;
  MediaMessages().Dispatch(entries_);
  if (!use_thread_ && entries_.miraOggmanUpdate) entries_.miraOggmanUpdate();
}

void TMediaLibrary::Final() {
  if (!initialised_) return;
  // Cleared first, so a second call does nothing.
  initialised_ = false;
  if (entries_.miraFinal) entries_.miraFinal();
  // Messages still queued now would be handed to a finalised library.
  MediaMessages().Clear();  // addressed to players that are gone
  sound_device_ = nullptr;
}

void TMediaLibrary::Unload() {
  Final();
  entries_ = {};
  library_.Close();
}

TMediaLibrary& MediaLibrary() {
  static TMediaLibrary library;
  return library;
}

}  // namespace mira
