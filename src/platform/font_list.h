// The installed font families, for scripts that let the player pick a face.
#pragma once
#include <string>
#include <vector>

namespace mira::platform {

// Family names of the installed fonts in UTF-8, sorted and without duplicates; with fixed_only,
// only the fixed-pitch (monospace) ones; with outline_only, only those of outline fonts; with a
// language (an RFC 3066 tag such as "ja"), only fonts that cover it. Empty when the font service is
// unavailable.
std::vector<std::string> InstalledFontFamilies(bool fixed_only, bool outline_only = false, const char* lang = nullptr);

}  // namespace mira::platform
