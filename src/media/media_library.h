// The binding to the media library libmira.so: loaded by name from the program's folder when the
// process starts, its version checked, every entry the player knows looked up into one table
// (null for a name the library lacks), and unloaded when the process ends. All other player code
// calls the library through this table. A missing library, or one of another version, is said
// once; the game then runs without sound and video.
#pragma once
#include <cstdint>
#include <string>

#include "media/media_entries.h"
#include "media/media_events.h"
#include "platform/dynamic_library.h"

struct MiraMixerApi;

namespace mira {

class TMediaLibrary {
 public:
  static constexpr const char* kLibraryName = "libmira.so";
  static constexpr int32_t kVersion = MIRA_LIBRARY_VERSION;

  TMediaLibrary() = default;
  ~TMediaLibrary() { Unload(); }
  TMediaLibrary(const TMediaLibrary&) = delete;
  TMediaLibrary& operator=(const TMediaLibrary&) = delete;

  // Loads the library from `program_folder` (ending in "/"). False with the message to give the
  // user (CP932) when it is missing, cannot be loaded or answers another version; the table then
  // stays empty.
  bool Load(const std::string& program_folder, std::string& message);
  bool Loaded() const { return library_.IsOpen(); }
  const TMediaEntries& Entries() const { return entries_; }

  // The library's initialisation with the player's stream callbacks and sound device (the
  // process's mixer, or nullptr for none: the library then opens a device of its own). With
  // use_thread the library refills its streams on its own worker; without it the frame loop
  // calls Update once a frame. False without a library or when it refuses.
  bool Init(const MiraMixerApi* device, bool use_thread = true);
  // Once a frame: the library's posted messages handed back to it, and the refill pass of a
  // library initialised without its worker thread.
  void Update();
  // Once a frame: the messages the library's threads posted, handed back to it in their order.
  void DispatchEvents();
  TMediaEvents& Events() { return events_; }
  bool Initialised() const { return initialised_; }
  // miraFinal, after every item has been given back.
  void Final();
  // Final, then the library is unloaded and the table emptied.
  void Unload();

 private:
  platform::DynamicLibrary library_;
  TMediaEntries entries_;
  // The variable whose address the library keeps: it reads the device from it whenever it makes
  // a voice, so it must live as long as the library is loaded.
  void* sound_device_ = nullptr;
  // The main window handle the library posts its messages to (also a variable it keeps the
  // address of).
  TMediaEvents events_;
  const MiraMessageSink* window_ = events_.Sink();
  bool initialised_ = false;
  bool use_thread_ = true;
};

// The process's binding (loaded by the program's entry, used by the media managers).
TMediaLibrary& MediaLibrary();

}  // namespace mira
