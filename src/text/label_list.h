// Single-line labels of list boxes and menus: a list of labels that share one font setting, each
// rendered once into its own colour and coverage surfaces and drawn onto the target surface.
// The settings are part of saved games (LoadSettings / SaveSettings).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "graphics/dibx.h"
#include "text/font_pixel.h"

namespace mira {

class TStream;
class TTpLabelList;

// Size of the font metrics block stored with the settings (the Windows outline text metrics).
inline constexpr size_t kOutlineMetricsSize = 212;
using TOutlineMetricsBlock = std::array<uint8_t, kOutlineMetricsSize>;

// The block in the Windows outline-text-metrics layout filled from a font's figures.
TOutlineMetricsBlock MakeOutlineMetricsBlock(const TGlyphFontMetrics& Metrics, uint8_t Style);

class TTpLabelDIB {
 public:
  explicit TTpLabelDIB(TTpLabelList& Owner);

  const std::string& Text() const { return text_; }
  void SetText(const std::string& Text);  // CP932
  // Size of the label as the last Measure gave it.
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  const std::vector<int32_t>& CharWidths() const { return char_widths_; }

  // Renders the text into the two surfaces (measuring first when needed).
  void Render();
  // Draws onto the list's target at (X, Y), rendering again first when the text or settings
  // changed or the target's bit count did. Nothing without a target.
  void Draw(int32_t X, int32_t Y);

  TDIBX& ColourSurface() { return colour_; }
  TDIBX& CoverageSurface() { return coverage_; }

 private:
  friend class TTpLabelList;
  TTpLabelList& owner_;
  TDIBX colour_, coverage_;
  std::string text_;
  bool changed_ = true;
  bool measured_ = false;
  int rendered_bits_ = 0;
  int32_t height_ = 0, width_ = 0;
  std::vector<int32_t> char_widths_;
};

class TTpLabelList {
 public:
  // Glyphs come from Manager (the process's manager when nullptr).
  explicit TTpLabelList(TFontPixelManager* Manager = nullptr);
  ~TTpLabelList();
  TTpLabelList(const TTpLabelList&) = delete;
  TTpLabelList& operator=(const TTpLabelList&) = delete;

  // The labels, owned.
  TTpLabelDIB& Add(const std::string& Text = {});
  void Delete(size_t Index);
  void Clear();
  size_t Count() const { return labels_.size(); }
  TTpLabelDIB& operator[](size_t Index) { return *labels_[Index]; }

  // Widths and heights of all labels.
  void Measure();

  // Settings. Changing one marks every label for rendering again.
  int32_t AntiAlias() const { return anti_alias_; }
  int32_t Border() const { return border_; }
  int32_t Alpha() const { return alpha_; }
  int32_t FontHeight() const { return font_height_; }
  const std::string& FontName() const { return font_name_; }
  int32_t Color() const { return color_; }
  int32_t BorderColor() const { return border_color_; }
  uint8_t Style() const { return style_; }
  int32_t Shadow() const { return shadow_; }
  int32_t ShadowColor() const { return shadow_color_; }
  void SetAntiAlias(int32_t v);
  void SetBorder(int32_t v);
  void SetAlpha(int32_t v);
  void SetFontHeight(int32_t v);
  void SetFontName(const std::string& v);
  void SetColor(int32_t v);
  void SetBorderColor(int32_t v);
  void SetStyle(uint8_t v);
  void SetShadow(int32_t v);
  void SetShadowColor(int32_t v);

  // The surface labels are drawn onto (not owned).
  TCustomDIBX* Target() const { return target_; }
  void SetTarget(TCustomDIBX* Target);

  // The metrics block as it will be saved: the bytes read by LoadSettings until the font
  // changes, else filled in from the current font.
  TOutlineMetricsBlock MetricsBlock();

  // Settings stream at the given version (saves are always written at the newest). Damaged or
  // truncated data raises EDataError and leaves the settings unchanged.
  void LoadSettings(TStream& Stream, int32_t Version);
  void SaveSettings(TStream& Stream);

  TFontPixelManager& Manager() { return *manager_; }

 private:
  friend class TTpLabelDIB;
  void SettingsChanged(bool remeasure, bool font_changed);
  // Width of one character in the label font (cached per code).
  int32_t CharWidth(uint16_t code);
  // Clamped figures the rasteriser is given.
  int32_t UsedBorder() const;
  int32_t UsedShadow() const;
  int32_t UsedHeight() const;
  void SelectLabelFont();

  TFontPixelManager* manager_;
  std::vector<std::unique_ptr<TTpLabelDIB>> labels_;
  int32_t anti_alias_ = 3;
  int32_t border_ = 0;
  int32_t alpha_ = 255;
  int32_t font_height_ = 12;
  std::string font_name_;
  int32_t color_ = 0xFFFFFF;
  int32_t border_color_ = 0;
  uint8_t style_ = 0;
  int32_t shadow_ = 0;
  int32_t shadow_color_ = 0;
  TOutlineMetricsBlock metrics_{};
  bool metrics_stored_ = false;  // metrics_ holds bytes read from a save
  std::unordered_map<uint16_t, int32_t> widths_;
  int32_t line_height_ = 0;  // font's cell height, 0 = not measured
  TCustomDIBX* target_ = nullptr;
};

}  // namespace mira
