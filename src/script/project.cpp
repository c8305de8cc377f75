/*
 * Starts a game in a fixed order: default settings, save captions and status data from save.dat,
 * the install check, the project file, the initial variables, the disc settings, the folder-disc
 * list of a second project, and the start-page check. terminated_ stays true until the project
 * file has been read, and the start-page check can set it again; Create returns its negation.
 */
#include "script/project.h"

#include "common/error.h"
#include "data/file_manager.h"
#include "data/vf_archive.h"
#include "expr/param.h"
#include "expr/param_collection.h"
#include "platform/message_box.h"

namespace mira {

namespace {
constexpr const char* kDefaultTitle = "情報";
}

bool TProject::Create(const TProjectStartup& startup) {
  using platform::MbButtons;
  using platform::MbIcon;
  // Starting as terminated makes every early return leave Terminated() true.
  terminated_ = true;
  settings_ = TProjectFile();
  settings_.title = kDefaultTitle;
  settings_.streaming_extensions = "wav.wma.ogg";
  settings_.disc_prompt = "ディスク%dを入れてから[OK]をクリックしてください";
  settings_.quit_text = "終了します";

  {
    // Status data is restored before the project file is read, so DefineInitialVariables finds
    // restored variables already present and leaves them alone.
    TVrFileCollection save;
    captions_.Clear();
    try {
      // A missing file gives an empty collection.
      save.Open((startup.save_folder.empty() ? files_.Folder() : startup.save_folder) + "save.dat");
      captions_.ReadFrom(save);
    } catch (const EMiraError&) {
      // A save file too damaged to list: no captions; the status data cannot be restored either.
    }
    if (startup.restore_status && save.FindEntry("STATUSSAVEDATA")) startup.restore_status(save);
  }

  if (!startup.config_mode) {
    std::string title;
    // Config mode skips the install check; a failed check returns without a message here.
    if (!files_.InstallCheck(startup.program_folder, title)) return false;
  }

  TMemoryStream project;
  try {
    files_.LoadFile(project, "mira.mpb");
  } catch (const EMiraError&) {
    return false;  // no project: the game does not start, silently
  }
  if (project.GetSize() == 0) {
    platform::ShowMessageBox("警告", "プロジェクトがありません", MbButtons::Ok, MbIcon::Warning);
    return false;
  }
  // A newer project stops silently; the position is rewound because LoadFromStream reads the
  // version itself, and its EDataError on damaged data passes to the caller.
  if (StreamReadInt(project) > kMaxProjectVersion) return false;
  project.SetPosition(0);
  settings_.LoadFromStream(project);
  if (startup.set_title) startup.set_title(settings_.title);
  DefineInitialVariables();

  TDiscSettings& disc = files_.DiscSettings();
  disc.title = settings_.title;
  disc.app_title = settings_.title;
  disc.disc_prompt = settings_.disc_prompt;
  disc.quit_text = settings_.quit_text;
  disc.streaming_extensions = settings_.streaming_extensions;
  // Cleared here so that only the start-page check below can set it again.
  terminated_ = false;
  ApplyOriginalProject();
  // Copied after ApplyOriginalProject, which may replace or empty the list.
  disc.folder_discs = settings_.folder_discs;

  if (!files_.Exists(settings_.start_page)) {
    platform::ShowMessageBox("警告", "スタートページがありません", MbButtons::Ok, MbIcon::Warning);
    terminated_ = true;
  }
  return !terminated_;
}

void TProject::DefineInitialVariables() {
  for (const TInitialVariable& v : settings_.variables) {
    // Only kinds from PT_INT to PT_STR are defined, and a name that already exists keeps its
    // value.
    if (v.kind < PT_INT || v.kind > PT_STR || vars_.Find(v.name)) continue;  // restored values stay
    TParamCollectionItem* item = vars_.NewVariable(v.name, v.kind, VS_STATUS);
    if (!item) continue;
    TCustomParam* value = item->Value();
    switch (v.kind) {
      case PT_INT: value->SetInt(v.int_value); break;
      case PT_FLOAT: value->SetFloat(v.float_value); break;
      case PT_BOOL: value->SetBool(v.bool_value != 0); break;
      case PT_STR: value->SetString(v.str_value); break;
    }
  }
}

void TProject::ApplyOriginalProject() {
  const char* kOriginal = "/original_mira.mpb";
  // Without the second project the list from mira.mpb stays.
  if (!files_.Exists(kOriginal)) return;
  settings_.folder_discs.clear();
  try {
    TMemoryStream s;
    files_.LoadFile(s, kOriginal);
    settings_.folder_discs = ReadOriginalFolderDiscs(s);
  } catch (const EMiraError&) {
    settings_.folder_discs.clear();  // a damaged second project leaves no list
  }
}

}  // namespace mira
