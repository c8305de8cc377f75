/*
 * Builds each shared pattern surface on its first call and returns that same surface afterwards.
 */
#include "scene/pattern_surfaces.h"

namespace mira {

TDIBX& HighlightPattern() {
  // Function-local static: the lambda runs once and the surface is never deleted, so the reference
  // stays valid until exit.
  static TDIBX* pattern = [] {
    auto* p = new TDIBX;
    p->SetSize(2, 2, 32);
    const uint32_t white = uint32_t(p->ColorToPixel(0xFFFFFF)), black = uint32_t(p->ColorToPixel(0));
    p->SetPixel(0, 0, white);
    p->SetPixel(1, 1, white);
    p->SetPixel(1, 0, black);
    p->SetPixel(0, 1, black);
    return p;
  }();
  return *pattern;
}

TDIBX& TransparencyPattern() {
  static TDIBX* pattern = [] {
    auto* p = new TDIBX;
    p->SetSize(32, 32, 32);
    p->Fill(uint32_t(p->ColorToPixel(0x808080)));
    const uint32_t light = uint32_t(p->ColorToPixel(0xC0C0C0));
    // Two opposite 16x16 quarters over the grey fill give the checkerboard.
    p->FillRect(Rect(0, 0, 16, 16), light);
    p->FillRect(Rect(16, 16, 32, 32), light);
    return p;
  }();
  return *pattern;
}

}  // namespace mira
