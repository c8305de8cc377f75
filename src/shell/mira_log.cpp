/*
 * Loads the optional logging library and forwards trace lines to it as UTF-8.
 */
#include "shell/mira_log.h"

#include "common/cp932.h"
#include "platform/host_files.h"

namespace mira {

TMiraLog::~TMiraLog() {
  // MiraLogFinal runs while the library is still loaded, since its code lives there.
  if (final_) final_();
  library_.Close();
}

bool TMiraLog::Load(const std::string& program_folder) {
  // A plain concatenation, so program_folder must end in a separator.
  std::string path = program_folder + kLibraryName;
  std::string why;
  if (!platform::FileExists(path) || !library_.Open(path, why)) return false;
  auto init = reinterpret_cast<TLogInit>(library_.Symbol("MiraLogInit"));
  final_ = reinterpret_cast<TLogFinal>(library_.Symbol("MiraLogFinal"));
  write_ = reinterpret_cast<TLogWrite>(library_.Symbol("MiraLogWrite"));
  if (init) init((program_folder + kLogName).c_str());
  return true;
}

void TMiraLog::Write(const std::string& line) {
  if (write_) write_(Cp932ToUtf8(line).c_str());
}

}  // namespace mira
