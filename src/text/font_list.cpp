/*
 * Converts between the CP932 face names that scripts use and the UTF-8 names of the platform font
 * service, in both directions. It also supplies the two font-list system values, which build their
 * text on the first read and return the stored value afterwards.
 */
#include "text/font_list.h"

#include <algorithm>

#include "common/cp932.h"
#include "expr/param.h"
#include "expr/param_collection.h"
#include "expr/param_system.h"
#include "expr/text_funcs.h"
#include "platform/font_face.h"
#include "platform/font_list.h"

namespace mira {
namespace {

// @Fonts / @FixedFonts: read once, since the installed fonts do not change during a game.
class TFontListValue : public TSysValue {
 public:
  explicit TFontListValue(bool fixed_only) : fixed_only_(fixed_only) {}
  uint8_t Kind() override { return PT_STR; }
  const TCustomParam& Read() override {
    if (!loaded_) {
      value_.SetString(FontListText(fixed_only_));
      loaded_ = true;
    }
    return value_;
  }

 private:
  bool fixed_only_;
  bool loaded_ = false;
  TParamStr value_;
};

}  // namespace

std::string FindFont(const std::string& FaceName) {
  const std::string utf8 = Cp932ToUtf8(FaceName);
  if (!platform::FontInstalled(utf8)) return {};
  std::string why;
  std::unique_ptr<platform::FontFace> face = platform::FontFace::Open(utf8, 16, 0, why);
  // Opening the face yields the family name that the platform resolves, converted back to CP932; a
  // face that fails to open gives an empty result, like an uninstalled one.
  return face ? Utf8ToCp932(face->Family()) : std::string();
}

void ListFonts(std::vector<std::string>& List, bool Sorted, bool IncludeVertical) {
  List.clear();
  for (const std::string& name : platform::InstalledFontFamilies(false, true, "ja")) {
    std::string cp932 = Utf8ToCp932(name);
    // Names that convert to no CP932 text are left out.
    if (cp932.empty() || (cp932[0] == '@' && !IncludeVertical)) continue;
    List.push_back(std::move(cp932));
  }
  // The platform lists by UTF-8 bytes; sorted here means in the order of the CP932 names.
  if (Sorted) std::sort(List.begin(), List.end(), [](const std::string& a, const std::string& b) {
      return CompareText(a, b) < 0;
    });
}

std::string FontListText(bool FixedOnly) {
  std::string text;
  for (const std::string& name : platform::InstalledFontFamilies(FixedOnly)) {
    const std::string line = TrimControls(Utf8ToCp932(name));
    if (line.empty()) continue;
    // The separator goes only between names, so there is no trailing CR LF, and the text is empty
    // when no name survives trimming.
    if (!text.empty()) text += "\r\n";
    text += line;
  }
  return text;
}

void RegisterTextSysValues(TParamCollection& Store) {
  Store.SetSysValue(24, std::make_unique<TFontListValue>(false));
  Store.SetSysValue(25, std::make_unique<TFontListValue>(true));
}

}  // namespace mira
