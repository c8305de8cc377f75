/*
 * Saves and loads game slots and the status data as entries of one archive file. RequestSave and
 * RequestLoad only record what the script asked for, and PerformPending carries it out, a load
 * first. A game entry holds a version, the caption, the resume point and then the scene, history,
 * calls, variables and tables, and LoadGameEntry reads them back in that order, skipping or
 * refusing parts by version. The status entry is a nine-byte tag carrying its version, then the
 * status variables, read marks, image settings and tables. Each write re-opens the archive,
 * replaces one entry and rebuilds the whole file.
 */
#include "script/game_save.h"

#include <cstring>

#include "common/cp932.h"
#include "common/error.h"
#include "components/message_history.h"
#include "components/read_marks.h"
#include "components/rime_collection.h"
#include "data/big_stream.h"
#include "data/encodings.h"
#include "data/stream_check.h"
#include "data/vf_archive.h"
#include "expr/param_collection.h"
#include "platform/message_box.h"
#include "platform/safe_save.h"
#include "scene/mira_base_list.h"
#include "script/call_man.h"
#include "script/project.h"
#include "script/save_captions.h"
#include "tables/db_manager.h"

namespace mira {

namespace {

// TProject::Create looks for the same entry name to decide whether restore_status runs.
constexpr const char* kStatusEntry = "STATUSSAVEDATA";
constexpr const char* kUnusable = "このセーブデータは使用できません\r\n終了してください";

}  // namespace

// Nothing is written here: a second request before PerformPending replaces the first, and a
// negative slot leaves nothing pending, since PerformPending tests for >= 0.
void TGameSaver::RequestSave(int32_t slot, const std::string& resume_page, int32_t resume_index,
                             const std::string& caption) {
  pending_save_ = slot;
  pending_page_ = resume_page;
  pending_index_ = resume_index;
  pending_caption_ = caption;
}

void TGameSaver::RequestLoad(int32_t slot) { pending_load_ = slot; }

// Each pending value is reset to -1 before it is acted on, so a failed load or save is not retried
// next frame. A save asked for in the same frame as a load therefore stores the state after the
// load. The result is true for any requested load, even one that found an empty slot.
bool TGameSaver::PerformPending() {
  const bool load = pending_load_ >= 0;
  if (load) {
    int32_t slot = pending_load_;
    pending_load_ = -1;
    LoadGame(slot);
  }
  if (pending_save_ >= 0) {
    int32_t slot = pending_save_;
    pending_save_ = -1;
    std::string error;
    // A failed save does not end the game; its reason is only shown in a warning box.
    if (!SaveGame(slot, pending_page_, pending_index_, pending_caption_, error))
      platform::ShowMessageBox("警告", error, platform::MbButtons::Ok, platform::MbIcon::Warning);
  }
  return load;
}

// The field order must stay the same as LoadGameEntry reads it; table section 0 holds the game's
// tables, section 1 the status tables.
void TGameSaver::WriteGame(TStream& s, const std::string& resume_page, int32_t resume_index,
                           const std::string& caption) {
  StreamWriteInt(s, kSaveVersion);
  StreamWriteStr(s, caption);
  StreamWriteStr(s, resume_page);
  StreamWriteInt(s, resume_index);
  parts_.scene.SaveToStream(s);
  parts_.history.SaveToStream(s);
  parts_.calls.SaveToStream(s);
  parts_.vars.SaveGame(s);
  parts_.tables.SaveTables(s, 0);
}

void TGameSaver::WriteStatus(TStream& s) {
  // With kStatusVersion 103 the tag is "Status103", exactly nine characters, which is why nine
  // bytes are written; LoadStatusEntry parses the last three digits back.
  std::string tag = Format("Status%.3d", int(kStatusVersion));
  s.Write(tag.data(), 9);
  parts_.vars.SaveStatus(s);
  parts_.read_marks.SaveToStream(s);
  parts_.images.SaveSettings(s);
  parts_.tables.SaveTables(s, 1);
}

// The archive is first built in memory, so a failure to build it leaves save.dat untouched; the
// bytes are then handed to ReplaceFileContents, which reports its own failure through error.
bool TGameSaver::WriteArchive(TVrFileCollection& save, std::string& error) {
  TTpBigMemoryStream image;
  if (!save.SaveToStream(image)) {
    error = SavePath() + ": the save file could not be written";
    return false;
  }
  const std::string_view bytes = image.Memory().View();
  return platform::ReplaceFileContents(SavePath(), bytes, error);
}

bool TGameSaver::SaveGame(int32_t slot, const std::string& resume_page, int32_t resume_index,
                          const std::string& caption, std::string& error) {
  if (caption.empty()) return true;  // nothing is saved without a caption
  TVrFileCollection save;
  // The existing archive is opened so that the rewrite keeps every other slot and the status
  // entry.
  try {
    save.Open(SavePath());
  } catch (const EMiraError& e) {
    error = e.what();  // a damaged save file is not written over: its other slots stay readable
    return false;
  }
  // Deleting first keeps one entry per slot name; AddMemoryEntry then supplies the stream
  // WriteGame fills.
  save.DeleteEntry(GameEntryName(slot));
  TVrFile* entry = save.AddMemoryEntry(GameEntryName(slot));
  WriteGame(*entry->memory, resume_page, resume_index, caption);
  if (!WriteArchive(save, error)) return false;
  // Captions change only after the file has been written, so the list never names a slot whose
  // save failed.
  project_.Captions().Set(slot, caption);
  // SaveStatus opens save.dat again, so it sees the game entry just written and keeps it.
  SaveStatus();
  return true;
}

void TGameSaver::SaveStatus() {
  // Without the status-save flag or a writable folder nothing is written and nothing is reported.
  if (!project_.Settings().status_save || !platform::FolderIsWritable(folder_)) return;
  try {
    TVrFileCollection save;
    save.Open(SavePath());
    save.DeleteEntry(kStatusEntry);
    TVrFile* entry = save.AddMemoryEntry(kStatusEntry);
    WriteStatus(*entry->memory);
    std::string error;
    WriteArchive(save, error);  // the status data is kept when it can be; a failure is not fatal
  } catch (const EMiraError&) {
  }
}

// Two try blocks separate reading the archive from decoding the entry; both end in the same
// message to fail, and with no fail set the error is dropped.
void TGameSaver::LoadGame(int32_t slot) {
  TVrFileCollection save;
  TMemoryStream data;
  try {
    save.Open(SavePath());
    TVrFile* entry = save.FindEntry(GameEntryName(slot));
    if (!entry) return;  // an empty slot: nothing happens
    save.ReadEntry(*entry, data);
  } catch (const EMiraError&) {
    if (fail) fail(kUnusable);
    return;
  }
  try {
    // Decoding starts from the entry's first byte.
    data.SetPosition(0);
    LoadGameEntry(data);
  } catch (const EMiraError&) {
    if (fail) fail(kUnusable);
  }
}

void TGameSaver::LoadGameEntry(TStream& data) {
  // Saves below version 107 are refused; the caption is read only to pass over it.
  const int32_t version = CheckedReadInt(data);
  if (version < 107) throw EDataError("old save");
  CheckedReadStr(data);  // the caption
  const std::string page = CheckedReadStr(data);
  const int32_t index = CheckedReadInt(data);
  parts_.scene.LoadFromStream(data, version);
  parts_.history.LoadFromStream(data, version);
  if (version <= 100) {
    TMiraReadList dropped;
    dropped.LoadFromStream(data);
  }
  parts_.calls.LoadFromStream(data, version);
  // An empty page means no resume point; otherwise the call stack resumes at that page and command
  // index.
  if (!page.empty()) parts_.calls.ResumeAt(page, index);
  parts_.vars.LoadGame(data, version);
  // Only saves above version 122 carry a table section; older ones leave the tables as they are.
  if (version > 122) parts_.tables.LoadTables(data, 0);
}

void TGameSaver::LoadStatus(TVrFileCollection& save) {
  TVrFile* entry = save.FindEntry(kStatusEntry);
  if (!entry) return;
  TMemoryStream data;
  save.ReadEntry(*entry, data);
  data.SetPosition(0);
  LoadStatusEntry(data);
}

void TGameSaver::LoadStatusEntry(TStream& data) {
  int32_t version = 0;
  char tag[9] = {};
  const int64_t start = data.GetPosition();
  // Digits build the version left to right: "Status103" gives 1, then 10, then 103; a non-digit
  // counts as 0.
  if (data.Read(tag, 9) == 9 && std::memcmp(tag, "Status", 6) == 0) {
    for (int i = 6; i < 9; ++i) version = version * 10 + (tag[i] >= '0' && tag[i] <= '9' ? tag[i] - '0' : 0);
  } else {
    // Untagged data is read from its start as the oldest layout.
    data.SetPosition(start);  // no tag: version 0
  }
  parts_.vars.LoadStatus(data, version);
  parts_.read_marks.LoadFromStream(data);
  parts_.images.LoadSettings(data, version);
  // Tables are present only in status data above version 102.
  if (version > 102) parts_.tables.LoadTables(data, 1);
}

}  // namespace mira
