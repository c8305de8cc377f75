/*
 * Forwards the sound switch to the shared media enable setting.
 */
#include "media/sound_switch.h"

#include "media/media_managers.h"

namespace mira {

void SetSoundManagersEnabled(bool on) { SetMediaEnabled(on); }

}  // namespace mira
