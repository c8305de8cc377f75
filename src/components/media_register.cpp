/*
 * Registers five media component kinds with TMiraBaseList: timer, sound, video, property motion
 * and HTTP. Each entry maps an LT_ code to a factory that builds that object through the scene's
 * New, so a scene can create these components from their kind code.
 */
#include "components/media_register.h"

#include "components/http.h"
#include "components/prop_motion.h"
#include "components/sound.h"
#include "components/timer.h"
#include "components/video.h"
#include "scene/mira_base_list.h"

namespace mira {

void RegisterMediaComponents() {
  TMiraBaseList::RegisterKind(LT_TIMER, [](TMiraBaseList& s) -> TMiraObject* { return s.New<TMiraTimer>(); });
  TMiraBaseList::RegisterKind(LT_SOUND, [](TMiraBaseList& s) -> TMiraObject* { return s.New<TMiraSound>(); });
  TMiraBaseList::RegisterKind(LT_VIDEO, [](TMiraBaseList& s) -> TMiraObject* { return s.New<TMiraVideo>(); });
  TMiraBaseList::RegisterKind(LT_PROPMOTION,
                              [](TMiraBaseList& s) -> TMiraObject* { return s.New<TMiraPropMotion>(); });
  TMiraBaseList::RegisterKind(LT_HTTP, [](TMiraBaseList& s) -> TMiraObject* { return s.New<TMiraHttp>(); });
}

}  // namespace mira
