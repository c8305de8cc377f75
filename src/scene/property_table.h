// The kind codes of run-time objects, the numbered properties every object answers, and the
// mouse-transparency values of controls. Scripts address objects only through these numbers, so
// they are fixed: a save file or a compiled page may hold any of them.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace mira {

// Kind codes (PR_COMPOTYPE, the byte before each saved object, the argument of CreateByKind).
enum : uint8_t {
  LT_NONE = 0, LT_AUDIO, LT_BOX, LT_BUTTON, LT_CINEMA, LT_EDIT, LT_FIRE, LT_HTTP, LT_IMAGES, LT_LABEL,
  LT_MAP, LT_MEMO, LT_MENU, LT_MES, LT_PARTICLE, LT_TIMER, LT_VIDEO, LT_SOUND, LT_MAPIMG, LT_WAVE,
  LT_TILE, LT_SLIDER, LT_SCROLLBAR, LT_GAUGE, LT_CGLABEL, LT_PREVMENU, LT_PROPMOTION, LT_CABINET
};
constexpr int32_t kKindCount = 28;

// Mouse transparency of a control (PR_IGNOREMOUSE).
enum : uint8_t { IM_NONE = 0, IM_ALL = 1, IM_CLICK = 2, IM_LCLICK = 3, IM_RCLICK = 4 };

enum : int32_t {
  PR_NAME = 0, PR_PARENT, PR_SOURCE, PR_LEFT, PR_TOP, PR_WIDTH, PR_HEIGHT, PR_ZOOMX, PR_COLOR,
  PR_BORDERWIDTH, PR_BORDERCOLOR, PR_ALPHA, PR_PRIORITY, PR_OFFSETX, PR_OFFSETY, PR_FONTNAME,
  PR_FONTHEIGHT, PR_FONTSTYLE, PR_LINESPACE, PR_FONTCOLOR, PR_FONTLINKCOLOR, PR_FONTBORDERCOLOR,
  PR_FONTHOVERCOLOR, PR_FONTHOVERSTYLE, PR_HOVERCOLOR, PR_ANTIALIAS, PR_DELAY, PR_PAUSED, PR_VOLUME,
  PR_REPEAT, PR_BALANCE, PR_ANGLE, PR_ONPLAYING, PR_ONNOTIFY, PR_ONMOUSEMOVE, PR_ONMOUSEOUT,
  PR_ONLBTNDOWN, PR_ONLBTNUP, PR_ONRBTNDOWN, PR_ONRBTNUP, PR_ONWHEELDOWN, PR_ONWHEELUP,
  PR_BRIGHTNESS, PR_ONPLAYEND, PR_INDEX, PR_COUNT, PR_ONLINK, PR_VISIBLE, PR_COLCOUNT, PR_ROWCOUNT,
  PR_TEXT, PR_MARGINX, PR_MARGINY, PR_HALIGN, PR_BORDERSOURCETL, PR_BORDERSOURCETC,
  PR_BORDERSOURCETR, PR_BORDERSOURCECL, PR_BORDERSOURCECC, PR_BORDERSOURCECR, PR_BORDERSOURCEBL,
  PR_BORDERSOURCEBC, PR_BORDERSOURCEBR, PR_BORDERHALIGNT, PR_BORDERHALIGNC, PR_BORDERHALIGNB,
  PR_BORDERVALIGNL, PR_BORDERVALIGNC, PR_BORDERVALIGNR, PR_SCROLLSOURCE, PR_CHECKSOURCE,
  PR_AUTOSCRAP, PR_ONSELECT, PR_RCLICKSCRAP, PR_ONOPENING, PR_ONOPENED, PR_ONCLOSING, PR_ONCLOSED,
  PR_CARETX, PR_CARETY, PR_IGNOREMOUSE, PR_TEXTPAUSED, PR_TEXTDELAY, PR_HOVERSOURCE,
  PR_PRESSEDSOURCE, PR_GROUPINDEX, PR_ALLOWALLUP, PR_SELECTED, PR_CAPTUREMASK, PR_POWER,
  PR_ORIGWIDTH, PR_ORIGHEIGHT, PR_APPEARX, PR_APPEARY, PR_PARTMOTION, PR_PARAM1, PR_PARAM2,
  PR_TOPINDEX, PR_READONLY, PR_CURSOR, PR_POSZOOMED, PR_ONPLAYSTART, PR_PARAM3, PR_ONMOUSEIN,
  PR_ONMAPIN, PR_ONMAPOUT, PR_MAPSOURCE, PR_AMP, PR_WAVELEN, PR_SCROLLX, PR_SCROLLY, PR_FLIPH,
  PR_FLIPV, PR_ONIDLE, PR_DISTANCEX, PR_DISTANCEY, PR_CLIPLEFT, PR_CLIPTOP, PR_CLIPWIDTH,
  PR_CLIPHEIGHT, PR_DURATION, PR_THUMBSOURCE, PR_BUTTONSOURCE, PR_MIN, PR_MAX, PR_VALUE,
  PR_ORIENTATION, PR_SMALLCHANGE, PR_LARGECHANGE, PR_MAPTEXT, PR_GLYPHWIDTH, PR_GLYPHHEIGHT,
  PR_ZOOMY, PR_CLICKEDSOURCE, PR_ANIPAUSED, PR_ONHOLD, PR_ONRELEASE, PR_REVERSE, PR_PLAYING,
  PR_REWINDONLOAD, PR_COMPOTYPE, PR_FONTSHADOWCOLOR, PR_FONTBORDER, PR_FONTSHADOW, PR_ONKEYDOWN,
  PR_ONKEYUP, PR_ONKEYREPEAT, PR_HANDLEKEY, PR_ONFOCUSIN, PR_ONFOCUSOUT, PR_OVERLAY, PR_TAG,
  PR_CAPTURELINK, PR_FONTHOVERBORDER, PR_FONTHOVERBORDERCOLOR, PR_FONTHOVERSHADOW,
  PR_FONTHOVERSHADOWCOLOR, PR_BARSIZE
};
constexpr int32_t kPropCount = 158;
static_assert(PR_BARSIZE == kPropCount - 1);

// Value types of properties; the codes are those of script values, so a property's type is also
// the kind of the variable GetProp fills.
enum class TPropType : uint8_t { Integer = 1, Real = 2, Flag = 3, String = 4 };

struct TPropInfo {
  const char* constant;  // "PR_NAME"
  const char* label;     // Japanese display label (CP932); empty for the two without one
  TPropType type;
  int32_t fallback;      // value where the object's class gives the property no meaning (int/flag)
};

// Entry i describes property i; index must be 0..kPropCount-1. Inline, because the fallbacks of
// the properties a class leaves alone (zoom, flips, scroll) are read whenever a position is
// worked out.
extern const TPropInfo kPropTable[kPropCount];
inline const TPropInfo& PropInfo(int32_t index) { return kPropTable[index]; }

// The order in which a creation command applies its initial properties: name, parent and source
// first, both zooms and PR_POSZOOMED before the size, the size before the position.
const std::array<int32_t, kPropCount>& PropertyApplyOrder();

// The script constant and Japanese label of a kind code, for listings.
const char* KindConstant(int32_t kind);
const char* KindLabel(int32_t kind);

// Event properties: the handler strings whose index is also the event code they post.
bool IsEventProp(int32_t index);

}  // namespace mira
