// The "vf" archive: a directory of scrambled names and offsets followed by the entries' bytes,
// each stored as it is or as one zlib stream. TVrFileCollection holds one archive's directory
// (read from an archive file, a ".ext" directory file beside it, the end of a program file or a
// resource of one), loads its entries, and writes whole archives (the save file is one).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/hash_collection.h"
#include "data/big_stream.h"
#include "data/stream.h"

namespace mira {

constexpr uint32_t kArchiveScrambleConstant = 1368524207u;
constexpr int32_t kArchiveVersion = 102;
// Entries larger than this are stored, never compressed.
constexpr int64_t kMaxCompressedEntry = 5242879;
extern const char* const kArchiveEndName;  // "\EOF\": the item after the last entry

class TVrFile : public THashCollectionItem {
 public:
  enum class Origin { Archive, LooseFile, Memory };

  Origin origin = Origin::Archive;
  int64_t offset = 0;  // absolute position in the archive's big stream
  std::unique_ptr<TMemoryStream> memory;  // content of an entry being built
  int64_t size = 0;
  uint8_t stored = 0;  // 1: the bytes are the file itself; 0: one zlib stream
  int32_t date = 0;    // packed DOS date-time
  int32_t checksum = 0;
  uint8_t checksum_of_source = 0;
  // Size of the content once inflated, learnt on the first load (never stored in the archive).
  mutable int64_t inflated_size = 0;
};

class TVrFileCollection : public THashCollectionOf<TVrFile> {
 public:
  // Called before (written < 0) and after each entry is written; returning false stops the write.
  using ProgressCallback = std::function<bool(const TVrFile& entry, int64_t written)>;
  // Says whether a layered image's data is already compressed (set by the image reader).
  using ImageCompressedQuery = std::function<bool(const TMemoryStream& image)>;

  TVrFileCollection() = default;
  ~TVrFileCollection() override;

  // Reads the directory of an archive file. A missing file leaves the collection empty (it
  // still serves loose files from its folder). A directory that cannot fit in the file raises
  // EDataError naming the file; an entry pointing outside the file reads as the part the file holds.
  void Open(std::string_view file_name);
  // Reads the directory of an archive held in a resource of a program file.
  void OpenResource(std::string_view module_file, std::string_view resource_name, std::string_view resource_type);
  // Reads the directory at the stream's position; offsets are taken as relative to it.
  void ReadDirectory(TTpBigStream& big);
  // Reads the directory from `directory` while offsets refer to `data` (".ext" files).
  void ReadDirectory(TTpBigStream& directory, int64_t base, int64_t data_size);

  // The loose file folder + name when it exists (and is not this archive), else the entry.
  void LoadEntry(TStream& stream, std::string_view name);
  // The entry's content (decompressed) into a memory stream.
  void ReadEntry(const TVrFile& entry, TMemoryStream& out);
  // The entry's bytes as stored.
  void ReadStored(const TVrFile& entry, TMemoryStream& out);

  // Writes the whole archive; version 102 unless an older one is asked for (100: int32 offsets and
  // every entry compressed; 101: no checksum-of-source flags).
  bool SaveToStream(TTpBigMemoryStream& out, int32_t version = kArchiveVersion);
  // The folder that loose-file entries are read from (set by Open).
  void SetFolder(std::string_view folder);
  TVrFile* AddEntry(std::string_view name);        // names a loose file in the folder
  TVrFile* AddMemoryEntry(std::string_view name);  // content filled in by the caller
  void DeleteEntry(std::string_view name);

  // The entry of that name, never the end marker.
  TVrFile* FindEntry(std::string_view name) const;
  int32_t EntryCount() const;  // entries without the end marker

  const std::string& Folder() const { return folder_; }
  const std::string& FileName() const { return file_name_; }
  int32_t Version() const { return version_; }
  TTpBigStream* Stream() const { return stream_.get(); }
  bool IsResource() const { return !resource_name_.empty(); }
  const std::string& ResourceName() const { return resource_name_; }
  const std::string& ResourceType() const { return resource_type_; }

  void SetProgress(ProgressCallback cb) { progress_ = std::move(cb); }
  static void SetImageCompressedQuery(ImageCompressedQuery query);

 private:
  void Reset(std::string_view file_name);
  void ReadDirectoryChecked(TTpBigStream& directory, int64_t base, int64_t data_size);
  void WriteEntry(TVrFile& entry, TTpBigMemoryStream& out, bool always_compress);
  [[noreturn]] void Damaged(const char* what) const;

  std::string folder_;
  std::string file_name_;
  std::string resource_name_, resource_type_;
  std::unique_ptr<TTpBigStream> stream_;
  int32_t version_ = 0;
  ProgressCallback progress_;
};

}  // namespace mira
