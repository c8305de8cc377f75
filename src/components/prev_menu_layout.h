// The layout file of a preview menu: its size and, per button, where it stands, its pictures and
// overlays, its name and cursor.
//
//   "MiraPrevMenu" (12 bytes), version (3 ASCII digits; below 100 the file ends there),
//   int32 Width, Height, Count, then per button: int32 X, Y; string Image; byte CaptureMask;
//   string Name; strings Hover, Leave, Click; string Disabled (version above 100 only); strings
//   HoverOverlay, LeaveOverlay, ClickOverlay; int32 OverlayX, OverlayY; string Cursor.
//   Integers are little-endian, strings an int32 length and the bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mira {

class TStream;

struct TPrevMenuButton {
  int32_t X = 0, Y = 0;
  std::string Image;
  bool CaptureMask = false;
  std::string Name;
  std::string HoverImage, LeaveImage, ClickImage, DisabledImage;
  std::string HoverOverlay, LeaveOverlay, ClickOverlay;
  int32_t OverlayX = 0, OverlayY = 0;
  std::string Cursor;
  bool operator==(const TPrevMenuButton&) const = default;
};

struct TPrevMenuLayout {
  int32_t Version = 101;
  int32_t Width = 0, Height = 0;
  std::vector<TPrevMenuButton> Buttons;
  bool operator==(const TPrevMenuLayout&) const = default;
};

// False when the file is no layout this player reads (another signature, a version below 100 or
// one that is no number): the menu is then empty. A layout that ends early or counts more
// buttons than its bytes can hold raises EDataError before anything is allocated for them.
bool ReadPrevMenuLayout(TStream& s, TPrevMenuLayout& out);
// Writes the layout in its Version's form (the disabled picture only above 100).
void WritePrevMenuLayout(TStream& s, const TPrevMenuLayout& layout);

// A picture name of a layout file as a game file name: relative names count from the layout
// file's folder, absolute ones ("\..." from the game's root, "X:...") stand as they are; "." and
// ".." steps are worked out and never lead above the game's root. Empty stays empty.
std::string ResolvePrevMenuName(const std::string& layout_file, const std::string& name);

}  // namespace mira
