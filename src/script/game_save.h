// save.dat: one "vf" archive with an entry per saved game slot ("GAMESAVEDATA<slot>") and one
// with the status data ("STATUSSAVEDATA"). Saves and loads requested by the script are performed
// between frames, a load before a save. Writing goes through a temporary file renamed over
// save.dat, so a failure leaves the earlier saves as they were.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "data/stream.h"

namespace mira {

class TCallMan;
class TDBManager;
class TMiraBaseList;
class TMiraNewHistory;
class TMiraReadList;
class TParamCollection;
class TProject;
class TRimeCollection;
class TVrFileCollection;

struct TGameSaveParts {
  TMiraBaseList& scene;
  TMiraNewHistory& history;
  TCallMan& calls;
  TParamCollection& vars;
  TDBManager& tables;
  TMiraReadList& read_marks;
  TRimeCollection& images;
};

class TGameSaver {
 public:
  static constexpr int32_t kSaveVersion = 128;
  static constexpr int32_t kStatusVersion = 103;

  // save_folder: host folder of save.dat (see save_location.h), ending in '/'.
  TGameSaver(std::string save_folder, TProject& project, TGameSaveParts parts)
      : folder_(std::move(save_folder)), project_(project), parts_(parts) {}

  // Called when a game cannot go on: show the message and end the game.
  std::function<void(const std::string&)> fail;

  void RequestSave(int32_t slot, const std::string& resume_page, int32_t resume_index, const std::string& caption);
  void RequestLoad(int32_t slot);
  // A pending load, then a pending save. True when a load was requested.
  bool PerformPending();

  // An empty caption saves nothing. False (with the reason in `error`) when save.dat could not be
  // written; the earlier file is then untouched.
  bool SaveGame(int32_t slot, const std::string& resume_page, int32_t resume_index, const std::string& caption,
                std::string& error);
  // Nothing happens for a slot that holds no save; damaged data ends the game (`fail`).
  void LoadGame(int32_t slot);
  // Written only with the project's status-save flag; errors are ignored.
  void SaveStatus();
  // The status entry of an opened save file (the project calls it while it is created).
  void LoadStatus(TVrFileCollection& save);

  std::string SavePath() const { return folder_ + "save.dat"; }

  // The entries' contents; damaged data raises EDataError (the callers above turn that into the
  // end of the game, or ignore it for the status data).
  void LoadGameEntry(TStream& data);
  void LoadStatusEntry(TStream& data);

 private:
  void WriteGame(TStream& s, const std::string& resume_page, int32_t resume_index, const std::string& caption);
  void WriteStatus(TStream& s);
  bool WriteArchive(TVrFileCollection& save, std::string& error);

  std::string folder_;
  TProject& project_;
  TGameSaveParts parts_;
  int32_t pending_load_ = -1;
  int32_t pending_save_ = -1;
  std::string pending_page_, pending_caption_;
  int32_t pending_index_ = 0;
};

}  // namespace mira
