/*
 * Resolves game file names to bytes, streams or host paths by trying the game folder, the added
 * archives and the CD-ROM roots, and handles disc changes and the install check. LoadFile fills a
 * most-recently-used cache that OpenContentStream and GetRealPath also go through, while
 * OpenRangeStream reads in place. GetRealPath copies archive entries into numbered work files
 * under a private temporary folder and records them as locks. The destructor puts every lock's
 * path on a shared deletion list guarded by a mutex, which FlushWorkFiles empties. InstallCheck,
 * FindDisc and ChangeDisc add archives from CD-ROM roots whose install.dat names the same title.
 */
#include "data/file_manager.h"

#include <algorithm>
#include <mutex>

#include "common/cp932.h"
#include "common/error.h"
#include "data/install_data.h"
#include "platform/host_files.h"
#include "platform/message_box.h"

namespace mira {

namespace {

// Work files whose locks were released, deleted every frame and at exit.
std::mutex g_work_lock;
// Read and written only while g_work_lock is held, in the destructor and in FlushWorkFiles.
std::vector<std::string> g_work_files;

std::string NotFound(std::string_view name) {
  return Format("%.*s:ファイルがありません", int(name.size()), name.data());
}

// Gives the extension with its dot, taken only from the last backslash-separated component:
// "bgm\op.ogg" gives ".ogg", while "a.b\op" gives "" because the dot lies in a folder name.
std::string Ext(std::string_view name) {
  size_t dot = LastDelimiter(name, '.');
  size_t sep = LastDelimiter(name, '\\');
  if (dot == std::string_view::npos || (sep != std::string_view::npos && sep > dot)) return {};
  return std::string(name.substr(dot));
}

bool StartsWithText(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

std::string WithSlash(std::string folder) {
  // Appends the separator style the path already uses: "/home/g" becomes "/home/g/", "C:\g" gets a
  // backslash; an empty folder stays empty, so LooseFile can tell that no folder was set.
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += folder.find('/') != std::string::npos ? '/' : '\\';
  return folder;
}

}  // namespace

TVrFileManager& VrFileManager() {
  // Function-local static, built on first call and destroyed at exit, which runs the destructor's
  // work-file cleanup.
  static TVrFileManager manager;
  return manager;
}

TVrFileManager::TVrFileManager() = default;

TVrFileManager::~TVrFileManager() {
  {
    std::lock_guard<std::mutex> guard(g_work_lock);
    // Every remaining lock's file is queued before FlushWorkFiles, so all work files are gone
    // before the temporary folder itself is deleted.
    for (const Lock& l : locks_) g_work_files.push_back(l.path);
  }
  locks_.clear();
  FlushWorkFiles();
  if (!temp_folder_.empty()) platform::DeleteHostPath(temp_folder_);
}

void TVrFileManager::SetFolder(std::string_view folder) { folder_ = WithSlash(std::string(folder)); }

void TVrFileManager::SetCdRomRoots(std::vector<std::string> roots) {
  cd_roots_.clear();
  // Each root gets a trailing separator, so root + name in CdRomFile, FindDisc and InstallCheck
  // forms a path.
  for (std::string& r : roots) cd_roots_.push_back(WithSlash(std::move(r)));
}

int32_t TVrFileManager::AddCollection(std::unique_ptr<TVrFileCollection> c) {
  archives_.Add(std::move(c));
  // Returns the index of the new archive, which is the last one; archives added earlier keep
  // priority in ArchiveHolding.
  return int32_t(archives_.Count()) - 1;
}

int32_t TVrFileManager::AddArchive(std::string_view file_name) {
  auto c = std::make_unique<TVrFileCollection>();
  c->Open(file_name);
  return AddCollection(std::move(c));
}

int32_t TVrFileManager::AddResourceArchive(std::string_view module_file, std::string_view resource_name,
                                           std::string_view resource_type) {
  auto c = std::make_unique<TVrFileCollection>();
  c->OpenResource(module_file, resource_name, resource_type);
  return AddCollection(std::move(c));
}

TVrFileCollection* TVrFileManager::ArchiveHolding(std::string_view name, TVrFile** entry) const {
  // Archives are searched in the order added, so the first one holding the name wins; *entry is
  // set only on a hit.
  for (const auto& a : archives_)
    if (TVrFile* f = a->FindEntry(name)) {
      if (entry) *entry = f;
      return a.get();
    }
  return nullptr;
}

std::string TVrFileManager::LooseFile(std::string_view name) const {
  if (folder_.empty()) return {};
  std::string path = folder_ + std::string(name);
  return platform::FileExists(path) ? path : std::string();
}

std::string TVrFileManager::CdRomFile(std::string_view name) const {
  for (const std::string& root : cd_roots_) {
    std::string path = root + std::string(name);
    if (platform::FileExists(path)) return path;
  }
  return {};
}

bool TVrFileManager::Exists(std::string_view name) {
  // Only asks whether any source has the name; LoadFile and the stream openers try the folder
  // before the archives.
  return ArchiveHolding(name, nullptr) || !LooseFile(name).empty() || !CdRomFile(name).empty();
}

TVrFileManager::CacheEntry& TVrFileManager::CacheSlot(std::string_view name) {
  // Keys are upper-cased, so names that differ only in letter case share one slot.
  std::string key = UpperCase(name);
  for (auto it = cache_.begin(); it != cache_.end(); ++it)
    if (it->name == key) {
      // A hit is moved to the front; splice keeps the returned reference valid.
      cache_.splice(cache_.begin(), cache_, it);
      return cache_.front();
    }
  // A miss adds an empty slot at the front, which LoadFile then fills.
  cache_.emplace_front();
  cache_.front().name = std::move(key);
  int64_t total = 0;
  for (const CacheEntry& e : cache_) total += int64_t(e.data.Bytes().size());
  // Drops least recently used entries from the back while the total exceeds the limit, never the
  // new front slot. With a 3 MiB and a 2 MiB entry cached, a miss totals 5 MiB, so the older one
  // goes. The new slot is still empty here, so the file loaded into it counts only at the next
  // miss.
  while (cache_.size() > 1 && total > kFileCacheLimit) {
    total -= cache_.back().data.GetSize();
    cache_.pop_back();
  }
  return cache_.front();
}

void TVrFileManager::LoadFile(TStream& stream, std::string_view name) {
  // A memory stream is emptied first so it ends up holding exactly the file; other streams receive
  // the bytes at their current position.
  if (auto* m = dynamic_cast<TMemoryStream*>(&stream)) m->Clear();
  CacheEntry& slot = CacheSlot(name);
  // A zero-size slot counts as not yet loaded, so an empty file is looked up again on every call.
  if (slot.data.GetSize() == 0) {
    TVrFile* entry = nullptr;
    std::string path = LooseFile(name);
    // The folder is tried before the archives and the CD-ROM roots, so a loose file overrides an
    // archive entry of the same name.
    if (!path.empty()) {
      slot.data.LoadFromFile(path);
    } else if (TVrFileCollection* a = ArchiveHolding(name, &entry)) {
      a->ReadEntry(*entry, slot.data);
    } else if (!(path = CdRomFile(name)).empty()) {
      slot.data.LoadFromFile(path);
    } else {
      cache_.pop_front();  // keep no empty entry for a missing file
      throw EMiraError(NotFound(name));
    }
  }
  // The stream is rewound afterwards so the caller reads from the first byte.
  stream.Write(slot.data.Memory(), slot.data.GetSize());
  stream.SetPosition(0);
}

std::unique_ptr<TRangeStream> TVrFileManager::OpenRangeStream(std::string_view name) {
  std::string path = LooseFile(name);
  // A window length of 0 covers the whole loose file.
  if (!path.empty()) return std::make_unique<TFileRangeStream>(path, 0, 0);
  TVrFile* entry = nullptr;
  if (TVrFileCollection* a = ArchiveHolding(name, &entry)) {
    // An empty entry gets an empty window; a window length of 0 would mean the whole file.
    if (entry->size == 0) return std::make_unique<TFileRangeStream>(a->FileName(), 0, entry->offset, true);
    // Entries of an archive opened from a module resource are read through the resource rather
    // than a host file.
    if (a->IsResource())
      return std::make_unique<TResourceRangeStream>(a->FileName(), a->ResourceName(), entry->size, entry->offset,
                                                    a->ResourceType());
    return std::make_unique<TFileRangeStream>(a->FileName(), entry->size, entry->offset);
  }
  path = CdRomFile(name);
  if (!path.empty()) return std::make_unique<TFileRangeStream>(path, 0, 0);
  throw EMiraError(NotFound(name));
}

std::unique_ptr<TStream> TVrFileManager::OpenContentStream(std::string_view name) {
  TVrFile* entry = nullptr;
  // Only when no loose file overrides the name and the entry's stored field is 0 with a nonzero
  // size is the content loaded whole through LoadFile and the cache. Every other case, a missing
  // file included, goes to OpenRangeStream, which raises the not-found error.
  if (LooseFile(name).empty() && ArchiveHolding(name, &entry) && entry && entry->stored == 0 && entry->size > 0) {
    auto memory = std::make_unique<TMemoryStream>();
    LoadFile(*memory, name);
    return memory;
  }
  return OpenRangeStream(name);
}

std::string TVrFileManager::GetRealPath(std::string_view name) {
  std::string path = LooseFile(name);
  // A loose file is returned as its existing host path without copying.
  if (!path.empty()) return platform::ResolveExisting(path);
  if (ArchiveHolding(name, nullptr)) {
    for (Lock& l : locks_)
      if (SameText(l.name, name)) {
        ++l.refs;
        return l.path;
      }
    if (temp_folder_.empty()) {
      // Our own folder under the temporary folder: nobody else can take or plant a work file there.
      temp_folder_ = platform::MakePrivateTempFolder("miraplayer");
      if (temp_folder_.empty()) throw EMiraError("作業用ファイルが作れません");
    }
    // Takes the smallest id no lock uses. With ids 0 and 1 taken, the loop stops at 2, giving
    // "~mr00000002" plus the entry's extension converted from CP932 to UTF-8.
    int32_t id = 0;
    while (std::any_of(locks_.begin(), locks_.end(), [&](const Lock& l) { return l.id == id; })) ++id;
    std::string work = temp_folder_ + Format("/~mr%08X", uint32_t(id)) + Cp932ToUtf8(Ext(name));
    platform::HostFile f;
    if (!f.OpenHost(work, platform::OpenAccess::Write, true)) throw EMiraError("作業用ファイルが作れません");
    TMemoryStream content;
    // The content comes through LoadFile, so it is found in the same source order and enters the
    // cache.
    LoadFile(content, name);
    // A short write deletes the partial work file before raising, so no lock is recorded for an
    // incomplete copy.
    if (f.Write(content.Memory(), content.GetSize()) != content.GetSize()) {
      f.Close();
      platform::DeleteHostPath(work);
      throw EMiraError("作業用ファイルが作れません");
    }
    locks_.push_back({std::string(name), id, 1, work});
    return work;
  }
  path = CdRomFile(name);
  if (!path.empty()) return platform::ResolveExisting(path);
  // A name found nowhere is returned unchanged.
  return std::string(name);
}

std::string TVrFileManager::ParentFolder(std::string_view path) {
  size_t sep = LastDelimiter(path, '\\');
  // A path is rooted when it starts with two backslashes or has a drive colon as its second
  // character.
  bool rooted = (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') || (path.size() >= 2 && path[1] == ':');
  if (rooted) {
    // Without its last component, keeping the trailing delimiter.
    std::string_view p = path;
    if (!p.empty() && p.back() == '\\') p.remove_suffix(1);
    size_t last = LastDelimiter(p, '\\');
    // "C:\game\data" with a trailing backslash and "C:\game\a.txt" both give "C:\game" with its
    // backslash kept; a bare drive root has no delimiter left after stripping and comes back
    // unchanged.
    return last == std::string_view::npos ? std::string(path) : std::string(p.substr(0, last + 1));
  }
  // An unrooted path keeps everything up to its last backslash, so a folder path ending in one is
  // returned as it is and "a.txt" gives an empty string.
  return sep == std::string_view::npos ? std::string() : std::string(path.substr(0, sep + 1));
}

void TVrFileManager::FlushWorkFiles() {
  std::lock_guard<std::mutex> guard(g_work_lock);
  for (const std::string& f : g_work_files) platform::DeleteHostPath(f);
  g_work_files.clear();
}

// ---- discs ----

int32_t TVrFileManager::DiscOf(std::string_view name) const {
  // Walks up from the deepest folder of the name, comparing each prefix with every list entry
  // after giving the entry a trailing backslash. The first match gives the disc, and 0 comes back
  // when nothing matches. "BGM\OP\A.OGG" tries "BGM\OP", then "BGM", each with its trailing
  // backslash, then stops.
  std::string path = UpperCase(name);
  for (;;) {
    size_t sep = LastDelimiter(path, '\\');
    if (sep == std::string::npos) return 0;
    path.resize(sep + 1);
    for (const TFolderDisc& fd : disc_.folder_discs) {
      std::string folder = fd.folder;
      if (folder.empty() || folder.back() != '\\') folder += '\\';
      if (SameText(folder, path)) return fd.disc;
    }
    // Dropping the trailing backslash lets the next LastDelimiter find the parent folder.
    path.pop_back();
  }
}

bool TVrFileManager::EnsureAvailable(std::string_view name) {
  if (Exists(name)) return true;
  // The trailing dot stops partial matches: ".ogg" is looked for as ".ogg.", which the default
  // list holds, while ".og." is not found. A name without an extension yields "." and skips the
  // test.
  std::string ext = LowerCase(Ext(name)) + ".";
  // A missing file with a listed streaming extension never brings up a disc prompt.
  if (ext.size() > 1 && disc_.streaming_extensions.find(ext) != std::string::npos) return false;
  int32_t disc = DiscOf(name);
  if (disc <= 0) return false;
  return ChangeDisc(disc);
}

bool TVrFileManager::ChangeDisc(int32_t disc) {
  // Archives under any CD-ROM root are dropped first. The walk goes backwards so deleting does not
  // shift indexes still to visit, and the inner loop stops after a deletion because that archive
  // is gone.
  for (int32_t i = int32_t(archives_.Count()) - 1; i >= 0; --i)
    for (const std::string& root : cd_roots_)
      if (StartsWithText(archives_[size_t(i)]->Folder(), root)) {
        archives_.Delete(size_t(i));
        break;
      }
  using platform::MbButtons;
  using platform::MbResult;
  for (;;) {
    std::string prompt = FormatNumberText(disc_.disc_prompt, disc);
    if (platform::ShowMessageBox(disc_.app_title, prompt, MbButtons::OkCancel) == MbResult::Ok) {
      // Disc numbers count from 1 and install.dat's disc index from 0, so disc 2 looks for index
      // 1.
      if (FindDisc(disc - 1)) return true;
      // When a person can answer, a failed search shows the prompt again.
      if (platform::MessageBoxIsInteractive()) continue;
      // Nobody can insert the disc: end as if the player chose to quit.
    } else if (platform::ShowMessageBox(disc_.app_title, disc_.quit_text, MbButtons::OkCancel) != MbResult::Ok &&
               platform::MessageBoxIsInteractive()) {
      // Declining the quit question returns to the disc prompt; without interaction the quit goes
      // ahead.
      continue;
    }
    // Quitting runs the project's callback, when one is set, before reporting failure.
    if (disc_.on_quit) disc_.on_quit();
    return false;
  }
}

bool TVrFileManager::FindDisc(int32_t index) {
  for (const std::string& root : cd_roots_) {
    // A root counts only when it has both the archive and its install record.
    if (!platform::FileExists(root + "game.dat") || !platform::FileExists(root + "install.dat")) continue;
    TInstallData data;
    try {
      TMemoryStream m;
      m.LoadFromFile(root + "install.dat");
      data.LoadFromStream(m);
    } catch (const EMiraError&) {
      continue;
    }
    if (data.title == disc_.title && data.disc_index == index) {
      // The disc's archive is appended after the others, so archives added earlier still win for
      // names that both hold.
      AddArchive(root + "game.dat");
      return true;
    }
  }
  return false;
}

}  // namespace mira

namespace mira {

namespace {
// Reads install.dat either as a host file (loose) or as a game file through LoadFile, and turns an
// EMiraError from either into false.
bool ReadInstallData(TVrFileManager& m, const std::string& path_or_name, bool loose, TInstallData& out) {
  try {
    TMemoryStream s;
    if (loose)
      s.LoadFromFile(path_or_name);
    else
      m.LoadFile(s, path_or_name);
    out.LoadFromStream(s);
    return true;
  } catch (const EMiraError&) {
    return false;
  }
}
}  // namespace

bool TVrFileManager::InstallCheck(std::string_view program_folder, std::string& title) {
  using platform::MbButtons;
  using platform::MbIcon;
  using platform::MbResult;
  std::string program = WithSlash(std::string(program_folder));
  // The program folder becomes the game folder only when none was set and it holds install.dat.
  if (folder_.empty() && platform::FileExists(program + "install.dat")) SetFolder(program);
  // install.dat may come from the folder, an archive or a CD-ROM root, since Exists and LoadFile
  // search all three.
  if (!Exists("install.dat")) {
    platform::ShowMessageBox("情報", "インストールし直してください", MbButtons::Ok, MbIcon::Information);
    return false;
  }
  TInstallData data;
  if (!ReadInstallData(*this, "install.dat", false, data)) {
    platform::ShowMessageBox("情報", "インストールし直してください", MbButtons::Ok, MbIcon::Information);
    return false;
  }
  title = data.title;
  if (!folder_.empty() && platform::FileExists(folder_ + "game.dat")) AddArchive(folder_ + "game.dat");
  // A finished installation with any archive open needs no disc. Otherwise a CD-ROM root must hold
  // game.dat and an install.dat with the same title, whatever its disc index.
  if (data.install_complete && ArchiveCount() > 0) return true;
  for (;;) {
    for (const std::string& root : cd_roots_) {
      TInstallData disc;
      if (platform::FileExists(root + "game.dat") && ReadInstallData(*this, root + "install.dat", true, disc) &&
          disc.title == data.title) {
        AddArchive(root + "game.dat");
        return true;
      }
    }
    // The second box appears only after Cancel on the first. OK on the first searches again, and
    // so does declining the quit question.
    bool again = platform::ShowMessageBox("情報", "ディスクを入れてください", MbButtons::OkCancel) == MbResult::Ok ||
                 platform::ShowMessageBox(data.title, disc_.quit_text, MbButtons::OkCancel) != MbResult::Ok;
    // Without a person at the boxes nothing can change between two searches.
    if (!again || !platform::MessageBoxIsInteractive()) return false;
  }
}

}  // namespace mira
