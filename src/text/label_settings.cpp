// The label settings stream and the font metrics block saved with it.
#include <algorithm>
#include <cstring>

#include "data/stream.h"
#include "data/stream_check.h"
#include "text/label_list.h"

namespace mira {
namespace {

// Versions of the stream: AntiAlias became a level (0..3) in 109, the shadow came in 122.
constexpr int32_t kLevelVersion = 109;
constexpr int32_t kShadowVersion = 122;

void Put32(TOutlineMetricsBlock& b, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
}

}  // namespace

TOutlineMetricsBlock MakeOutlineMetricsBlock(const TGlyphFontMetrics& m, uint8_t Style) {
  // Offsets of the Windows outline text metrics (32-bit layout): the text metrics at 4, then the
  // outline figures from 72; the four name offsets at the end stay 0 (no names follow).
  TOutlineMetricsBlock b{};
  const int32_t em = std::max(1, m.Height - m.InternalLeading);
  Put32(b, 0, int32_t(kOutlineMetricsSize));  // otmSize
  Put32(b, 4, m.Height);                      // tmHeight
  Put32(b, 8, m.Ascent);                      // tmAscent
  Put32(b, 12, m.Descent);                    // tmDescent
  Put32(b, 16, m.InternalLeading);            // tmInternalLeading
  Put32(b, 20, 0);                            // tmExternalLeading
  Put32(b, 24, m.AverageWidth);               // tmAveCharWidth
  Put32(b, 28, m.MaxWidth);                   // tmMaxCharWidth
  Put32(b, 32, (Style & FS_BOLD) ? 700 : 400);  // tmWeight
  Put32(b, 36, m.Overhang);                   // tmOverhang
  Put32(b, 40, 96);                           // tmDigitizedAspectX
  Put32(b, 44, 96);                           // tmDigitizedAspectY
  b[48] = 0x20;                               // tmFirstChar
  b[49] = 0xFC;                               // tmLastChar
  b[50] = 0x81;                               // tmDefaultChar
  b[51] = 0x20;                               // tmBreakChar
  b[52] = (Style & FS_ITALIC) ? 1 : 0;        // tmItalic
  b[53] = (Style & FS_UNDERLINE) ? 1 : 0;     // tmUnderlined
  b[54] = (Style & FS_STRIKEOUT) ? 1 : 0;     // tmStruckOut
  b[55] = 0x06;                               // tmPitchAndFamily: outline (TrueType) font
  b[56] = 128;                                // tmCharSet: Shift-JIS
  Put32(b, 80, 1);                            // otmsCharSlopeRise
  Put32(b, 84, 0);                            // otmsCharSlopeRun
  Put32(b, 92, em);                           // otmEMSquare
  Put32(b, 96, m.Ascent);                     // otmAscent
  Put32(b, 100, -m.Descent);                  // otmDescent
  Put32(b, 104, 0);                           // otmLineGap
  Put32(b, 116, 0);                           // otmrcFontBox: left, top, right, bottom
  Put32(b, 120, m.Ascent);
  Put32(b, 124, m.MaxWidth);
  Put32(b, 128, -m.Descent);
  Put32(b, 132, m.Ascent);                    // otmMacAscent
  Put32(b, 136, -m.Descent);                  // otmMacDescent
  Put32(b, 144, 1);                           // otmusMinimumPPEM
  Put32(b, 180, m.StrikeOutThickness);        // otmsStrikeoutSize
  Put32(b, 184, m.StrikeOutPosition);         // otmsStrikeoutPosition
  Put32(b, 188, m.UnderlineThickness);        // otmsUnderscoreSize
  Put32(b, 192, m.UnderlinePosition);         // otmsUnderscorePosition
  return b;
}

TOutlineMetricsBlock TTpLabelList::MetricsBlock() {
  if (metrics_stored_) return metrics_;
  try {
    SelectLabelFont();
    return MakeOutlineMetricsBlock(manager_->Source().Metrics(), style_);
  } catch (const EMiraError&) {
    return TOutlineMetricsBlock{};  // no font at all: the block says nothing
  }
}

void TTpLabelList::LoadSettings(TStream& Stream, int32_t Version) {
  int32_t anti_alias = CheckedReadInt(Stream);
  if (Version < kLevelVersion) anti_alias = anti_alias > 1 ? 3 : 0;  // stored as on / off
  const int32_t border = CheckedReadInt(Stream);
  const int32_t alpha = CheckedReadInt(Stream);
  const int32_t font_height = CheckedReadInt(Stream);
  const std::string font_name = CheckedReadStr(Stream);
  const int32_t color = CheckedReadInt(Stream);
  const int32_t border_color = CheckedReadInt(Stream);
  const uint8_t style = CheckedReadByte(Stream);
  TOutlineMetricsBlock metrics{};
  NeedBytes(Stream, int64_t(metrics.size()));
  Stream.ReadBuffer(metrics.data(), int64_t(metrics.size()));
  int32_t shadow = 0, shadow_color = 0;
  if (Version >= kShadowVersion) {
    shadow = CheckedReadInt(Stream);
    shadow_color = CheckedReadInt(Stream);
  }
  // Everything read: only now does the list change.
  SetAntiAlias(anti_alias);
  SetBorder(border);
  SetAlpha(alpha);
  SetFontHeight(font_height);
  SetFontName(font_name);
  SetColor(color);
  SetBorderColor(border_color);
  SetStyle(style);
  SetShadow(shadow);
  SetShadowColor(shadow_color);
  metrics_ = metrics;
  metrics_stored_ = true;
}

void TTpLabelList::SaveSettings(TStream& Stream) {
  StreamWriteInt(Stream, anti_alias_);
  StreamWriteInt(Stream, border_);
  StreamWriteInt(Stream, alpha_);
  StreamWriteInt(Stream, font_height_);
  StreamWriteStr(Stream, font_name_);
  StreamWriteInt(Stream, color_);
  StreamWriteInt(Stream, border_color_);
  Stream.WriteBuffer(&style_, 1);
  const TOutlineMetricsBlock metrics = MetricsBlock();
  Stream.WriteBuffer(metrics.data(), int64_t(metrics.size()));
  StreamWriteInt(Stream, shadow_);
  StreamWriteInt(Stream, shadow_color_);
}

}  // namespace mira
