/*
 * Checks a game without running it: the path is made absolute, its data sources are added as for a
 * run, LintGame reports findings with font faces looked up on the host, and the report is printed
 * in UTF-8 with a closing summary.
 */
#include "shell/lint_run.h"

#include <vector>

#include "common/cp932.h"
#include "data/file_manager.h"
#include "platform/console.h"
#include "platform/font_face.h"
#include "platform/host_files.h"
#include "platform/host_paths.h"
#include "script/game_lint.h"
#include "shell/form_view.h"

namespace mira {

int RunLint(const std::string& game) {
  const std::string path = platform::AbsoluteHostPath(game);
  if (!platform::FileExists(path) && !platform::IsHostDirectory(path)) {
    platform::WriteStderr("miraplayer: no game folder or program file " + game + "\n");
    return 2;
  }
  TVrFileManager files;
  AddGameDataSources(files, {path});
  // Face names arrive in CP932 and are converted for the host font lookup.
  const TLintReport report = LintGame(files, [](const std::string& face) {
    return platform::FontInstalled(Cp932ToUtf8(face));
  });
  std::string out;
  for (const TLintFinding& f : report.problems) out += Cp932ToUtf8(LintLine(f)) + "\n";
  if (!report.not_checked.empty()) {
    out += "not checked: " + std::to_string(report.not_checked.size()) + " names built at run time\n";
    for (const TLintFinding& f : report.not_checked) out += "  " + Cp932ToUtf8(LintLine(f)) + "\n";
  }
  out += std::to_string(report.pages) + " pages, " + std::to_string(report.commands) + " commands: " +
         (report.problems.empty() ? std::string("no problems") : std::to_string(report.problems.size()) + " problems") +
         "\n";
  platform::WriteStdout(out);
  // Names built at run time are listed but never make the status 1.
  return report.problems.empty() ? 0 : 1;
}

}  // namespace mira
