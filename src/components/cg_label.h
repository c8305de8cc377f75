// A caption drawn from a bitmap font: a picture (possibly animated) divided into equal glyph
// cells, and a character map that gives each character its cell.
#pragma once
#include <string>
#include <vector>

#include "components/image_list.h"
#include "scene/mira_control.h"

namespace mira {

class TMiraCGLabel : public TMiraControl {
 public:
  explicit TMiraCGLabel(TMiraBaseList* scene) : TMiraControl(scene), list_(this) {}
  uint8_t GetCompoType() const override { return LT_CGLABEL; }

  // The cell of each character, line by line (-1: the map lacks it).
  const std::vector<std::vector<int32_t>>& GlyphLines() const { return glyph_lines_; }

  int32_t GetIntProp(int32_t index) const override;
  void SetIntProp(int32_t index, int32_t value) override;
  bool GetFlagProp(int32_t index) const override;
  void SetFlagProp(int32_t index, bool value) override;
  std::string GetStrProp(int32_t index) const override;
  void SetStrProp(int32_t index, const std::string& value) override;

  void Draw() override;
  bool Update(int32_t frame_ms) override;
  void SaveToStream(TStream& s) const override;
  void LoadFromStream(TStream& s, int32_t version) override;

 private:
  void SetSource(const std::string& s);
  void BuildGlyphLines();
  void Resize();
  TRimeItemFrame* CurrentFrame();

  std::string source_, text_, map_text_;
  int32_t glyph_w_ = 1, glyph_h_ = 1;
  int32_t line_space_ = 0;
  bool paused_ = false;
  uint8_t halign_ = 0;
  int32_t alpha_ = 0;
  TMiraImageList list_;
  std::vector<std::vector<int32_t>> glyph_lines_;
  std::string on_idle_;
};

}  // namespace mira
