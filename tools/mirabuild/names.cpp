/*
 * Translates between the numbers stored in binary pages and the names the text form uses for
 * component properties, system functions, system values, command types, variable kinds and scopes.
 * Number-to-name lookups index fixed tables after a range check and return nullptr outside it.
 * Name-to-number lookups scan a table with SameText and return the first matching position, or -1.
 * CommandCode creates a command of each type code to read that type's names.
 */
#include "names.h"

#include "common/cp932.h"
#include "script/commands.h"

namespace mira::build {
namespace {

// The position of each entry is the property number stored in pages, so inserting or reordering
// entries renumbers every later property; every entry starts with "PR_", which PropertyNumber
// relies on when it strips three characters.
const char* const kProperties[kPropertyCount] = {
    "PR_NAME", "PR_PARENT", "PR_SOURCE", "PR_LEFT", "PR_TOP", "PR_WIDTH", "PR_HEIGHT", "PR_ZOOMX", "PR_COLOR",
    "PR_BORDERWIDTH", "PR_BORDERCOLOR", "PR_ALPHA", "PR_PRIORITY", "PR_OFFSETX", "PR_OFFSETY", "PR_FONTNAME",
    "PR_FONTHEIGHT", "PR_FONTSTYLE", "PR_LINESPACE", "PR_FONTCOLOR", "PR_FONTLINKCOLOR", "PR_FONTBORDERCOLOR",
    "PR_FONTHOVERCOLOR", "PR_FONTHOVERSTYLE", "PR_HOVERCOLOR", "PR_ANTIALIAS", "PR_DELAY", "PR_PAUSED",
    "PR_VOLUME", "PR_REPEAT", "PR_BALANCE", "PR_ANGLE", "PR_ONPLAYING", "PR_ONNOTIFY", "PR_ONMOUSEMOVE",
    "PR_ONMOUSEOUT", "PR_ONLBTNDOWN", "PR_ONLBTNUP", "PR_ONRBTNDOWN", "PR_ONRBTNUP", "PR_ONWHEELDOWN",
    "PR_ONWHEELUP", "PR_BRIGHTNESS", "PR_ONPLAYEND", "PR_INDEX", "PR_COUNT", "PR_ONLINK", "PR_VISIBLE",
    "PR_COLCOUNT", "PR_ROWCOUNT", "PR_TEXT", "PR_MARGINX", "PR_MARGINY", "PR_HALIGN", "PR_BORDERSOURCETL",
    "PR_BORDERSOURCETC", "PR_BORDERSOURCETR", "PR_BORDERSOURCECL", "PR_BORDERSOURCECC", "PR_BORDERSOURCECR",
    "PR_BORDERSOURCEBL", "PR_BORDERSOURCEBC", "PR_BORDERSOURCEBR", "PR_BORDERHALIGNT", "PR_BORDERHALIGNC",
    "PR_BORDERHALIGNB", "PR_BORDERVALIGNL", "PR_BORDERVALIGNC", "PR_BORDERVALIGNR", "PR_SCROLLSOURCE",
    "PR_CHECKSOURCE", "PR_AUTOSCRAP", "PR_ONSELECT", "PR_RCLICKSCRAP", "PR_ONOPENING", "PR_ONOPENED",
    "PR_ONCLOSING", "PR_ONCLOSED", "PR_CARETX", "PR_CARETY", "PR_IGNOREMOUSE", "PR_TEXTPAUSED", "PR_TEXTDELAY",
    "PR_HOVERSOURCE", "PR_PRESSEDSOURCE", "PR_GROUPINDEX", "PR_ALLOWALLUP", "PR_SELECTED", "PR_CAPTUREMASK",
    "PR_POWER", "PR_ORIGWIDTH", "PR_ORIGHEIGHT", "PR_APPEARX", "PR_APPEARY", "PR_PARTMOTION", "PR_PARAM1",
    "PR_PARAM2", "PR_TOPINDEX", "PR_READONLY", "PR_CURSOR", "PR_POSZOOMED", "PR_ONPLAYSTART", "PR_PARAM3",
    "PR_ONMOUSEIN", "PR_ONMAPIN", "PR_ONMAPOUT", "PR_MAPSOURCE", "PR_AMP", "PR_WAVELEN", "PR_SCROLLX",
    "PR_SCROLLY", "PR_FLIPH", "PR_FLIPV", "PR_ONIDLE", "PR_DISTANCEX", "PR_DISTANCEY", "PR_CLIPLEFT",
    "PR_CLIPTOP", "PR_CLIPWIDTH", "PR_CLIPHEIGHT", "PR_DURATION", "PR_THUMBSOURCE", "PR_BUTTONSOURCE", "PR_MIN",
    "PR_MAX", "PR_VALUE", "PR_ORIENTATION", "PR_SMALLCHANGE", "PR_LARGECHANGE", "PR_MAPTEXT", "PR_GLYPHWIDTH",
    "PR_GLYPHHEIGHT", "PR_ZOOMY", "PR_CLICKEDSOURCE", "PR_ANIPAUSED", "PR_ONHOLD", "PR_ONRELEASE", "PR_REVERSE",
    "PR_PLAYING", "PR_REWINDONLOAD", "PR_COMPOTYPE", "PR_FONTSHADOWCOLOR", "PR_FONTBORDER", "PR_FONTSHADOW",
    "PR_ONKEYDOWN", "PR_ONKEYUP", "PR_ONKEYREPEAT", "PR_HANDLEKEY", "PR_ONFOCUSIN", "PR_ONFOCUSOUT",
    "PR_OVERLAY", "PR_TAG", "PR_CAPTURELINK", "PR_FONTHOVERBORDER", "PR_FONTHOVERBORDERCOLOR",
    "PR_FONTHOVERSHADOW", "PR_FONTHOVERSHADOWCOLOR", "PR_BARSIZE"};

// The position is the system function number, so the order must match the stored numbers exactly.
const char* const kFunctions[kSystemFunctionCount] = {
    "IntToStr", "IntToHex", "GetProp", "SetProp", "GetArraySize", "Length", "JLength", "Copy", "JCopy",
    "Delete", "JDelete", "Insert", "JInsert", "CompareStr", "CompareText", "Pos", "JPos", "Trim", "JTrim",
    "Exists", "Not", "SetArray", "FillMem", "CopyMem", "GetCheck", "SetCheck", "Random", "GetSaveCaption",
    "ArrayToString", "StringToArray", "IndexOfStr", "SortStr", "ListCompo", "ToClientX", "ToClientY",
    "ToScreenX", "ToScreenY", "Int", "Float", "Sin", "Cos", "Tan", "ArcSin", "ArcCos", "ArcTan", "ArcTan2",
    "Hypot", "IndexOfMenu", "Abs", "Fabs", "VarExists", "EncodeDate", "EncodeTime", "DecodeDate", "DecodeTime",
    "GetYear", "GetMonth", "GetDay", "GetHour", "GetMin", "GetSec", "GetWeek", "GetWeekStr", "GetWeekJStr",
    "FixStr", "GetDisplayMode", "AddArray", "InsertArray", "DeleteArray", "InPrimary", "CopyArray",
    "FileExists", "LoadTextFile", "LowerCase", "UpperCase", "ExtractFilePath", "ExtractFileName",
    "ExtractFileExt", "IsPathDelimiter", "AddBackSlash", "ChangeFileExt", "IsDelimiter", "StringOfChar",
    "StringReplace", "AssignTemp", "HanToZen", "ZenToHan",
    // The data tables, 87..124.
    "DBCreateTable", "DBSetActive", "DBAddField", "DBSetRecNo", "DBInsert", "DBDelete", "DBGetInt", "DBSetInt",
    "DBGetFloat", "DBSetFloat", "DBGetBool", "DBSetBool", "DBGetStr", "DBSetStr", "DBRecordCount",
    "DBFindFirst", "DBFindLast", "DBFindNext", "DBFindPrior", "DBLocate", "DBLoadTsvFile", "DBDirectGetInt",
    "DBDirectSetInt", "DBDirectGetFloat", "DBDirectSetFloat", "DBDirectGetBool", "DBDirectSetBool",
    "DBDirectGetStr", "DBDirectSetStr", "DBCopyTable", "DBDeleteTable", "DBInsertTable", "DBCopy",
    "DBClearTable", "DBSort", "DBGetActive", "DBGetRecNo", "DBClearRecord",
    // 125..135
    "SetWallPaper", "Min", "Max", "Fmin", "Fmax", "GetVarType", "GetEnabled", "SetEnabled", "AddDelimiter",
    "ListSaveCaption", "OpenUrl"};

// Only membership is used, through IsSystemValueName; the order carries no meaning here.
const char* const kSystemValues[kSystemValueCount] = {
    "@Result", "@LClick", "@RClick", "@LPush", "@RPush", "@MouseX", "@MouseY", "@TextDelay", "@HistoryCount",
    "@ParamCount", "@ParamStr", "@Sender", "@ScrWidth", "@ScrHeight", "@TickCount", "@PCTickCount",
    "@UpdateCount", "@Year", "@Month", "@Day", "@Week", "@Hour", "@Min", "@Sec", "@Fonts", "@FixedFonts",
    "@FullScr", "@Cursor", "@SelStr", "@SelIndex", "@Pi", "@CGDither", "@1Hour", "@1Min", "@1Sec",
    "@KeyPush", "@KeyClick", "@DisplayModeCount", "@DisplayModeIndex", "@Title", "@SoundON", "@ActiveCompo",
    "@KeyRepeat", "@HistoryMaxCount", "@Temp", "@MidiPort", "@MidiPorts", "@WheelDown", "@WheelUp"};

// Variable kinds are numbered from 1, so kind k is kKinds[k - 1]; scopes are numbered from 0 and
// index kScopes directly.
const char* const kKinds[] = {"int", "real", "bool", "str"};
const char* const kScopes[] = {"global", "auto", "local", "status"};

}  // namespace

const char* PropertyName(int number) {
  // PropertyName(3) gives "PR_LEFT", while -1 and kPropertyCount both give nullptr.
  return number >= 0 && number < kPropertyCount ? kProperties[number] : nullptr;
}

int PropertyNumber(std::string_view name) {
  for (int i = 0; i < kPropertyCount; ++i) {
    std::string_view full = kProperties[i];
    // substr(3) drops the "PR_" prefix, so "left" and "PR_LEFT" both give 3; the first match in
    // table order wins.
    if (SameText(name, full) || SameText(name, full.substr(3))) return i;
  }
  return -1;
}

int NamedConstant(std::string_view name) {
  // Names with the "PR_" prefix accept only the full form, so "LEFT" is not a constant here even
  // though PropertyNumber accepts it; a bare "PR_" has nothing after the prefix and falls through
  // to the motion names, which return -1.
  if (name.size() > 3 && SameText(name.substr(0, 3), "PR_")) {
    for (int i = 0; i < kPropertyCount; ++i)
      if (SameText(name, kProperties[i])) return i;
    return -1;
  }
  // The motion constants take their position as value: "MT_NORMAL" 0, "MT_INC" 1, "MT_DEC" 2.
  const char* const kMotions[] = {"MT_NORMAL", "MT_INC", "MT_DEC"};
  for (int i = 0; i < 3; ++i)
    if (SameText(name, kMotions[i])) return i;
  return -1;
}

const char* SystemFunctionName(int number) {
  return number >= 0 && number < kSystemFunctionCount ? kFunctions[number] : nullptr;
}

// Linear, case-insensitive scan; the result is the table position, which is the stored function
// number.
int SystemFunctionNumber(std::string_view name) {
  for (int i = 0; i < kSystemFunctionCount; ++i)
    if (SameText(name, kFunctions[i])) return i;
  return -1;
}

// The name must include its "@"; "Pi" alone matches nothing.
bool IsSystemValueName(std::string_view name) {
  for (const char* v : kSystemValues)
    if (SameText(name, v)) return true;
  return false;
}

int CommandCode(std::string_view name) {
  for (int code = 0; code < kCommandTypeCount; ++code) {
    // Each try builds a page-less throwaway command only to read its names, so one lookup may
    // create up to kCommandTypeCount objects; both the command name and the class name are
    // accepted.
    auto c = CreateCommand(uint8_t(code), nullptr);
    if (SameText(name, c->CommandName()) || SameText(name, c->ClassName())) return code;
  }
  return -1;
}

// KindWord(1) gives "int", KindWord(4) gives "str", and 0 or 5 gives nullptr.
const char* KindWord(int kind) { return kind >= 1 && kind <= 4 ? kKinds[kind - 1] : nullptr; }
int KindFromWord(std::string_view word) {
  for (int i = 0; i < 4; ++i)
    if (SameText(word, kKinds[i])) return i + 1;
  return -1;
}
// ScopeWord(0) gives "global"; there is no offset, unlike KindWord.
const char* ScopeWord(int scope) { return scope >= 0 && scope <= 3 ? kScopes[scope] : nullptr; }
int ScopeFromWord(std::string_view word) {
  for (int i = 0; i < 4; ++i)
    if (SameText(word, kScopes[i])) return i;
  return -1;
}

}  // namespace mira::build
