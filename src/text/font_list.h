// Font look-up for text and scripts: whether a face is installed, the faces a game may choose
// from, and the system values @Fonts and @FixedFonts.
#pragma once
#include <string>
#include <vector>

namespace mira {

class TParamCollection;

// The installed face that FaceName (CP932, Windows Japanese face names included) opens, in CP932;
// empty when no outline face of that name is installed.
std::string FindFont(const std::string& FaceName);

// Names (CP932) of the installed outline fonts that cover Japanese text; names starting with an
// at sign (vertical faces) only with IncludeVertical. Sorted when Sorted, else in the font
// service's order. The names replace List's contents.
void ListFonts(std::vector<std::string>& List, bool Sorted, bool IncludeVertical);

// The text of @Fonts (every installed font) or @FixedFonts (the fixed-pitch ones): one trimmed
// name a line, CR LF between lines.
std::string FontListText(bool FixedOnly);

// Registers @Fonts and @FixedFonts (read once: fonts do not change during a game).
void RegisterTextSysValues(TParamCollection& Store);

}  // namespace mira
