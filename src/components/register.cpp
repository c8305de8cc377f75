/*
 * Registers with TMiraBaseList one factory per component kind code, in three groups: image
 * components, value controls and choice components. Each factory builds its object through the
 * given scene's New and returns it as a TMiraObject*, so a kind code can be turned into an object
 * of its class. A kind can be created this way only after the group function that registers it has
 * run.
 */
#include "components/register.h"

#include "components/box.h"
#include "components/button.h"
#include "components/cg_label.h"
#include "components/custom_images.h"
#include "components/edit.h"
#include "components/gauge.h"
#include "components/label.h"
#include "components/map_image.h"
#include "components/menu.h"
#include "components/message_window.h"
#include "components/prev_menu.h"
#include "components/slider.h"
#include "components/tile.h"
#include "scene/mira_base_list.h"

namespace mira {

void RegisterImageComponents() {
  // The explicit return type converts each New result to the TMiraObject* the factory has to
  // return.
  TMiraBaseList::RegisterKind(LT_BOX, [](TMiraBaseList& s) -> TMiraObject* { return s.New<TMiraBox>(); });
  TMiraBaseList::RegisterKind(LT_IMAGES, [](TMiraBaseList& s) -> TMiraObject* { return s.New<TMiraImages>(); });
  TMiraBaseList::RegisterKind(LT_MAPIMG, [](TMiraBaseList& s) -> TMiraObject* { return s.New<TMiraMapImage>(); });
  TMiraBaseList::RegisterKind(LT_MES, [](TMiraBaseList& s) -> TMiraObject* { return s.New<TMiraMes>(); });
  TMiraBaseList::RegisterKind(LT_TILE, [](TMiraBaseList& s) -> TMiraObject* { return s.New<TMiraTile>(); });
}

void RegisterValueControls() {
  TMiraBaseList::RegisterKind(LT_SLIDER, [](TMiraBaseList& s) -> TMiraObject* { return s.New<TMiraSlider>(); });
  TMiraBaseList::RegisterKind(LT_SCROLLBAR, [](TMiraBaseList& s) -> TMiraObject* { return s.New<TMiraScrollbar>(); });
  TMiraBaseList::RegisterKind(LT_GAUGE, [](TMiraBaseList& s) -> TMiraObject* { return s.New<TMiraGauge>(); });
  TMiraBaseList::RegisterKind(LT_LABEL, [](TMiraBaseList& s) -> TMiraObject* { return s.New<TMiraLabel>(); });
  TMiraBaseList::RegisterKind(LT_CGLABEL, [](TMiraBaseList& s) -> TMiraObject* { return s.New<TMiraCGLabel>(); });
  TMiraBaseList::RegisterKind(LT_EDIT, [](TMiraBaseList& s) -> TMiraObject* { return s.New<TMiraEdit>(); });
  TMiraBaseList::RegisterKind(LT_MEMO, [](TMiraBaseList& s) -> TMiraObject* { return s.New<TMiraMemo>(); });
}

void RegisterChoiceComponents() {
  TMiraBaseList::RegisterKind(LT_BUTTON, [](TMiraBaseList& s) -> TMiraObject* { return s.New<TMiraButton>(); });
  TMiraBaseList::RegisterKind(LT_MENU, [](TMiraBaseList& s) -> TMiraObject* { return s.New<TMiraMenu>(); });
  // This is the code that TMiraPrevMenu::GetCompoType returns, so a preview menu is made again
  // from its own kind.
  TMiraBaseList::RegisterKind(LT_PREVMENU, [](TMiraBaseList& s) -> TMiraObject* { return s.New<TMiraPrevMenu>(); });
}

}  // namespace mira
