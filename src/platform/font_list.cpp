/*
 * Lists installed font families by building a fontconfig pattern from the three filters, asking
 * fontconfig for the family field of each matching font, and returning those primary names sorted
 * with duplicates removed.
 */
#include "platform/font_list.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

namespace mira::platform {

std::vector<std::string> InstalledFontFamilies(bool fixed_only, bool outline_only, const char* lang) {
  std::vector<std::string> out;
  // Without an initialised fontconfig there is nothing to query, so the list comes back empty.
  if (!FcInit()) return out;
  FcPattern* pattern = FcPatternCreate();
  if (fixed_only) FcPatternAddInteger(pattern, FC_SPACING, FC_MONO);
  if (outline_only) FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  if (lang) {
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>(lang));
    FcPatternAddLangSet(pattern, FC_LANG, langs);
    FcLangSetDestroy(langs);
  }
  FcObjectSet* fields = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, fields);
  if (fonts) {
    for (int i = 0; i < fonts->nfont; ++i) {
      FcChar8* family = nullptr;
      // A font may carry its family in several languages; the first is its primary name.
      if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family)
        out.emplace_back(reinterpret_cast<const char*>(family));
    }
    FcFontSetDestroy(fonts);
  }
  FcObjectSetDestroy(fields);
  FcPatternDestroy(pattern);
  // The styles of one family are separate fonts that share a family name, so sorting and then
  // unique leaves each name once.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace mira::platform
