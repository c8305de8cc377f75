// miravf: lists, extracts, packs and verifies "vf" archives.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "common/cp932.h"
#include "common/error.h"
#include "miravf_commands.h"

namespace {

// Prints the synopsis to stderr and returns 2, which Run passes on as the exit status for any
// unknown command or wrong argument count.
int Usage() {
  std::fputs(
      "usage: miravf list ARCHIVE [--json]\n"
      "       miravf extract ARCHIVE DIR [NAMES...]\n"
      "       miravf pack DIR ARCHIVE [--version 100|101|102]\n"
      "       miravf verify ARCHIVE\n",
      stderr);
  return 2;
}

int Run(const std::vector<std::string>& a) {
  using namespace mira::vf;
  if (a.empty()) return Usage();
  const std::string& cmd = a[0];
  // Each command is matched together with its exact argument count, so for example "list X --xml"
  // falls through to Usage.
  if (cmd == "list" && (a.size() == 2 || (a.size() == 3 && a[2] == "--json"))) {
    PrintList(ListArchive(a[1]), a.size() == 3, std::cout);
    return 0;
  }
  if (cmd == "extract" && a.size() >= 3) {
    ExtractArchive(a[1], a[2], std::vector<std::string>(a.begin() + 3, a.end()));
    return 0;
  }
  if (cmd == "pack" && (a.size() == 3 || (a.size() == 5 && a[3] == "--version"))) {
    // Defaults to version 102; atoi gives 0 for non-numeric text, which PackFolder rejects.
    int version = a.size() == 5 ? std::atoi(a[4].c_str()) : 102;
    PackFolder(a[1], a[2], version);
    return 0;
  }
  if (cmd == "verify" && a.size() == 2) {
    std::vector<std::string> bad = VerifyArchive(a[1]);
    for (const std::string& n : bad) std::printf("checksum mismatch: %s\n", mira::Cp932ToUtf8(n).c_str());
    if (bad.empty()) std::printf("%s: all entries verified\n", a[1].c_str());
    // Exits 1 when any entry failed, after printing each failing name in UTF-8.
    return bad.empty() ? 0 : 1;
  }
  return Usage();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const mira::EMiraError& e) {
    std::fprintf(stderr, "miravf: %s\n", mira::Cp932ToUtf8(e.what()).c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "miravf: %s\n", e.what());
    return 1;
  }
}
