// Makes the image components known to the scene by their kind codes, so that creation commands
// and saved scenes can make them.
#pragma once

namespace mira {

// LT_BOX, LT_IMAGES, LT_MAPIMG and LT_TILE. Call once at start-up (and again harmlessly).
void RegisterImageComponents();
// LT_BUTTON, LT_MENU and LT_PREVMENU, the controls the player chooses through.
void RegisterChoiceComponents();

// The value and text controls: LT_SLIDER, LT_SCROLLBAR, LT_GAUGE, LT_LABEL, LT_CGLABEL, LT_EDIT, LT_MEMO.
void RegisterValueControls();

}  // namespace mira
