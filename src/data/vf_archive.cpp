/*
 * Builds an in-memory directory of "vf" archive entries, loads entry bytes on demand, and writes
 * whole archives. Open and OpenResource locate the directory, and ReadDirectoryChecked parses it
 * into TVrFile items followed by an end-marker item. ReadStored, ReadEntry and LoadEntry then use
 * the kept big stream to fetch entry bytes, inflating them where needed; a loose file in folder_
 * takes precedence. SaveToStream writes the header and names, reserves the offset table, writes
 * each entry through WriteEntry, and then fills the table in.
 */
#include "data/vf_archive.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/cp932.h"
#include "common/error.h"
#include "common/tp_random.h"
#include "data/encodings.h"
#include "data/zlib_codec.h"
#include "platform/host_files.h"

namespace mira {

const char* const kArchiveEndName = "\\EOF\\";

namespace {

TVrFileCollection::ImageCompressedQuery g_image_query;

// Extensions whose files are stored as they are: media that is already compressed, and archives.
// A plain substring test, so any part of the list (".W", ".MPE") counts as listed.
const char kStoredExtensions[] = ".WAV.WMA.OGG.MPG.MPEG.WMV.ASF.DAT.";

std::string ExtractFileExt(std::string_view name) {
  size_t dot = LastDelimiter(name, '.');
  size_t sep = LastDelimiter(name, '\\');
  size_t slash = name.rfind('/');
  if (dot == std::string_view::npos) return {};
  if (sep != std::string_view::npos && sep > dot) return {};
  if (slash != std::string_view::npos && slash > dot) return {};
  return std::string(name.substr(dot));
}

// The scrambled forms are the plain forms combined by exclusive-or with the generator.
void ScrambleNames(std::vector<std::string>& names) {
  // Each call restarts the generator from the same constant, so the n-th name always gets the same
  // key stream; scrambling twice restores the plain names, and reading and writing share this
  // function.
  TTpRandom r(kArchiveScrambleConstant);
  for (std::string& n : names)
    for (char& c : n) c = char(uint8_t(c) ^ uint8_t(r.Next()));
}

void ScrambleOffsets(std::vector<int64_t>& offsets, bool wide) {
  TTpRandom r(kArchiveScrambleConstant);
  for (int64_t& o : offsets) {
    uint32_t v = r.Next();
    if (wide) {
      // Wide offsets sign-extend the 32-bit key into the high half, so the top 32 bits are flipped
      // only when the key's top bit is set.
      uint64_t mask = uint64_t(v) | (v & 0x80000000u ? 0xFFFFFFFF00000000ull : 0);
      o = int64_t(uint64_t(o) ^ mask);
    } else {
      o = int64_t(int32_t(uint32_t(o) ^ v));
    }
  }
}

uint32_t Crc(const std::vector<uint8_t>& b) { return Crc32(b.data(), b.size()); }

}  // namespace

void TVrFileCollection::SetImageCompressedQuery(ImageCompressedQuery query) { g_image_query = std::move(query); }

TVrFileCollection::~TVrFileCollection() = default;

void TVrFileCollection::Damaged(const char* what) const {
  std::string name = file_name_.empty() ? resource_name_ : file_name_;
  throw EDataError(Format("%s:アーカイブが壊れています(%s)", name.c_str(), what));
}

void TVrFileCollection::Reset(std::string_view file_name) {
  Clear();
  stream_.reset();
  version_ = 0;
  file_name_.assign(file_name);
  resource_name_.clear();
  resource_type_.clear();
}

void TVrFileCollection::Open(std::string_view file_name) {
  Reset(file_name);
  bool exists = platform::FileExists(file_name);
  // When a separator is missing its position is npos, and npos + 1 wraps to 0, so a bare name
  // gives 0 and an empty folder part.
  size_t sep = std::max(LastDelimiter(file_name, '\\') + 1, file_name.rfind('/') + 1);
  // A missing archive keeps its whole name as the folder, so loose files are then looked for under
  // a folder of that name.
  folder_ = exists ? std::string(file_name.substr(0, sep)) : std::string(file_name);
  if (folder_.empty() || (folder_.back() != '\\' && folder_.back() != '/')) folder_ += '\\';
  if (!exists) return;

  auto big = std::make_unique<TTpBigFileStream>(file_name, fmOpenRead | fmShareDenyNone);
  std::string ext = UpperCase(ExtractFileExt(file_name));
  if (ext == ".EXE" || ext == ".SCR") {
    // An archive appended to a program file: the int32 six bytes before the end locates it.
    int64_t size = big->GetSize();
    if (size < 6) Damaged("位置");
    big->SetPosition(size - 6);
    // The location is read as unsigned, so a stored value with the top bit set becomes a large
    // start and fails the next check.
    int64_t start = uint32_t(StreamReadInt(*big));
    // The archive must end before the int32 and the two bytes after it. For example, with a
    // 1000-byte file, start must be below 994, and its data size is 994 - start.
    if (start >= size - 6) Damaged("位置");
    big->SetPosition(start);
    ReadDirectoryChecked(*big, start, size - 6 - start);
  } else {
    // The directory file swaps the extension for ".ext" ("a\b.vf" becomes "a\b.ext"; a name
    // without an extension just gains ".ext"). Its offsets still point into the archive file, so
    // the base is 0 and the data size is the archive's size.
    std::string ext_file = std::string(file_name.substr(0, file_name.size() - ExtractFileExt(file_name).size())) + ".ext";
    if (platform::FileExists(ext_file)) {
      TTpBigMemoryStream directory;
      directory.LoadFromFile(ext_file);
      ReadDirectoryChecked(directory, 0, big->GetSize());
    } else {
      ReadDirectoryChecked(*big, 0, big->GetSize());
    }
  }
  stream_ = std::move(big);
}

void TVrFileCollection::OpenResource(std::string_view module_file, std::string_view resource_name,
                                     std::string_view resource_type) {
  Reset(module_file);
  folder_ = std::string(module_file.substr(0, std::max(LastDelimiter(module_file, '\\') + 1, module_file.rfind('/') + 1)));
  if (!platform::FileExists(module_file)) return;  // a module that cannot be had leaves the collection empty
  auto big = std::make_unique<TTpBigResourceStream>(module_file, resource_name, resource_type);
  if (big->GetSize() == 0) throw EMiraError("リソースが見つかりません");
  resource_name_.assign(resource_name);
  resource_type_.assign(resource_type);
  ReadDirectoryChecked(*big, 0, big->GetSize());
  stream_ = std::move(big);
}

void TVrFileCollection::ReadDirectory(TTpBigStream& big) {
  int64_t base = big.GetPosition();
  ReadDirectoryChecked(big, base, big.GetSize() - base);
}

void TVrFileCollection::ReadDirectory(TTpBigStream& directory, int64_t base, int64_t data_size) {
  ReadDirectoryChecked(directory, base, data_size);
}

void TVrFileCollection::ReadDirectoryChecked(TTpBigStream& dir, int64_t base, int64_t data_size) {
  int64_t start = dir.GetPosition();
  char magic[2] = {};
  // Archives without the "vf" magic are version 0, and their first four bytes are the count, so
  // the position is rewound.
  if (dir.Read(magic, 2) == 2 && magic[0] == 'v' && magic[1] == 'f') {
    version_ = StreamReadInt(dir);
  } else {
    dir.SetPosition(start);
    version_ = 0;
  }
  int32_t n = StreamReadInt(dir);
  // Each name needs at least its four-byte length, so a count above a quarter of the bytes left
  // cannot be real.
  if (n < 0 || n > dir.Remaining() / 4) Damaged("件数");

  // Names and numbers come through one read buffer, so that their many small reads do not each
  // reach the file; releasing it leaves the stream right after the directory.
  TTpBuffBigStream buffered(dir);
  std::vector<std::string> names(static_cast<size_t>(n));
  for (std::string& name : names) {
    if (buffered.Remaining() < 4) Damaged("名前");
    int32_t len = StreamReadInt(buffered);
    // A negative length passes this test and gives an empty name.
    if (len > buffered.Remaining()) Damaged("名前");
    if (len > 0) {
      name.resize(size_t(len));
      buffered.Read(name.data(), len);
    }
  }
  // Names are scrambled from version 100 on; older archives hold them plain.
  if (version_ >= 100) ScrambleNames(names);

  const bool wide = version_ >= 101;
  // Per entry this is one offset, then for 101+ a stored flag, a date and a checksum (1+4+4), then
  // for 102 a checksum-of-source byte. The extra offset width subtracted below is the closing
  // (n+1)-th offset; for v102 with n = 10 this needs 8 + 10*18 = 188 bytes.
  const int64_t per_entry = (wide ? 8 : 4) + (version_ >= 101 ? 9 : 0) + (version_ >= 102 ? 1 : 0);
  if ((buffered.Remaining() - (wide ? 8 : 4)) / per_entry < n) Damaged("目次");
  // n+1 offsets: entry i spans offsets[i] up to offsets[i+1], so the last one marks where the
  // final entry ends.
  std::vector<int64_t> offsets(size_t(n) + 1);
  for (int64_t& o : offsets) o = wide ? StreamReadInt64(buffered) : StreamReadInt(buffered);
  if (version_ >= 100) ScrambleOffsets(offsets, wide);

  // Archives before 101 keep these zeros; their entries are all compressed (stored = 0).
  std::vector<uint8_t> stored(size_t(n), 0), cos(size_t(n), 0);
  std::vector<int32_t> dates(size_t(n), 0), sums(size_t(n), 0);
  if (version_ >= 101) {
    buffered.Read(stored.data(), n);
    for (int32_t& d : dates) d = StreamReadInt(buffered);
    for (int32_t& c : sums) c = StreamReadInt(buffered);
    if (version_ >= 102) buffered.Read(cos.data(), n);
  }

  for (size_t i = 0; i < size_t(n); ++i) {
    // An entry pointing outside the file keeps its name and reads as the part of it that the file
    // holds: nothing when it starts outside or ends before it starts, else up to the file's end.
    // One bad entry so costs only itself, not the whole archive.
    int64_t start = offsets[i], end = offsets[i + 1];
    if (start < 0 || start > data_size) start = end = 0;
    // With data_size 100: offsets 90 and 120 give size 10; 50 and 40 give size 0; a start of 150
    // gives 0 and 0.
    end = std::clamp(end, start, data_size);
    auto f = std::make_unique<TVrFile>();
    f->origin = TVrFile::Origin::Archive;
    // Adding the base turns directory-relative offsets into positions in the big stream, for
    // example past a program file's own bytes.
    f->offset = start + base;
    f->size = end - start;
    f->stored = version_ >= 101 ? stored[i] : 0;
    f->date = dates[i];
    f->checksum = sums[i];
    f->checksum_of_source = cos[i];
    Add(std::move(f), names[i]);
  }
  // The marker goes after the entries; FindEntry, EntryCount and SaveToStream skip it.
  Add(std::make_unique<TVrFile>(), kArchiveEndName);
}

TVrFile* TVrFileCollection::FindEntry(std::string_view name) const {
  if (SameText(name, kArchiveEndName)) return nullptr;
  return Find(name);
}

int32_t TVrFileCollection::EntryCount() const {
  int32_t count = 0;
  for (int32_t i = 0; i < Count(); ++i)
    if (Item(i)->Name() != kArchiveEndName) ++count;
  return count;
}

void TVrFileCollection::ReadStored(const TVrFile& entry, TMemoryStream& out) {
  out.Clear();
  if (entry.memory) {
    out.Bytes() = entry.memory->Bytes();
    return;
  }
  // Entries of zero size, including those cut off by the directory checks, read as empty without
  // touching the stream.
  if (entry.size <= 0) return;
  if (!stream_) throw EMiraError(Format("%s:ファイルがありません", entry.Name().c_str()));
  stream_->SetPosition(entry.offset);
  out.SetSize(entry.size);
  // A short read means the directory promised more bytes than the stream holds.
  if (stream_->Read(out.Memory(), entry.size) != entry.size) Damaged(entry.Name().c_str());
  out.SetPosition(0);
}

void TVrFileCollection::ReadEntry(const TVrFile& entry, TMemoryStream& out) {
  ReadStored(entry, out);
  // Memory entries hold plain content; stored entries and empty ones need no inflating.
  if (entry.memory || entry.stored != 0 || out.GetSize() == 0) return;
  try {
    // inflated_size is zero on the first load and then serves as the exact size hint for later
    // loads of the same entry.
    out.Bytes() = ZlibInflate(out.Memory(), out.Bytes().size(), size_t(entry.inflated_size));
    entry.inflated_size = int64_t(out.Bytes().size());
  } catch (const EDataError&) {
    // A zlib failure is reported again with the archive's name and the entry's name.
    Damaged(entry.Name().c_str());
  }
  out.SetPosition(0);
}

void TVrFileCollection::LoadEntry(TStream& stream, std::string_view name) {
  std::string loose = folder_ + std::string(name);
  std::string host = platform::ResolveExisting(loose);
  // The archive file itself is never taken as a loose copy of one of its entries, even when folder
  // plus name resolves to it.
  bool is_self = !file_name_.empty() && host == platform::ResolveExisting(file_name_);
  if (!host.empty() && !is_self && platform::FileExists(loose)) {
    TMemoryStream m;
    m.LoadFromFile(loose);
    // A loose file is copied as it is, without decompression.
    stream.Write(m.Memory(), m.GetSize());
    return;
  }
  const TVrFile* entry = FindEntry(name);
  if (!entry) throw EMiraError(Format("%.*s:ファイルがありません", int(name.size()), name.data()));
  TMemoryStream m;
  ReadEntry(*entry, m);
  stream.Write(m.Memory(), m.GetSize());
}

TVrFile* TVrFileCollection::AddEntry(std::string_view name) {
  auto f = std::make_unique<TVrFile>();
  f->origin = TVrFile::Origin::LooseFile;
  return Add(std::move(f), name);
}

TVrFile* TVrFileCollection::AddMemoryEntry(std::string_view name) {
  auto f = std::make_unique<TVrFile>();
  f->origin = TVrFile::Origin::Memory;
  f->memory = std::make_unique<TMemoryStream>();
  return Add(std::move(f), name);
}

void TVrFileCollection::DeleteEntry(std::string_view name) {
  if (TVrFile* f = FindEntry(name)) Delete(f->Index());
}

void TVrFileCollection::SetFolder(std::string_view folder) {
  folder_.assign(folder);
  if (folder_.empty() || (folder_.back() != '\\' && folder_.back() != '/')) folder_ += '/';
}

bool TVrFileCollection::SaveToStream(TTpBigMemoryStream& out, int32_t version) {
  std::vector<TVrFile*> entries;
  for (int32_t i = 0; i < Count(); ++i)
    if (Item(i)->Name() != kArchiveEndName) entries.push_back(Item(i));
  const int32_t n = int32_t(entries.size());

  out.Write("vf", 2);
  StreamWriteInt(out, version);
  StreamWriteInt(out, n);
  std::vector<std::string> names;
  for (TVrFile* e : entries) names.push_back(e->Name());
  // Names are written scrambled regardless of version, so the version asked for should be 100 or
  // above to match what ReadDirectoryChecked expects.
  ScrambleNames(names);
  for (const std::string& name : names) StreamWriteStr(out, name);

  const bool wide = version >= 101;
  const int64_t table = out.GetPosition();
  // For version 102 with n = 3, this is 4*8 + 3*9 + 3 = 62 bytes, the exact size of what gets
  // written back at `table`.
  const int64_t table_size =
      int64_t(n + 1) * (wide ? 8 : 4) + (version >= 101 ? int64_t(n) * 9 : 0) + (version >= 102 ? n : 0);
  std::vector<uint8_t> zeros(size_t(table_size), 0);
  // The table is zero-filled to reserve its place; the offsets are only known once every entry has
  // been written.
  out.Write(zeros.data(), table_size);

  std::vector<int64_t> offsets;
  for (TVrFile* e : entries) {
    // A false from the callback abandons the write with the stream partly written and the table
    // still zeros.
    if (progress_ && !progress_(*e, -1)) return false;
    offsets.push_back(out.GetPosition());
    WriteEntry(*e, out, version < 101);
    if (progress_ && !progress_(*e, out.GetPosition() - offsets.back())) return false;
  }
  offsets.push_back(out.GetPosition());
  const int64_t end = out.GetPosition();

  ScrambleOffsets(offsets, wide);
  out.SetPosition(table);
  for (int64_t o : offsets) {
    if (wide)
      StreamWriteInt64(out, o);
    else
      StreamWriteInt(out, int32_t(o));
  }
  // The order (flags, dates, checksums, then checksum-of-source bytes) is the order
  // ReadDirectoryChecked reads them in.
  if (version >= 101) {
    for (TVrFile* e : entries) out.Write(&e->stored, 1);
    for (TVrFile* e : entries) StreamWriteInt(out, e->date);
    for (TVrFile* e : entries) StreamWriteInt(out, e->checksum);
  }
  if (version >= 102)
    for (TVrFile* e : entries) out.Write(&e->checksum_of_source, 1);
  // The stream is left at the end of the data, not after the table.
  out.SetPosition(end);
  return true;
}

void TVrFileCollection::WriteEntry(TVrFile& e, TTpBigMemoryStream& out, bool always_compress) {
  TMemoryStream source;
  bool compress;
  bool fall_back_when_poor = false;  // store the source when compression gains under a tenth
  bool sum_of_source = false;
  switch (e.origin) {
    case TVrFile::Origin::Memory:
      // A memory entry's content is taken as plain data and compressed unless it exceeds the
      // limit.
      source.Bytes() = e.memory->Bytes();
      compress = source.GetSize() <= kMaxCompressedEntry;
      sum_of_source = e.checksum_of_source != 0;
      break;
    case TVrFile::Origin::LooseFile: {
      std::string path = folder_ + e.Name();
      source.LoadFromFile(path);
      e.date = platform::FileDosDate(path);
      std::string ext = UpperCase(ExtractFileExt(e.Name()));
      // Layered images ask the registered query and are compressed only when their data is not
      // already compressed; without a query they follow the extension rule.
      if (ext == ".RIM" && g_image_query)
        compress = !g_image_query(source);
      else
        compress = (ext.empty() || std::string_view(kStoredExtensions).find(ext) == std::string_view::npos) &&
                   source.GetSize() < kMaxCompressedEntry + 1;
      fall_back_when_poor = true;
      sum_of_source = e.checksum_of_source != 0;
      break;
    }
    case TVrFile::Origin::Archive:
    default:
      // Archive entries are reloaded through LoadEntry, so a loose file of the same name replaces
      // the archived content, and the bytes arrive decompressed.
      LoadEntry(source, e.Name());
      compress = source.GetSize() <= kMaxCompressedEntry;
      break;
  }
  const std::vector<uint8_t>& src = source.Bytes();
  if (always_compress) {  // archives before version 101 have no stored flags: every entry is compressed
    compress = true;
    fall_back_when_poor = false;
  }
  if (compress) {
    std::vector<uint8_t> packed = ZlibCompress(src.data(), src.size());
    // Poor compression falls back to storing: 1000 source bytes packed to 950 is kept stored
    // because 900 < 950, while packed to 800 stays compressed.
    if (!(fall_back_when_poor && int64_t(src.size()) * 9 / 10 < int64_t(packed.size()))) {
      e.stored = 0;
      // The checksum covers the source when the entry's checksum-of-source flag is set, and
      // otherwise covers the bytes actually written.
      e.checksum = int32_t(sum_of_source ? Crc(src) : Crc(packed));
      e.size = int64_t(packed.size());
      out.Write(packed.data(), e.size);
      return;
    }
  }
  e.stored = 1;
  e.checksum = int32_t(Crc(src));
  e.size = int64_t(src.size());
  out.Write(src.data(), e.size);
}

}  // namespace mira
