// A caption of one or more lines rendered through the glyph cache into a colour surface and a
// coverage surface; drawn line by line where it is neither zoomed nor turned, stretched with its
// flips when zoomed, and turned about its anchor by Angle (256 units a full turn).
#pragma once
#include <string>
#include <vector>

#include "graphics/dibx.h"
#include "scene/mira_control.h"

namespace mira {

class TFontPixelManager;

// Lines of a caption: split at CR LF, CR or LF, a final empty line dropped.
std::vector<std::string> SplitCaptionLines(const std::string& text);

class TMiraLabel : public TMiraControl {
 public:
  explicit TMiraLabel(TMiraBaseList* scene);
  uint8_t GetCompoType() const override { return LT_LABEL; }

  // The glyph cache labels render with (the process's by default; tests give their own).
  static void SetGlyphs(TFontPixelManager* glyphs);

  int32_t TextWidth() const { return text_w_; }
  int32_t TextHeight() const { return text_h_; }
  const std::vector<TRect>& LineRects() const { return line_rects_; }
  std::string GetText() const;
  void SetText(const std::string& s);

  int32_t GetIntProp(int32_t index) const override;
  void SetIntProp(int32_t index, int32_t value) override;
  bool GetFlagProp(int32_t index) const override;
  void SetFlagProp(int32_t index, bool value) override;
  std::string GetStrProp(int32_t index) const override;
  void SetStrProp(int32_t index, const std::string& value) override;

  TRect GetBoundsRect() override;
  void Invalidate() override;
  bool GetRotationOrigin(TPoint& centre, TPoint& pivot) override;
  TMiraControl* HitTest(TPoint p, uint32_t mask) override;
  void Draw() override;
  void RecreateSurfaces() override { Rebuild(); }
  void SaveToStream(TStream& s) const override;
  void LoadFromStream(TStream& s, int32_t version) override;

  // Surfaces larger than this many pixels are not made: such a caption draws nothing.
  static constexpr int64_t kMaxSurfacePixels = int64_t(1) << 22;

 private:
  int32_t Turn() const { return angle_ & 255; }
  void Rebuild();
  void FreeSurfaces();

  std::vector<std::string> lines_;
  std::string font_name_;
  int32_t font_height_ = 12;
  int32_t line_space_ = 0;
  uint8_t font_style_ = 0;
  TDIBX surface_, coverage_;
  int32_t alpha_ = 255;
  int32_t font_color_ = 0;
  uint8_t halign_ = 0;
  bool antialias_ = false, flip_h_ = false, flip_v_ = false;
  int32_t angle_ = 0;
  int32_t text_w_ = 0, text_h_ = 0;
  int32_t zoom_x_ = 256, zoom_y_ = 256;
  std::string on_idle_;
  // A motion file (".mmt"): the film that moves the caption.
  std::string source_;
  bool repeat_ = false, autoscrap_ = false;
  std::string on_play_end_;
  bool paused_ = false;
  std::vector<TRect> line_rects_;
};

}  // namespace mira
