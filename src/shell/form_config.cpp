#include "shell/form_config.h"

#include <algorithm>

#include "platform/ini_file.h"

namespace mira {

TFormConfig::TFormConfig(const platform::IniFile& ini) {
  check_sound_ = ini.ReadBool("Sound", "DirectSound", true);
  // The stored delay as it stands, not rounded as the player applies it: 250 shows as 2.
  SetPosition(ini.ReadInteger("Sound", "DelayTime", 500) / 100);
}

void TFormConfig::SetPosition(int32_t position) { position_ = std::clamp(position, kMinPosition, kMaxPosition); }

std::string TFormConfig::DelayLabel() const { return std::to_string(position_ * 100) + "ms"; }

void TFormConfig::WriteTo(platform::IniFile& ini) const {
  ini.WriteBool("Sound", "DirectSound", check_sound_);
  ini.WriteInteger("Sound", "DelayTime", position_ * 100);
}

}  // namespace mira
