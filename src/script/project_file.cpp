/*
 * Reads and writes the project file's fields in one fixed order, three of them present only above
 * a version. Reader wraps the stream and checks each read against the bytes left, raising
 * EDataError on data cut short. ReadOriginalFolderDiscs walks the same layout, skipping every
 * field, to reach the folder-disc list at the end.
 */
#include "script/project_file.h"

#include "common/error.h"

namespace mira {
namespace {

// Reads that fail on data cut short, naming the project file.
struct Reader {
  TStream& s;
  void Need(int64_t n) {
    // A negative size counts as damaged data too.
    if (n < 0 || s.Remaining() < n) throw EDataError("mira.mpb:プロジェクトが壊れています");
  }
  int32_t Int() {
    Need(4);
    return StreamReadInt(s);
  }
  uint8_t Byte() {
    Need(1);
    uint8_t b;
    s.Read(&b, 1);
    return b;
  }
  std::string Str() {
    int32_t n = Int();
    // A zero or negative length gives an empty string and consumes no further bytes.
    if (n <= 0) return {};
    Need(n);
    std::string v(size_t(n), '\0');
    s.Read(v.data(), n);
    return v;
  }
  void Skip(int64_t n) {
    Need(n);
    s.Seek(n, TSeekOrigin::Current);
  }
  // Initial variables: type byte, name, value by type.
  std::vector<TInitialVariable> Variables() {
    int32_t n = Int();
    // Each variable takes at least five bytes, its type byte and its name's length, so 50 bytes
    // left allow at most 10.
    if (n < 0 || n > s.Remaining() / 5) throw EDataError("mira.mpb:プロジェクトが壊れています");
    std::vector<TInitialVariable> out(static_cast<size_t>(n));
    for (TInitialVariable& v : out) {
      v.kind = Byte();
      v.name = Str();
      switch (v.kind) {
        case 1: v.int_value = Int(); break;
        // A real is stored as a ten-byte extended value.
        case 2: Need(10); v.float_value = StreamReadExtended(s); break;
        case 3: v.bool_value = Byte(); break;
        case 4: v.str_value = Str(); break;
        // Other kinds have no value, so the next variable starts right after the name.
        default: break;
      }
    }
    return out;
  }
  std::vector<TFolderDisc> FolderDiscs() {
    int32_t n = Int();
    // Each entry takes at least eight bytes: the folder name's length and the disc number.
    if (n < 0 || n > s.Remaining() / 8) throw EDataError("mira.mpb:プロジェクトが壊れています");
    std::vector<TFolderDisc> out(static_cast<size_t>(n));
    for (TFolderDisc& fd : out) {
      fd.folder = Str();
      fd.disc = Int();
    }
    return out;
  }
};

}  // namespace

void TProjectFile::LoadFromStream(TStream& s) {
  Reader r{s};
  version = r.Int();
  title = r.Str();
  screen_width = r.Int();
  screen_height = r.Int();
  full_width = r.Int();
  full_height = r.Int();
  start_page = r.Str();
  cd_registry_key = r.Str();
  image_key = r.Int();
  // A version-105 file carries the status-save byte but not the sleep byte; below 104 status
  // saving defaults to on.
  status_save = version > 103 ? r.Byte() != 0 : true;
  sleep = version > 105 ? r.Byte() != 0 : false;
  streaming_extensions = version > 108 ? r.Str() : std::string(".wav.wma.ogg.mid");
  disc_prompt = r.Str();
  quit_text = r.Str();
  variables = r.Variables();
  folder_discs = r.FolderDiscs();
}

void TProjectFile::SaveToStream(TStream& s) const {
  StreamWriteInt(s, version);
  StreamWriteStr(s, title);
  StreamWriteInt(s, screen_width);
  StreamWriteInt(s, screen_height);
  StreamWriteInt(s, full_width);
  StreamWriteInt(s, full_height);
  StreamWriteStr(s, start_page);
  StreamWriteStr(s, cd_registry_key);
  StreamWriteInt(s, image_key);
  // These conditions match LoadFromStream's, so a written file reads back field for field.
  if (version > 103) StreamWriteBool(s, status_save);
  if (version > 105) StreamWriteBool(s, sleep);
  if (version > 108) StreamWriteStr(s, streaming_extensions);
  StreamWriteStr(s, disc_prompt);
  StreamWriteStr(s, quit_text);
  StreamWriteInt(s, int32_t(variables.size()));
  for (const TInitialVariable& v : variables) {
    s.Write(&v.kind, 1);
    StreamWriteStr(s, v.name);
    switch (v.kind) {
      case 1: StreamWriteInt(s, v.int_value); break;
      case 2: StreamWriteExtended(s, v.float_value); break;
      case 3: s.Write(&v.bool_value, 1); break;
      case 4: StreamWriteStr(s, v.str_value); break;
      default: break;
    }
  }
  StreamWriteFolderDiscs(s, folder_discs);
}

std::vector<TFolderDisc> ReadOriginalFolderDiscs(TStream& s) {
  Reader r{s};
  int32_t version = r.Int();
  // The version is checked before anything is skipped; a newer file yields no list.
  if (version > kMaxProjectVersion) return {};
  r.Str();
  // The two pairs of sizes, screen and full, are four integers.
  r.Skip(8);
  r.Skip(8);
  r.Str();
  r.Str();
  // The image key.
  r.Skip(4);
  if (version > 103) r.Skip(1);
  if (version > 105) r.Skip(1);
  if (version > 108) r.Str();
  r.Str();
  r.Str();
  r.Variables();
  return r.FolderDiscs();
}

}  // namespace mira
