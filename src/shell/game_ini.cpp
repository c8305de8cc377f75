#include "shell/game_ini.h"

#include <algorithm>

#include "platform/ini_file.h"

namespace mira {

int32_t NormalisedDelayTime(int32_t ms) { return std::min(std::max(ms / 100 * 100, 100), 500); }

void ApplyGameIni(const platform::IniFile& ini, TSoundSettings& settings) {
  settings.direct_sound = ini.ReadBool("Sound", "DirectSound", true);
  settings.delay_time = NormalisedDelayTime(ini.ReadInteger("Sound", "DelayTime", settings.delay_time));
}

std::string InstanceLockName(const std::string& game_folder) {
  // Host paths are UTF-8 here, whose multi-byte characters never contain ASCII bytes: casing
  // ASCII letters and replacing single "\" bytes keeps every other character whole.
  std::string name = game_folder;
  while (name.size() > 1 && (name.back() == '/' || name.back() == '\\')) name.pop_back();
  name += '\\';
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (c == '\\') c = '-';
  }
  return name;
}

}  // namespace mira
