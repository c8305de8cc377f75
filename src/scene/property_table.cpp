/*
 * Holds the fixed descriptions that the property system reads: one row per numbered property with
 * its constant name, label, value type and fallback, and one row per component kind with its
 * constant name and label. It also holds a sequence that lists every property index once, which is
 * built on first request and shared after that, and the test that tells event properties from the
 * rest. The kind lookups are plain array reads behind a range check, and all the tables are const,
 * so nothing here changes once it is built.
 */
#include "scene/property_table.h"

namespace mira {

namespace {

using T = TPropType;

}  // namespace

const TPropInfo kPropTable[kPropCount] = {
    {"PR_NAME", "名前", T::String, 0},
    {"PR_PARENT", "親", T::String, 0},
    {"PR_SOURCE", "ソース", T::String, 0},
    {"PR_LEFT", "X座標", T::Integer, 0},
    {"PR_TOP", "Y座標", T::Integer, 0},
    {"PR_WIDTH", "幅", T::Integer, 0},
    {"PR_HEIGHT", "高さ", T::Integer, 0},
    {"PR_ZOOMX", "ズームX", T::Integer, 256},
    {"PR_COLOR", "色", T::Integer, 16777215},
    {"PR_BORDERWIDTH", "枠幅", T::Integer, 0},
    {"PR_BORDERCOLOR", "枠色", T::Integer, -1},
    {"PR_ALPHA", "アルファ", T::Integer, 255},
    {"PR_PRIORITY", "プライオリティ", T::Integer, 0},
    {"PR_OFFSETX", "X中心座標", T::Integer, 0},
    {"PR_OFFSETY", "Y中心座標", T::Integer, 0},
    {"PR_FONTNAME", "フォント名", T::String, 0},
    {"PR_FONTHEIGHT", "フォントサイズ", T::Integer, 0},
    {"PR_FONTSTYLE", "フォントスタイル", T::Integer, 0},
    {"PR_LINESPACE", "行間", T::Integer, 0},
    {"PR_FONTCOLOR", "フォント色", T::Integer, 0},
    {"PR_FONTLINKCOLOR", "リンクの色", T::Integer, 0},
    {"PR_FONTBORDERCOLOR", "フォントの縁の色", T::Integer, 0},
    {"PR_FONTHOVERCOLOR", "マウスオーバー時のフォント色", T::Integer, 0},
    {"PR_FONTHOVERSTYLE", "マウスオーバー時のフォントスタイル", T::Integer, 0},
    {"PR_HOVERCOLOR", "マウスオーバー時の色", T::Integer, -1},
    {"PR_ANTIALIAS", "アンチエイリアス", T::Flag, 0},
    {"PR_DELAY", "ウエイト", T::Integer, 0},
    {"PR_PAUSED", "停止", T::Flag, 0},
    {"PR_VOLUME", "音量", T::Integer, 0},
    {"PR_REPEAT", "リピート", T::Flag, 0},
    {"PR_BALANCE", "バランス", T::Integer, 0},
    {"PR_ANGLE", "角度", T::Integer, 0},
    {"PR_ONPLAYING", "再生中", T::String, 0},
    {"PR_ONNOTIFY", "汎用イベント", T::String, 0},
    {"PR_ONMOUSEMOVE", "マウス移動", T::String, 0},
    {"PR_ONMOUSEOUT", "マウスアウト", T::String, 0},
    {"PR_ONLBTNDOWN", "左ボタンダウン", T::String, 0},
    {"PR_ONLBTNUP", "左ボタンアップ", T::String, 0},
    {"PR_ONRBTNDOWN", "右ボタンダウン", T::String, 0},
    {"PR_ONRBTNUP", "右ボタンアップ", T::String, 0},
    {"PR_ONWHEELDOWN", "ホイールダウン", T::String, 0},
    {"PR_ONWHEELUP", "ホイールアップ", T::String, 0},
    {"PR_BRIGHTNESS", "明るさ", T::Integer, 255},
    {"PR_ONPLAYEND", "再生終了", T::String, 0},
    {"PR_INDEX", "インデックス", T::Integer, -1},
    {"PR_COUNT", "カウント", T::Integer, 0},
    {"PR_ONLINK", "リンク", T::String, 0},
    {"PR_VISIBLE", "可視", T::Flag, 0},
    {"PR_COLCOUNT", "列数", T::Integer, 0},
    {"PR_ROWCOUNT", "行数", T::Integer, 0},
    {"PR_TEXT", "テキスト", T::String, 0},
    {"PR_MARGINX", "左右の余白", T::Integer, 0},
    {"PR_MARGINY", "上下の余白", T::Integer, 0},
    {"PR_HALIGN", "横の揃え", T::Integer, 0},
    {"PR_BORDERSOURCETL", "枠画像(左上)", T::String, 0},
    {"PR_BORDERSOURCETC", "枠画像(上)", T::String, 0},
    {"PR_BORDERSOURCETR", "枠画像(右上)", T::String, 0},
    {"PR_BORDERSOURCECL", "枠画像(左)", T::String, 0},
    {"PR_BORDERSOURCECC", "枠画像(背景)", T::String, 0},
    {"PR_BORDERSOURCECR", "枠画像(右)", T::String, 0},
    {"PR_BORDERSOURCEBL", "枠画像(左下)", T::String, 0},
    {"PR_BORDERSOURCEBC", "枠画像(下)", T::String, 0},
    {"PR_BORDERSOURCEBR", "枠画像(右下)", T::String, 0},
    {"PR_BORDERHALIGNT", "枠横揃え(上)", T::Integer, 0},
    {"PR_BORDERHALIGNC", "枠横揃え(背景)", T::Integer, 0},
    {"PR_BORDERHALIGNB", "枠横揃え(下)", T::Integer, 0},
    {"PR_BORDERVALIGNL", "枠縦揃え(左)", T::Integer, 0},
    {"PR_BORDERVALIGNC", "枠縦揃え(背景)", T::Integer, 0},
    {"PR_BORDERVALIGNR", "枠縦揃え(右)", T::Integer, 0},
    {"PR_SCROLLSOURCE", "スクロールバー画像", T::String, 0},
    {"PR_CHECKSOURCE", "チェック画像", T::String, 0},
    {"PR_AUTOSCRAP", "自動破棄", T::Flag, 0},
    {"PR_ONSELECT", "選択", T::String, 0},
    {"PR_RCLICKSCRAP", "右クリックで破棄", T::Flag, 0},
    {"PR_ONOPENING", "オープン前", T::String, 0},
    {"PR_ONOPENED", "オープン後", T::String, 0},
    {"PR_ONCLOSING", "クローズ前", T::String, 0},
    {"PR_ONCLOSED", "クローズ後", T::String, 0},
    {"PR_CARETX", "キャレットX", T::Integer, 0},
    {"PR_CARETY", "キャレットY", T::Integer, 0},
    {"PR_IGNOREMOUSE", "マウス透過", T::Integer, 0},
    {"PR_TEXTPAUSED", "テキスト一時停止", T::Flag, 0},
    {"PR_TEXTDELAY", "テキストウエイト率", T::Integer, 256},
    {"PR_HOVERSOURCE", "マウスオーバー時の画像", T::String, 0},
    {"PR_PRESSEDSOURCE", "押された時の画像", T::String, 0},
    {"PR_GROUPINDEX", "グループ番号", T::Integer, 0},
    {"PR_ALLOWALLUP", "全解除許可", T::Flag, 0},
    {"PR_SELECTED", "", T::Flag, 0},
    {"PR_CAPTUREMASK", "マウス位置をマスクで判断", T::Flag, 0},
    {"PR_POWER", "強さ", T::Integer, 0},
    {"PR_ORIGWIDTH", "元の幅", T::Integer, 0},
    {"PR_ORIGHEIGHT", "元の高さ", T::Integer, 0},
    {"PR_APPEARX", "X発生座標", T::Integer, 0},
    {"PR_APPEARY", "Y発生座標", T::Integer, 0},
    {"PR_PARTMOTION", "動作タイプ", T::Integer, 1},
    {"PR_PARAM1", "パラメータ1", T::Real, 0},
    {"PR_PARAM2", "パラメータ2", T::Real, 0},
    {"PR_TOPINDEX", "最上部インデックス", T::Integer, 0},
    {"PR_READONLY", "編集禁止", T::Flag, 0},
    {"PR_CURSOR", "カーソル", T::String, 0},
    {"PR_POSZOOMED", "ズーム座標", T::Flag, 0},
    {"PR_ONPLAYSTART", "再生開始", T::String, 0},
    {"PR_PARAM3", "パラメータ3", T::Real, 0},
    {"PR_ONMOUSEIN", "マウスイン", T::String, 0},
    {"PR_ONMAPIN", "マップイン", T::String, 0},
    {"PR_ONMAPOUT", "マップアウト", T::String, 0},
    {"PR_MAPSOURCE", "マップ", T::String, 0},
    {"PR_AMP", "振幅", T::Integer, 0},
    {"PR_WAVELEN", "波長", T::Integer, 0},
    {"PR_SCROLLX", "スクロールX", T::Integer, 0},
    {"PR_SCROLLY", "スクロールY", T::Integer, 0},
    {"PR_FLIPH", "横反転", T::Flag, 0},
    {"PR_FLIPV", "縦反転", T::Flag, 0},
    {"PR_ONIDLE", "アイドル", T::String, 0},
    {"PR_DISTANCEX", "横の間隔", T::Integer, 0},
    {"PR_DISTANCEY", "縦の間隔", T::Integer, 0},
    {"PR_CLIPLEFT", "クリップX", T::Integer, 0},
    {"PR_CLIPTOP", "クリップY", T::Integer, 0},
    {"PR_CLIPWIDTH", "クリップ幅", T::Integer, 0},
    {"PR_CLIPHEIGHT", "クリップ高さ", T::Integer, 0},
    {"PR_DURATION", "持続時間", T::Integer, 0},
    {"PR_THUMBSOURCE", "つまみ画像", T::String, 0},
    {"PR_BUTTONSOURCE", "ボタン画像", T::String, 0},
    {"PR_MIN", "最小値", T::Integer, 0},
    {"PR_MAX", "最大値", T::Integer, 0},
    {"PR_VALUE", "値", T::Integer, 0},
    {"PR_ORIENTATION", "方向", T::Integer, 0},
    {"PR_SMALLCHANGE", "変化量", T::Integer, 1},
    {"PR_LARGECHANGE", "大きい変化量", T::Integer, 1},
    {"PR_MAPTEXT", "マップテキスト", T::String, 0},
    {"PR_GLYPHWIDTH", "１個の幅", T::Integer, 0},
    {"PR_GLYPHHEIGHT", "１個の高さ", T::Integer, 0},
    {"PR_ZOOMY", "ズームY", T::Integer, 256},
    {"PR_CLICKEDSOURCE", "クリック後の画像", T::String, 0},
    {"PR_ANIPAUSED", "動画停止", T::Flag, 0},
    {"PR_ONHOLD", "ホールド", T::String, 0},
    {"PR_ONRELEASE", "リリース", T::String, 0},
    {"PR_REVERSE", "逆方向", T::Flag, 0},
    {"PR_PLAYING", "", T::Flag, 0},
    {"PR_REWINDONLOAD", "ロード時巻き戻し", T::Flag, 1},
    {"PR_COMPOTYPE", "コンポーネントの種類", T::Integer, 0},
    {"PR_FONTSHADOWCOLOR", "フォントの影の色", T::Integer, 0},
    {"PR_FONTBORDER", "フォントの縁の幅", T::Integer, 0},
    {"PR_FONTSHADOW", "フォントの影の位置", T::Integer, 0},
    {"PR_ONKEYDOWN", "キーダウン", T::String, 0},
    {"PR_ONKEYUP", "キーアップ", T::String, 0},
    {"PR_ONKEYREPEAT", "キーリピート", T::String, 0},
    {"PR_HANDLEKEY", "キー処理", T::Flag, 0},
    {"PR_ONFOCUSIN", "フォーカスイン", T::String, 0},
    {"PR_ONFOCUSOUT", "フォーカスアウト", T::String, 0},
    {"PR_OVERLAY", "オーバーレイ", T::Flag, 1},
    {"PR_TAG", "タグ", T::String, 0},
    {"PR_CAPTURELINK", "マウス判定をリンク文字のみ", T::Flag, 0},
    {"PR_FONTHOVERBORDER", "マウスオーバー時のフォントの縁の幅", T::Integer, 0},
    {"PR_FONTHOVERBORDERCOLOR", "マウスオーバー時のフォントの縁の色", T::Integer, 0},
    {"PR_FONTHOVERSHADOW", "マウスオーバー時のフォントの影の位置", T::Integer, 0},
    {"PR_FONTHOVERSHADOWCOLOR", "マウスオーバー時のフォントの影の色", T::Integer, 0},
    {"PR_BARSIZE", "バーの長さ", T::Integer, 0},
};

namespace {

// The two texts of a kind: how its LT_ constant is spelled and its display label.
struct TKindInfo {
  const char* constant;
  const char* label;
};

// KindConstant and KindLabel return row k for kind k, so these 28 rows must follow the numeric
// order of the LT_ values, from LT_NONE first to LT_CABINET last.
const TKindInfo kKinds[kKindCount] = {
    {"LT_NONE", "なし"},           {"LT_AUDIO", "オーディオ"},       {"LT_BOX", "矩形サーフェス"},
    {"LT_BUTTON", "ボタン"},       {"LT_CINEMA", "シネマサーフェス"}, {"LT_EDIT", "エディット"},
    {"LT_FIRE", "炎サーフェス"},   {"LT_HTTP", "HTTP"},              {"LT_IMAGES", "画像サーフェス"},
    {"LT_LABEL", "キャプション"},  {"LT_MAP", "マップ"},              {"LT_MEMO", "メモ"},
    {"LT_MENU", "メニュー"},       {"LT_MES", "メッセージボックス"},  {"LT_PARTICLE", "パーティクルサーフェス"},
    {"LT_TIMER", "タイマー"},      {"LT_VIDEO", "ムービー"},          {"LT_SOUND", "サウンド"},
    {"LT_MAPIMG", "選択画像"},     {"LT_WAVE", "ウェーブサーフェス"}, {"LT_TILE", "タイルサーフェス"},
    {"LT_SLIDER", "スライダー"},   {"LT_SCROLLBAR", "スクロールバー"}, {"LT_GAUGE", "ゲージ"},
    {"LT_CGLABEL", "画像キャプション"}, {"LT_PREVMENU", "プレビューメニュー"},
    {"LT_PROPMOTION", "プロパティモーション"}, {"LT_CABINET", "キャビネット"},
};

// Lists name, parent and source first, then PR_ZOOMX, PR_ZOOMY and PR_POSZOOMED, then width and
// height, then left and top, then color and PR_BARSIZE. Next come PR_BORDERWIDTH through
// PR_HOVERCOLOR, then the four hover border and shadow values 153..156, then every other index in
// order, skipping 100, 132 and 153..157 because they are already placed. So zoom, position zoom
// and size are set before left and top come. Count: 12 + 16 + 4 + 75 + 31 + 20 = 158. A new index
// must go into one of these groups so that n ends exactly at kPropCount; unfilled slots stay 0.
std::array<int32_t, kPropCount> MakeApplyOrder() {
  std::array<int32_t, kPropCount> order{};
  size_t n = 0;
  auto add = [&](int32_t i) { order[n++] = i; };
  auto range = [&](int32_t from, int32_t to) {
    for (int32_t i = from; i <= to; ++i) add(i);
  };
  for (int32_t i : {0, 1, 2, 7, 132, 100, 5, 6, 3, 4, 8, 157}) add(i);
  range(9, 24);
  range(153, 156);
  range(25, 99);
  range(101, 131);
  range(133, 152);
  return order;
}

}  // namespace

// Built on the first call; every later call returns the same array.
const std::array<int32_t, kPropCount>& PropertyApplyOrder() {
  static const std::array<int32_t, kPropCount> order = MakeApplyOrder();
  return order;
}

// A kind outside 0..kKindCount-1, such as -1, gives an empty string and never indexes the table.
const char* KindConstant(int32_t kind) { return kind >= 0 && kind < kKindCount ? kKinds[kind].constant : ""; }
const char* KindLabel(int32_t kind) { return kind >= 0 && kind < kKindCount ? kKinds[kind].label : ""; }

// True for exactly the 29 string properties whose constant begins with PR_ON. These are the
// handler texts that TMiraObject::PostEvent reads with GetStrProp and queues under the code
// uint8_t(prop); all of them lie below 256, so the cast keeps their codes distinct.
bool IsEventProp(int32_t index) {
  switch (index) {
    case PR_ONPLAYING: case PR_ONNOTIFY: case PR_ONMOUSEMOVE: case PR_ONMOUSEOUT: case PR_ONLBTNDOWN:
    case PR_ONLBTNUP: case PR_ONRBTNDOWN: case PR_ONRBTNUP: case PR_ONWHEELDOWN: case PR_ONWHEELUP:
    case PR_ONPLAYEND: case PR_ONLINK: case PR_ONSELECT: case PR_ONOPENING: case PR_ONOPENED:
    case PR_ONCLOSING: case PR_ONCLOSED: case PR_ONPLAYSTART: case PR_ONMOUSEIN: case PR_ONMAPIN:
    case PR_ONMAPOUT: case PR_ONIDLE: case PR_ONHOLD: case PR_ONRELEASE: case PR_ONKEYDOWN:
    case PR_ONKEYUP: case PR_ONKEYREPEAT: case PR_ONFOCUSIN: case PR_ONFOCUSOUT:
      return true;
    default:
      return false;
  }
}

}  // namespace mira
