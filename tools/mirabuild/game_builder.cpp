/*
 * Compiles a game's source folder into a game folder and can pack it into an archive. BuildGame
 * works in three stages. It first walks the sorted files, chooses a compiler for each file by its
 * extension and claims each output name. It then resolves labels across all the pages and checks
 * the start page. Finally it writes every output. Picture files are compiled only in that last
 * stage, because they need the project's image key. The single-file Build* functions run one of
 * the same compilers from one source to one output file through ReadHostFile and WriteHostFile.
 */
#include "game_builder.h"

#include "picture_source.h"
#include "prev_menu_source.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>

#include "build_error.h"
#include "common/cp932.h"
#include "common/error.h"
#include "data/stream.h"
#include "film_text.h"
#include "miravf_commands.h"
#include "page_builder.h"
#include "project_text.h"
#include "tune_text.h"

namespace mira::build {

namespace fs = std::filesystem;

namespace {

constexpr const char* kProjectSource = "mira.mpt";
constexpr const char* kPageSourceExt = ".mst";
constexpr const char* kPictureSourceExt = ".rimt";
constexpr const char* kPrevMenuSourceExt = ".prvt";
constexpr const char* kFilmSourceExt = ".mmtt";
constexpr const char* kTuneSourceExt = ".midt";

bool HasExtension(const fs::path& p, const char* ext) { return SameText(p.extension().string(), ext); }

// A relative host path as a game file name: CP932, "\" separated.
std::string GameName(const fs::path& rel) {
  // generic_string always uses "/", so the replace gives the same "\" separated name on every
  // host.
  std::string name = Utf8ToCp932(rel.generic_string());
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

// Paths are returned relative to dir and sorted, so the build order, and which of two clashing
// files is reported first, does not depend on the order the directory iterator returns them in.
std::vector<fs::path> FilesBelow(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out.push_back(fs::relative(e.path(), dir));
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

std::string ReadHostFile(const std::string& path) {
  // Checks first so that a missing path is reported as an EMiraError that names the path.
  if (!fs::is_regular_file(path)) throw EMiraError(path + ": no such file");
  TMemoryStream m;
  m.LoadFromFile(path);
  return std::string(reinterpret_cast<const char*>(m.Memory()), size_t(m.GetSize()));
}

void WriteHostFile(const std::string& path, const std::string& bytes) {
  fs::path p(path);
  // Creates missing folders so that outputs in nested game folders can be written straight away.
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  TMemoryStream m;
  m.Write(bytes.data(), int64_t(bytes.size()));
  m.SaveToFile(path);
}

void BuildPageFile(const std::string& source, const std::string& out) {
  // The page's game name is the output file's name converted to CP932, without its folder.
  TBuiltPage page = BuildPage(ReadHostFile(source), source, Utf8ToCp932(fs::path(out).filename().string()));
  // With only this one page, labels can only resolve within it.
  ResolveLabels({&page});
  WriteHostFile(out, PageBytes(*page.page));
}

void BuildProjectFile(const std::string& source, const std::string& out) {
  WriteHostFile(out, ProjectBytes(BuildProject(ReadHostFile(source), source).project));
}

void BuildPictureFile(const std::string& source, const std::string& out, uint32_t key) {
  WriteHostFile(out, BuildPicture(ReadHostFile(source), source, key));
}

void BuildPrevMenuFile(const std::string& source, const std::string& out) {
  WriteHostFile(out, BuildPrevMenu(ReadHostFile(source), source));
}

void BuildGame(const TGameBuild& build, std::ostream& log) {
  fs::path src(build.source_dir), out(build.out_dir);
  if (!fs::is_directory(src)) throw EMiraError(build.source_dir + ": no such folder");
  for (const std::string& a : build.asset_dirs)
    if (!fs::is_directory(a)) throw EMiraError(a + ": no such folder");

  std::vector<TBuiltPage> pages;
  std::vector<std::pair<fs::path, fs::path>> copies;  // host source, relative target
  std::vector<std::pair<fs::path, fs::path>> pictures;  // layered-image sources, relative target
  std::vector<std::pair<fs::path, std::string>> copies_built;  // relative target, bytes (layouts)
  std::vector<std::pair<fs::path, std::string>> films;   // relative target, film bytes
  std::vector<std::pair<fs::path, std::string>> tunes;  // relative target, compiled tune
  std::map<std::string, std::string> names;            // upper-cased game name -> where it came from
  // The key is upper-cased, so two sources whose outputs differ only in case, such as "a.mst" and
  // a copied "A.msb", are reported as making the same file.
  auto claim = [&](const fs::path& rel, const std::string& from) {
    std::string key = UpperCase(GameName(rel));
    auto [it, fresh] = names.emplace(key, from);
    if (!fresh) throw EBuildError(from + ": makes the game file " + rel.generic_string() + ", which " + it->second + " makes too");
  };
  bool has_project = false;
  TProjectSource project;
  for (const fs::path& rel : FilesBelow(src)) {
    fs::path host = src / rel;
    // Matches only the project file at the top of the source folder; a file with the same name in
    // a subfolder is copied as it is.
    if (rel == kProjectSource) {
      project = BuildProject(ReadHostFile(host.string()), host.string());
      has_project = true;
      // Claims the compiled project's name so no other file can also produce mira.mpb.
      claim("mira.mpb", host.string());
    } else if (HasExtension(rel, kPictureSourceExt)) {
      fs::path target = fs::path(rel).replace_extension(".rim");
      claim(target, host.string());
      pictures.emplace_back(host, target);  // written once the project's image key is known
    } else if (HasExtension(rel, kPrevMenuSourceExt)) {
      fs::path target = fs::path(rel).replace_extension(".prv");
      claim(target, host.string());
      // Prev-menu layouts, films and tunes are compiled here, so their errors appear before
      // anything is written.
      copies_built.emplace_back(target, BuildPrevMenu(ReadHostFile(host.string()), host.string()));
    } else if (HasExtension(rel, kFilmSourceExt)) {
      fs::path target = fs::path(rel).replace_extension(".mmt");
      claim(target, host.string());
      films.emplace_back(target, WriteFilmFile(ParseFilmText(ReadHostFile(host.string()), host.string())));
    } else if (HasExtension(rel, kTuneSourceExt)) {
      fs::path target = fs::path(rel).replace_extension(".mid");
      claim(target, host.string());
      tunes.emplace_back(target, BuildTune(ReadHostFile(host.string()), host.string()));
    } else if (HasExtension(rel, kPageSourceExt)) {
      fs::path target = fs::path(rel).replace_extension(".msb");
      claim(target, host.string());
      // Pages are compiled here, but their labels are resolved only after every page exists.
      pages.push_back(BuildPage(ReadHostFile(host.string()), host.string(), GameName(target)));
    } else {
      claim(rel, host.string());
      copies.emplace_back(host, rel);
    }
  }
  // Asset folders are claimed after the source folder, so a clash with a compiled output is
  // reported against the asset file.
  for (const std::string& a : build.asset_dirs)
    for (const fs::path& rel : FilesBelow(a)) {
      claim(rel, (fs::path(a) / rel).string());
      copies.emplace_back(fs::path(a) / rel, rel);
    }
  if (!has_project) throw EBuildError(build.source_dir + ": no project (" + kProjectSource + ")");

  std::vector<TBuiltPage*> all;
  for (TBuiltPage& p : pages) all.push_back(&p);
  ResolveLabels(all);
  // The check is against every claimed game name, so a copied file or an asset can also serve as
  // the start page.
  if (!names.count(UpperCase(project.project.start_page)))
    throw EBuildError(build.source_dir + "/" + kProjectSource + ": the start page \"" +
                      Cp932ToUtf8(project.project.start_page) + "\" is not part of the game");

  // Nothing is written until every name is claimed and the labels and the start page have been
  // checked.
  WriteHostFile((out / "mira.mpb").string(), ProjectBytes(project.project));
  for (TBuiltPage& p : pages) {
    // The page's stored name (CP932, "\" separated) becomes its host path again.
    std::string rel = Cp932ToUtf8(p.page->FileName());
    std::replace(rel.begin(), rel.end(), '\\', '/');
    WriteHostFile((out / rel).string(), PageBytes(*p.page));
  }
  for (const auto& [host, rel] : copies) WriteHostFile((out / rel).string(), ReadHostFile(host.string()));
  for (const auto& [rel, bytes] : copies_built) WriteHostFile((out / rel).string(), bytes);
  for (const auto& [rel, bytes] : films) WriteHostFile((out / rel).string(), bytes);
  for (const auto& [rel, bytes] : tunes) WriteHostFile((out / rel).string(), bytes);
  // Each picture is compiled now with the project's image key, which was not known while the files
  // were being walked.
  for (const auto& [host, rel] : pictures)
    WriteHostFile((out / rel).string(),
                  BuildPicture(ReadHostFile(host.string()), host.string(), uint32_t(project.project.image_key)));
  std::string install;
  if (project.install.write) {
    TMemoryStream m;
    WriteInstallDat(m, project.install, project.project.title);
    // Kept in memory so the same bytes can also be written beside the archive.
    install.assign(reinterpret_cast<const char*>(m.Memory()), size_t(m.GetSize()));
    WriteHostFile((out / "install.dat").string(), install);
  }
  log << "built " << pages.size() << " page(s), " << pictures.size() << " picture(s), the project and "
      << copies.size() << " other file(s) into "
      << build.out_dir << "\n";

  if (!build.archive.empty()) {
    fs::path archive(build.archive);
    if (archive.has_parent_path()) fs::create_directories(archive.parent_path());
    // The whole output folder is packed, including any files that were already there before this
    // build.
    vf::PackFolder(build.out_dir, build.archive, 102);
    // The install check looks for install.dat beside the archive too.
    if (!install.empty()) WriteHostFile((archive.parent_path() / "install.dat").string(), install);
    log << "packed " << build.out_dir << " into " << build.archive << "\n";
  }
}

}  // namespace mira::build
