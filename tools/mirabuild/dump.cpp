/*
 * Implements the dump command. ReadGameFile fetches the bytes from a host file, a path inside a
 * game folder, or an archive entry. Dump then tests the bytes in a fixed order: preview-menu
 * layout, film, project (chosen by the .mpb extension), and otherwise a page. It prints the
 * matching text or JSON form. The result is true unless the preview-menu or page dumper reports
 * that its text would not build back to the same bytes; in that case a note goes to err.
 */
#include "dump.h"

#include <algorithm>
#include <filesystem>
#include <ostream>

#include "common/cp932.h"
#include "common/error.h"
#include "data/vf_archive.h"
#include "film_text.h"
#include "game_builder.h"
#include "page_dumper.h"
#include "prev_menu_source.h"
#include "project_text.h"

namespace mira::build {

namespace fs = std::filesystem;

// With an empty entry the file itself is read. A folder is joined with the entry after backslashes
// become '/', and only otherwise is the file opened as an archive.
std::string ReadGameFile(const std::string& file, const std::string& entry) {
  if (entry.empty()) return ReadHostFile(file);
  if (fs::is_directory(file)) {
    std::string rel = entry;
    std::replace(rel.begin(), rel.end(), '\\', '/');
    return ReadHostFile((fs::path(file) / rel).string());
  }
  if (!fs::is_regular_file(file)) throw EMiraError(file + ": no such archive");
  TVrFileCollection c;
  c.Open(file);
  // Archive entry names are stored in CP932 with '\\' separators, so the UTF-8 entry is converted
  // first and its separators replaced after conversion.
  std::string name = Utf8ToCp932(entry);
  std::replace(name.begin(), name.end(), '/', '\\');  // '/' is never a trail byte
  TVrFile* f = c.FindEntry(name);
  if (!f) throw EMiraError(entry + ": no such entry in " + file);
  TMemoryStream m;
  c.ReadEntry(*f, m);
  return std::string(reinterpret_cast<const char*>(m.Memory()), size_t(m.GetSize()));
}

bool Dump(const TDumpRequest& r, std::ostream& out, std::ostream& err) {
  std::string bytes = ReadGameFile(r.file, r.entry);
  // The display name is the last path part. filename() may not split at a backslash, as on POSIX,
  // so backslashes become '/' and filename() is applied again; for example 'a\\b.mpb' gives
  // 'b.mpb'.
  std::string name = fs::path(r.entry.empty() ? r.file : r.entry).filename().string();
  std::replace(name.begin(), name.end(), '\\', '/');
  name = fs::path(name).filename().string();
  TMemoryStream m;
  m.Write(bytes.data(), int64_t(bytes.size()));
  m.SetPosition(0);
  // The content checks for a preview-menu layout and a film come before the extension check, so a
  // .mpb file holding either one is dumped by its content.
  if (IsPrevMenuFile(bytes)) {
    if (r.json) throw EMiraError(name + ": a preview-menu layout has only the text form");
    bool exact = true;
    out << DumpPrevMenu(bytes, exact);
    if (!exact) err << "mirabuild: note: this layout's text form does not build back to the same bytes\n";
    return exact;
  }
  if (LooksLikeFilm(bytes)) {
    out << FilmText(ReadFilmFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    return true;
  }
  if (SameText(fs::path(name).extension().string(), ".mpb")) {
    TProjectFile p;
    // At least four bytes are needed for the leading int32 version. The stream is rewound before
    // the full load, which reads the version again itself.
    if (m.GetSize() < 4) throw EMiraError(name + ": empty project file");
    int32_t version = StreamReadInt(m);
    if (version > kMaxProjectVersion) throw EMiraError(name + ": project version " + std::to_string(version) + " is newer than this builder knows");
    m.SetPosition(0);
    p.LoadFromStream(m);
    out << (r.json ? DumpProjectJson(p) : DumpProject(p));
    return true;
  }
  // The page loader gets the game-style name: the entry if one was given, otherwise the file name,
  // with '\\' separators and in CP932.
  std::string page_name = r.entry.empty() ? name : r.entry;
  std::replace(page_name.begin(), page_name.end(), '/', '\\');
  TPage page;
  switch (page.LoadFromStream(m, Utf8ToCp932(page_name))) {
    case TPage::LoadResult::TooNew: throw EMiraError(name + ": page version " + std::to_string(page.Version()) + " is newer than the player reads");
    case TPage::LoadResult::NeedsRebuild: throw EMiraError(name + ": page version " + std::to_string(page.Version()) + " is too old (rebuild it)");
    case TPage::LoadResult::Loaded: break;
  }
  if (r.json) {
    out << DumpPageJson(page);
    return true;
  }
  // The exact flag of the text dump becomes the return value.
  TPageDump d = DumpPage(page, r.with_ops);
  out << d.text;
  if (!d.exact) err << "mirabuild: note: this page's text form does not build back to the same bytes\n";
  return d.exact;
}

}  // namespace mira::build
