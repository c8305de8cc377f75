#include "media/sound_switch.h"

#include "media/ogg_manager.h"

namespace mira {

void SetSoundManagersEnabled(bool on) { OggManager().SetEnabled(on); }

}  // namespace mira
