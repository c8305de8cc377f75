// Turning a decoded frame into drawing surfaces: its picture into a surface of the surface's own
// bit count, its mask into an 8-bit surface.
#pragma once

namespace mira {

class TCustomDIBX;
struct TRimeFrame;

// Sizes the surface to the frame and copies the picture (24 and 32-bit pictures into a 32-bit
// surface directly, with the fourth byte cleared; others through colour conversion) and the
// frame's rectangle lists.
void AssignToSurface(const TRimeFrame& frame, TCustomDIBX& surface);
// When the frame has a mask: the surface becomes an 8-bit surface holding it. False without one.
bool MaskToSurface(const TRimeFrame& frame, TCustomDIBX& surface);

}  // namespace mira
