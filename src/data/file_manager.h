// The virtual file manager: one per process. It resolves game file names against an ordered set
// of data sources (the game folder, "vf" archives, CD-ROM roots), loads whole files through a
// small most-recently-used cache, hands out windows onto stored entries for streaming media, and
// extracts entries into temporary work files when something needs a real path.
#pragma once
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/obj_list.h"
#include "data/big_stream.h"
#include "data/encodings.h"
#include "data/stream.h"
#include "data/vf_archive.h"

namespace mira {

constexpr int64_t kFileCacheLimit = 4194304;  // 4 MiB

// What a disc change needs from the project.
struct TDiscSettings {
  std::string title;           // the game title that install.dat must carry
  std::string disc_prompt = "ディスク%dを入れてから[OK]をクリックしてください";
  std::string quit_text = "終了します";
  std::string app_title;       // caption of the prompt
  std::vector<TFolderDisc> folder_discs;
  std::string streaming_extensions = ".wav.wma.ogg.mid";
  std::function<void()> on_quit;  // sets the terminate flag and asks the main window to close
};

class TVrFileManager {
 public:
  TVrFileManager();
  ~TVrFileManager();  // deletes the work files

  void SetFolder(std::string_view folder);
  const std::string& Folder() const { return folder_; }
  // Roots (folders) that stand in for CD-ROM drives; none unless given.
  void SetCdRomRoots(std::vector<std::string> roots);
  const std::vector<std::string>& CdRomRoots() const { return cd_roots_; }
  TDiscSettings& DiscSettings() { return disc_; }

  int32_t AddArchive(std::string_view file_name);
  int32_t AddResourceArchive(std::string_view module_file, std::string_view resource_name,
                             std::string_view resource_type);
  int32_t ArchiveCount() const { return int32_t(archives_.Count()); }
  TVrFileCollection* Archive(int32_t i) const { return archives_[size_t(i)]; }

  bool Exists(std::string_view name);
  // Fills the stream with the file's bytes and rewinds it; raises "%s:ファイルがありません".
  void LoadFile(TStream& stream, std::string_view name);
  std::unique_ptr<TRangeStream> OpenRangeStream(std::string_view name);
  // A stream of the file's content for media that read it as they play: a window onto the stored
  // bytes, or, for a compressed archive entry, the inflated bytes in memory.
  std::unique_ptr<TStream> OpenContentStream(std::string_view name);
  std::string GetRealPath(std::string_view name);
  static std::string ParentFolder(std::string_view path);

  // True when the file can be had, after asking for its disc when the folder-disc list says it
  // lies on another one.
  bool EnsureAvailable(std::string_view name);
  bool ChangeDisc(int32_t disc);
  bool FindDisc(int32_t index);
  // The check that the game is installed, run when the project loads: install.dat must be found
  // with its install-complete flag and the game's archive. Fills `title` with the game title.
  bool InstallCheck(std::string_view program_folder, std::string& title);

  // Deletes the work files whose locks were released (every frame, and at exit).
  static void FlushWorkFiles();
  int32_t CachedCount() const { return int32_t(cache_.size()); }

 private:
  struct CacheEntry {
    std::string name;  // upper-cased
    TMemoryStream data;
  };
  struct Lock {
    std::string name;
    int32_t id;
    int32_t refs;
    std::string path;
  };

  int32_t AddCollection(std::unique_ptr<TVrFileCollection> c);
  TVrFileCollection* ArchiveHolding(std::string_view name, TVrFile** entry) const;
  std::string LooseFile(std::string_view name) const;  // folder + name when it is a file, else ""
  std::string CdRomFile(std::string_view name) const;
  CacheEntry& CacheSlot(std::string_view name);
  int32_t DiscOf(std::string_view name) const;

  std::string folder_;
  std::vector<std::string> cd_roots_;
  TObjList<TVrFileCollection> archives_;
  std::list<CacheEntry> cache_;
  std::vector<Lock> locks_;
  std::string temp_folder_;
  TDiscSettings disc_;
};

// The process's file manager (created at start-up, alive until exit).
TVrFileManager& VrFileManager();

}  // namespace mira
