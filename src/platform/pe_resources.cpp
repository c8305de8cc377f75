/*
 * Locates a resource's bytes inside a Windows PE program file. PeReader bounds-checks every read
 * against the file size; ReadHeaders collects the section table and the resource directory's
 * address, RvaToOffset maps addresses to file offsets, and FindEntry with NameMatches searches one
 * directory level. FindPeResource chains them: headers, resource root, then the type, name and
 * language levels, down to a data entry.
 */
#include "platform/pe_resources.h"

#include <unistd.h>

#include <vector>

#include "common/byte_order.h"
#include "platform/host_file.h"

namespace mira::platform {
namespace {

// Bounded little-endian reads from the file; any read outside it fails the lookup.
class PeReader {
 public:
  explicit PeReader(HostFile& f) : file_(f), size_(f.Size()) {}
  int64_t Size() const { return size_; }

  bool Read(int64_t at, void* out, int64_t n) {
    // Comparing n with size_ - at rather than forming at + n keeps the test from overflowing; a
    // range ending exactly at the end of the file passes.
    if (at < 0 || n < 0 || at > size_ || n > size_ - at) return false;
    return file_.Seek(at, SEEK_SET) == at && file_.Read(out, n) == n;
  }
  bool U16(int64_t at, uint32_t& v) {
    uint8_t b[2];
    if (!Read(at, b, 2)) return false;
    v = Le16(b);
    return true;
  }
  bool U32(int64_t at, uint32_t& v) {
    uint8_t b[4];
    if (!Read(at, b, 4)) return false;
    v = Le32(b);
    return true;
  }

 private:
  HostFile& file_;
  int64_t size_;
};

struct Section {
  uint32_t va, vsize, raw_size, raw_ptr;
};

struct Image {
  std::vector<Section> sections;
  int64_t res_root = 0;  // file offset of the resource directory
  uint32_t res_size = 0;
};

bool ReadHeaders(PeReader& r, Image& img, uint32_t& res_rva) {
  uint32_t mz, lfanew, sig, nsec, opt_size, magic;
  if (!r.U16(0, mz) || mz != 0x5A4D || !r.U32(0x3C, lfanew)) return false;
  if (!r.U32(lfanew, sig) || sig != 0x00004550) return false;
  int64_t coff = int64_t(lfanew) + 4;
  if (!r.U16(coff + 2, nsec) || !r.U16(coff + 16, opt_size)) return false;
  int64_t opt = coff + 20;
  if (!r.U16(opt, magic)) return false;
  // The data directories start 112 bytes into a PE32+ optional header (magic 0x20B) and 96 bytes
  // into a PE32 one (0x10B); any other magic fails.
  int64_t dirs = magic == 0x20B ? opt + 112 : magic == 0x10B ? opt + 96 : -1;
  // The resource directory is data directory 2, at 8 bytes per entry, so it sits at +16 and must
  // end within the optional header size the file declares.
  if (dirs < 0 || dirs + 24 > opt + opt_size) return false;
  if (!r.U32(dirs + 16, res_rva) || !r.U32(dirs + 20, img.res_size) || res_rva == 0) return false;
  int64_t sec = opt + opt_size;
  for (uint32_t i = 0; i < nsec; ++i) {
    Section s;
    int64_t at = sec + int64_t(i) * 40;
    if (!r.U32(at + 8, s.vsize) || !r.U32(at + 12, s.va) || !r.U32(at + 16, s.raw_size) ||
        !r.U32(at + 20, s.raw_ptr))
      return false;
    img.sections.push_back(s);
  }
  return true;
}

int64_t RvaToOffset(const Image& img, uint32_t rva) {
  for (const Section& s : img.sections) {
    // A section covers the larger of its virtual and raw sizes, and the first section containing
    // the address wins; for example va 0x1000, raw_ptr 0x400 and rva 0x1234 give offset 0x634.
    uint32_t span = s.vsize > s.raw_size ? s.vsize : s.raw_size;
    if (rva >= s.va && rva - s.va < span) return int64_t(s.raw_ptr) + (rva - s.va);
  }
  return -1;
}

bool NameMatches(PeReader& r, const Image& img, uint32_t name_field, std::string_view want) {
  // With the high bit clear the entry has a numeric id, which only a want of the form "#digits"
  // can match; "#14" matches id 14, while "#" alone or any non-digit fails.
  if (!(name_field & 0x80000000u)) {
    if (want.size() < 2 || want[0] != '#') return false;
    uint32_t id = 0;
    for (char c : want.substr(1)) {
      if (c < '0' || c > '9' || id > 0xFFFF) return false;
      id = id * 10 + uint32_t(c - '0');
    }
    return id == name_field;
  }
  // Otherwise the low 31 bits are an offset from the resource root to a 16-bit length followed by
  // that many 16-bit characters.
  int64_t at = img.res_root + (name_field & 0x7FFFFFFFu);
  uint32_t len;
  if (!r.U16(at, len) || len != want.size()) return false;
  for (uint32_t i = 0; i < len; ++i) {
    uint32_t ch;
    if (!r.U16(at + 2 + 2 * i, ch)) return false;
    char w = want[i];
    if (w >= 'a' && w <= 'z') w = char(w - 32);
    if (ch >= 'a' && ch <= 'z') ch -= 32;
    if (ch != uint32_t(uint8_t(w))) return false;
  }
  return true;
}

// Finds the entry of a directory whose name matches (or, with want empty, the first entry) and
// returns its data field.
bool FindEntry(PeReader& r, const Image& img, int64_t dir, std::string_view want, uint32_t& data) {
  uint32_t named, ids;
  if (!r.U16(dir + 12, named) || !r.U16(dir + 14, ids)) return false;
  uint32_t count = named + ids;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t name_field;
    int64_t at = dir + 16 + int64_t(i) * 8;
    if (!r.U32(at, name_field) || !r.U32(at + 4, data)) return false;
    if (want.empty() || NameMatches(r, img, name_field, want)) return true;
  }
  return false;
}

}  // namespace

bool FindPeResource(const std::string& host_path, std::string_view name, std::string_view type,
                    PeResourceLocation& out) {
  HostFile f;
  if (!f.OpenHost(host_path, OpenAccess::Read, false)) return false;
  PeReader r(f);
  Image img;
  uint32_t res_rva;
  if (!ReadHeaders(r, img, res_rva)) return false;
  img.res_root = RvaToOffset(img, res_rva);
  if (img.res_root < 0) return false;
  // Three levels: type, name, language; each but the last must lead to a subdirectory.
  uint32_t data;
  int64_t dir = img.res_root;
  const std::string_view wants[3] = {type, name, {}};
  for (int level = 0; level < 3; ++level) {
    if (!FindEntry(r, img, dir, wants[level], data)) return false;
    bool is_dir = (data & 0x80000000u) != 0;
    // Levels 0 and 1 must lead to subdirectories and level 2 to a data entry; the third want is
    // empty, so the first language entry is taken.
    if (is_dir != (level < 2)) return false;
    dir = img.res_root + (data & 0x7FFFFFFFu);
  }
  uint32_t data_rva, size;
  if (!r.U32(dir, data_rva) || !r.U32(dir + 4, size)) return false;
  int64_t at = RvaToOffset(img, data_rva);
  if (at < 0 || int64_t(size) > r.Size() - at) return false;
  out.offset = at;
  out.size = size;
  return true;
}

}  // namespace mira::platform
