#include "components/register.h"

#include "components/box.h"
#include "components/custom_images.h"
#include "components/map_image.h"
#include "components/message_window.h"
#include "components/tile.h"
#include "scene/mira_base_list.h"

namespace mira {

void RegisterImageComponents() {
  TMiraBaseList::RegisterKind(LT_BOX, [](TMiraBaseList& s) -> TMiraObject* { return s.New<TMiraBox>(); });
  TMiraBaseList::RegisterKind(LT_IMAGES, [](TMiraBaseList& s) -> TMiraObject* { return s.New<TMiraImages>(); });
  TMiraBaseList::RegisterKind(LT_MAPIMG, [](TMiraBaseList& s) -> TMiraObject* { return s.New<TMiraMapImage>(); });
  TMiraBaseList::RegisterKind(LT_MES, [](TMiraBaseList& s) -> TMiraObject* { return s.New<TMiraMes>(); });
  TMiraBaseList::RegisterKind(LT_TILE, [](TMiraBaseList& s) -> TMiraObject* { return s.New<TMiraTile>(); });
}

}  // namespace mira
