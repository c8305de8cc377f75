/*
 * Adds a factory for each of the particle, fire and wave kind codes to TMiraBaseList; each factory
 * makes its component through the New of the scene passed in.
 */
#include "components/effects_register.h"

#include "components/fire.h"
#include "components/particle.h"
#include "components/wave.h"
#include "scene/mira_base_list.h"

namespace mira {

void RegisterEffectComponents() {
  TMiraBaseList::RegisterKind(LT_PARTICLE, [](TMiraBaseList& s) -> TMiraObject* { return s.New<TMiraParticle>(); });
  TMiraBaseList::RegisterKind(LT_FIRE, [](TMiraBaseList& s) -> TMiraObject* { return s.New<TMiraFire>(); });
  TMiraBaseList::RegisterKind(LT_WAVE, [](TMiraBaseList& s) -> TMiraObject* { return s.New<TMiraWave>(); });
}

}  // namespace mira
