// mirabuild: builds a game from its text form and shows what a built game holds.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "build_error.h"
#include "common/cp932.h"
#include "common/error.h"
#include "dump.h"
#include "film_text.h"
#include "game_builder.h"
#include "picture_decoder.h"

namespace {

// Exit code 2 marks a usage error, separate from 1 for a failed build or dump.
int Usage() {
  std::fputs(
      "usage: mirabuild build SOURCE_DIR GAME_DIR [--assets DIR]... [--pack ARCHIVE]\n"
      "       mirabuild page SOURCE.mst OUT.msb\n"
      "       mirabuild project mira.mpt OUT.mpb\n"
      "       mirabuild picture SOURCE.rimt OUT.rim [--key N]\n"
      "       mirabuild prevmenu SOURCE.prvt OUT.prv\n"
      "       mirabuild film SOURCE.mmtt OUT.mmt\n"
      "       mirabuild decode FILE.rim [OUTDIR] [--key N]\n"
      "       mirabuild dump FILE [--json] [--no-ops]\n"
      "       mirabuild dump GAME_DIR|ARCHIVE ENTRY [--json] [--no-ops]\n",
      stderr);
  return 2;
}

int Run(std::vector<std::string> a) {
  using namespace mira::build;
  if (a.empty()) return Usage();
  std::string cmd = a[0];
  a.erase(a.begin());
  if (cmd == "build") {
    TGameBuild b;
    std::vector<std::string> plain;
    for (size_t i = 0; i < a.size(); ++i) {
      // An option whose value is missing at the end of the line falls through to the "--" check
      // and gives the usage text.
      if (a[i] == "--assets" && i + 1 < a.size()) b.asset_dirs.push_back(a[++i]);
      else if (a[i] == "--pack" && i + 1 < a.size()) b.archive = a[++i];
      else if (a[i].rfind("--", 0) == 0) return Usage();
      else plain.push_back(a[i]);
    }
    // Exactly one source folder and one game folder are required; any other count gives usage.
    if (plain.size() != 2) return Usage();
    b.source_dir = plain[0];
    b.out_dir = plain[1];
    BuildGame(b, std::cout);
    return 0;
  }
  if (cmd == "page" && a.size() == 2) return BuildPageFile(a[0], a[1]), 0;
  if (cmd == "project" && a.size() == 2) return BuildProjectFile(a[0], a[1]), 0;
  if (cmd == "prevmenu" && a.size() == 2) return BuildPrevMenuFile(a[0], a[1]), 0;
  if (cmd == "film" && a.size() == 2) return BuildFilmFile(a[0], a[1]), 0;
  if (cmd == "decode") {
    uint32_t key = 0;
    std::vector<std::string> plain;
    for (size_t i = 0; i < a.size(); ++i) {
      // Base 0 accepts decimal, "0x" hex and leading-zero octal keys. Text that is not a number
      // throws, and main reports it.
      if (a[i] == "--key" && i + 1 < a.size()) key = uint32_t(std::stoul(a[++i], nullptr, 0));
      else if (a[i].rfind("--", 0) == 0) return Usage();
      else plain.push_back(a[i]);
    }
    // The output folder defaults to the current folder.
    if (plain.empty() || plain.size() > 2) return Usage();
    for (const std::string& path : DecodePicture(plain[0], plain.size() == 2 ? plain[1] : ".", key))
      std::cout << path << "\n";
    return 0;
  }
  // Here --key is accepted only as the third and fourth arguments.
  if (cmd == "picture" && (a.size() == 2 || (a.size() == 4 && a[2] == "--key")))
    return BuildPictureFile(a[0], a[1], a.size() == 4 ? uint32_t(std::stoul(a[3], nullptr, 0)) : 0), 0;
  if (cmd == "dump") {
    TDumpRequest r;
    std::vector<std::string> plain;
    for (const std::string& s : a) {
      if (s == "--json") r.json = true;
      else if (s == "--no-ops") r.with_ops = false;
      else if (s.rfind("--", 0) == 0) return Usage();
      else plain.push_back(s);
    }
    if (plain.empty() || plain.size() > 2) return Usage();
    r.file = plain[0];
    if (plain.size() == 2) r.entry = plain[1];
    bool exact = Dump(r, std::cout, std::cerr);
    // Exit code 1 when Dump returns false; the dump itself is still written.
    return exact ? 0 : 1;
  }
  return Usage();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // Skips the program name.
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const mira::build::EBuildError& e) {
    std::fprintf(stderr, "mirabuild: %s\n", e.what());
  } catch (const mira::EMiraError& e) {
    // EMiraError messages hold CP932 text, so they are converted before printing.
    std::fprintf(stderr, "mirabuild: %s\n", mira::Cp932ToUtf8(e.what()).c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mirabuild: %s\n", e.what());
  }
  // Any caught error exits with 1.
  return 1;
}
