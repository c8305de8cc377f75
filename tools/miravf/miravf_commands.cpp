/*
 * Implements the miravf commands on top of TVrFileCollection. Each command opens the archive
 * through OpenOrFail, works on the entries that Entries returns, which leaves out the end-marker
 * entry, and converts between CP932 entry names and UTF-8 host paths. Listing fills EntryInfo
 * records that PrintList writes as text or one JSON object per line. Extraction checks every
 * chosen name before writing anything, packing adds sorted folder files, and verification
 * recomputes CRC32 per entry.
 */
#include "miravf_commands.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <ostream>

#include "common/cp932.h"
#include "common/json_string.h"
#include "common/error.h"
#include "data/vf_archive.h"
#include "graphics/rime_image.h"
#include "data/zlib_codec.h"

namespace mira::vf {

namespace fs = std::filesystem;

namespace {

// Checks that the path is a regular file first, so a missing archive gives this error instead of
// whatever Open would raise.
void OpenOrFail(TVrFileCollection& c, const std::string& archive) {
  if (!fs::is_regular_file(archive)) throw EMiraError(archive + ": no such archive");
  c.Open(archive);
}

// Returns pointers taken from the collection, so they can be used only while c is alive.
std::vector<TVrFile*> Entries(const TVrFileCollection& c) {
  std::vector<TVrFile*> out;
  for (int32_t i = 0; i < c.Count(); ++i)
    if (c.Item(i)->Name() != kArchiveEndName) out.push_back(c.Item(i));
  return out;
}


// Entry name (CP932, '\' separated) to a relative host path (UTF-8, '/' separated).
fs::path HostRelative(const std::string& name) {
  std::string utf8 = Cp932ToUtf8(name);
  std::replace(utf8.begin(), utf8.end(), '\\', '/');
  return fs::path(utf8);
}

}  // namespace

std::string DosDateText(int32_t dos) {
  // The high 16 bits hold the date and the low 16 bits the time; seconds are kept in 2-second
  // units. For example, t = 0x6A4F gives 13:17:30.
  uint32_t d = uint32_t(dos) >> 16, t = uint32_t(dos) & 0xFFFF;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u", 1980 + (d >> 9), (d >> 5) & 15, d & 31, t >> 11,
                (t >> 5) & 63, (t & 31) * 2);
  return buf;
}

std::vector<EntryInfo> ListArchive(const std::string& archive) {
  TVrFileCollection c;
  OpenOrFail(c, archive);
  std::vector<EntryInfo> out;
  for (TVrFile* f : Entries(c))
    out.push_back({f->Name(), f->size, f->stored != 0, f->date, uint32_t(f->checksum), f->checksum_of_source != 0});
  return out;
}

void PrintList(const std::vector<EntryInfo>& entries, bool json, std::ostream& out) {
  char buf[64];
  for (const EntryInfo& e : entries) {
    std::string name = Cp932ToUtf8(e.name);
    std::snprintf(buf, sizeof buf, "%08x", e.checksum);
    if (json) {
      // Only the name needs JsonString, because the date and CRC texts hold just digits, hex
      // letters, dashes, colons and a space.
      out << "{\"name\": " << JsonString(name) << ", \"size\": " << e.size << ", \"stored\": "
          << (e.stored ? "true" : "false") << ", \"date\": \"" << DosDateText(e.date) << "\", \"crc\": \"" << buf
          << "\"}\n";
    } else {
      out << (e.stored ? "stored     " : "compressed ") << e.size << "\t" << DosDateText(e.date) << "\t" << buf
          << "\t" << name << "\n";
    }
  }
}

bool IsSafeEntryName(const std::string& name) {
  // These checks run on the raw CP932 bytes and refuse rooted names and drive-prefixed names such
  // as "C:x".
  if (name.empty() || name[0] == '\\' || name[0] == '/') return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  std::string utf8 = Cp932ToUtf8(name);
  std::replace(utf8.begin(), utf8.end(), '\\', '/');
  size_t start = 0;
  // Checks every '/'-separated segment, the last one included. "a\..\b" is refused at "..", while
  // "a\\b" yields an empty segment and passes.
  while (start <= utf8.size()) {
    size_t slash = utf8.find('/', start);
    std::string part = utf8.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part == ".." || part == ".") return false;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return true;
}

void ExtractArchive(const std::string& archive, const std::string& dir, const std::vector<std::string>& names) {
  TVrFileCollection c;
  OpenOrFail(c, archive);
  std::vector<TVrFile*> chosen;
  if (names.empty()) {
    chosen = Entries(c);
  } else {
    for (const std::string& n : names) {
      // Command-line names are UTF-8 and are converted to CP932 for the lookup; an unknown name
      // aborts before any extraction.
      TVrFile* f = c.FindEntry(Utf8ToCp932(n));
      if (!f) throw EMiraError(n + ": no such entry in " + archive);
      chosen.push_back(f);
    }
  }
  // Every chosen name is checked before the writing loop, so one unsafe name stops the run before
  // any file is written.
  for (TVrFile* f : chosen)
    if (!IsSafeEntryName(f->Name()))
      throw EMiraError("refusing to extract \"" + Cp932ToUtf8(f->Name()) + "\": it names a place outside " + dir);
  for (TVrFile* f : chosen) {
    fs::path target = fs::path(dir) / HostRelative(f->Name());
    fs::create_directories(target.parent_path());
    TMemoryStream m;
    c.ReadEntry(*f, m);
    FILE* out = std::fopen(target.c_str(), "wb");
    // A failed open or a short write throws, and the handle is closed first if it was opened.
    if (!out || std::fwrite(m.Memory(), 1, size_t(m.GetSize()), out) != size_t(m.GetSize())) {
      if (out) std::fclose(out);
      throw EMiraError(target.string() + ": cannot write");
    }
    std::fclose(out);
  }
}

void PackFolder(const std::string& dir, const std::string& archive, int32_t version) {
  if (version != 100 && version != 101 && version != 102) throw EMiraError("version must be 100, 101 or 102");
  if (!fs::is_directory(dir)) throw EMiraError(dir + ": no such folder");
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files.push_back(fs::relative(e.path(), dir).generic_string());
  std::sort(files.begin(), files.end());
  TRimeFrameList::InstallArchiveQuery();  // raw layered images are compressed, the others stored
  TVrFileCollection c;
  c.SetFolder(dir);
  for (std::string& rel : files) {
    std::string name = Utf8ToCp932(rel);
    std::replace(name.begin(), name.end(), '/', '\\');  // '/' is never a trail byte
    c.AddEntry(name);
  }
  TTpBigMemoryStream out;
  c.SaveToStream(out, version);
  out.SaveToFile(archive);
}

std::vector<std::string> VerifyArchive(const std::string& archive) {
  TVrFileCollection c;
  OpenOrFail(c, archive);
  std::vector<std::string> bad;
  for (TVrFile* f : Entries(c)) {
    bool ok;
    try {
      TMemoryStream m;
      // Before version 101 there is no checksum, so reading without an error is taken as success.
      if (c.Version() < 101) {
        c.ReadEntry(*f, m);  // no checksum: the entry must at least inflate
        ok = true;
      } else if (f->checksum_of_source && !f->stored) {
        c.ReadEntry(*f, m);
        ok = Crc32(m.Memory(), size_t(m.GetSize())) == uint32_t(f->checksum);
      } else {
        c.ReadStored(*f, m);
        ok = Crc32(m.Memory(), size_t(m.GetSize())) == uint32_t(f->checksum);
      }
    } catch (const EMiraError&) {
      // A read error marks only this entry bad, so verification goes on and reports every failing
      // entry.
      ok = false;
    }
    if (!ok) bad.push_back(f->Name());
  }
  return bad;
}

}  // namespace mira::vf
