#include "platform/font_names.h"

#include <string_view>

namespace mira::platform {
namespace {

// Games spell these both in their Japanese form, where "ＭＳ" is written with fullwidth letters,
// and in their English form. The proportional and UI faces share the proportional stand-in.
// The names are UTF-8 whatever the compiler makes of plain literals, hence u8.
struct StandIn {
  std::u8string_view windows;
  std::string_view installed;
};
constexpr StandIn kStandIns[] = {
    {u8"ＭＳ ゴシック", "IPAGothic"},
    {u8"MS Gothic", "IPAGothic"},
    {u8"ＭＳ Ｐゴシック", "IPAPGothic"},
    {u8"MS PGothic", "IPAPGothic"},
    {u8"ＭＳ ＵＩ Gothic", "IPAPGothic"},
    {u8"MS UI Gothic", "IPAPGothic"},
    {u8"ＭＳ 明朝", "IPAMincho"},
    {u8"MS Mincho", "IPAMincho"},
    {u8"ＭＳ Ｐ明朝", "IPAPMincho"},
    {u8"MS PMincho", "IPAPMincho"},
    {u8"メイリオ", "IPAPGothic"},
    {u8"Meiryo", "IPAPGothic"},
};

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Only ASCII letters are folded: the bytes of a multi-byte character are all >= 0x80 and so
// never mistaken for one.
bool SameIgnoringAsciiCase(std::string_view a, std::u8string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(char(b[i]))) return false;
  return true;
}

}  // namespace

std::string StandInFaceName(const std::string& face) {
  for (const StandIn& s : kStandIns)
    if (SameIgnoringAsciiCase(face, s.windows)) return std::string(s.installed);
  return face;
}

}  // namespace mira::platform
