// The sound settings in game.ini beside the program, and the name of the lock that keeps one
// player per game folder.
#pragma once
#include <cstdint>
#include <string>

namespace mira {

namespace platform {
class IniFile;
}

struct TSoundSettings {
  bool direct_sound = true;  // the sound device rather than the wave-out path
  int32_t delay_time = 500;  // ms of the wave-out path: a multiple of 100 in 100..500
};

// Applies the [Sound] section of a loaded game.ini: DirectSound and DelayTime, the delay rounded
// towards zero to a multiple of 100 and held to 100..500.
void ApplyGameIni(const platform::IniFile& ini, TSoundSettings& settings);
int32_t NormalisedDelayTime(int32_t ms);

// The lock name of a game folder (a host path): upper-cased, ending in one "\", and every "\"
// replaced by "-". A trailing "/" counts as a delimiter too, so that "/games/one" and
// "/games/one/" share a lock; "/config" gives "/CONFIG-".
std::string InstanceLockName(const std::string& game_folder);

}  // namespace mira
