// The loaded game: its settings from mira.mpb, the initial variables it defines, and the start
// page. Creating the project runs the start-up order of a game (install check, project file,
// initial variables, folder-disc lists, start page); afterwards Terminated() says whether the
// game can run.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/encodings.h"
#include "script/project_file.h"
#include "script/save_captions.h"

namespace mira {

class TParamCollection;
class TVrFileManager;
class TVrFileCollection;

struct TProjectStartup {
  std::string program_folder;      // where the program (and maybe install.dat) lies
  bool config_mode = false;        // started with "/config": no install check
  std::string save_folder;         // host folder of save.dat ("" : the game folder)
  // Restores the status data from save.dat ("STATUSSAVEDATA"), when the save code is present.
  std::function<void(TVrFileCollection& save)> restore_status;
  std::function<void(const std::string& title)> set_title;
};

class TProject {
 public:
  TProject(TVrFileManager& files, TParamCollection& vars) : files_(files), vars_(vars) {}

  // Runs the start-up order. Messages go through message boxes; the result is !Terminated().
  bool Create(const TProjectStartup& startup);

  bool Terminated() const { return terminated_; }
  const TProjectFile& Settings() const { return settings_; }
  const std::string& Title() const { return settings_.title; }
  int32_t CenterX() const { return settings_.screen_width / 2; }
  int32_t CenterY() const { return settings_.screen_height / 2; }
  const std::vector<TFolderDisc>& FolderDiscs() const { return settings_.folder_discs; }
  // The captions of the saved game slots (read from save.dat at creation).
  TSaveCaptions& Captions() { return captions_; }

 private:
  void DefineInitialVariables();
  void ApplyOriginalProject();

  TVrFileManager& files_;
  TParamCollection& vars_;
  TProjectFile settings_;
  TSaveCaptions captions_;
  bool terminated_ = true;
};

}  // namespace mira
