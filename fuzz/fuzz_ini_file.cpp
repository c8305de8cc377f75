// Parses settings files (game.ini) from arbitrary bytes, reads and writes values, and checks that
// writing the file out and reading it again gives the same values.
#include <string>
#include <string_view>

#include "platform/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  mira::platform::IniFile ini;
  ini.Parse(text);
  const bool sound = ini.ReadBool("Sound", "DirectSound", true);
  const int32_t delay = ini.ReadInteger("Sound", "DelayTime", 500);
  ini.WriteBool("Sound", "DirectSound", !sound);
  ini.WriteInteger("Sound", "DelayTime", delay / 100 * 100);
  mira::platform::IniFile again;
  again.Parse(ini.Text());
  if (again.ReadBool("Sound", "DirectSound", sound) != !sound ||
      again.ReadInteger("Sound", "DelayTime", 0) != delay / 100 * 100)
    __builtin_trap();  // what was written must read back
  return 0;
}
