// The two small pattern surfaces the scene shares: the 2x2 black/white checker of highlight frames
// and the 32x32 grey checkerboard that shows transparency behind image previews.
#pragma once
#include "graphics/dibx.h"

namespace mira {

TDIBX& HighlightPattern();
TDIBX& TransparencyPattern();

}  // namespace mira
