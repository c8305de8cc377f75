// The text layout engine of message windows: marked-up text (or a stored glyph stream) becomes a
// flat list of glyphs, laid out into rows and pages of a fixed width and height. Pages render,
// draw and reveal themselves (text_page.h).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "graphics/dibx.h"
#include "graphics/rect.h"
#include "text/decoration.h"
#include "text/font_pixel.h"
#include "text/markup_glyphs.h"

namespace mira {

class TStream;
class TParamCollection;
class TSysFuncMan;
class TWdPage;

struct TWdPoint {
  int32_t X = 0, Y = 0;
  bool operator==(const TWdPoint&) const = default;
};

class TTpWord {
 public:
  TTpWord();
  ~TTpWord();
  TTpWord(const TTpWord&) = delete;
  TTpWord& operator=(const TTpWord&) = delete;

  // Settings, in their stored order.
  int32_t Left = 0, Top = 0;
  int32_t FontHeight = 12;
  std::string FontName;  // "ＭＳ ゴシック"
  int32_t FontColor = 0;
  int32_t Height = 0;
  int32_t Width() const { return width_; }
  // 0: unlimited; layout then sets the width to the widest row but lays out unlimited again
  // until another width is given.
  void SetWidth(int32_t W) {
    width_ = W;
    auto_width_ = W == 0;
  }
  int32_t AntiAlias = 3;
  int32_t LineSpace = 0;
  bool Paging = true;
  int32_t LinkColor = 0xFF0000;
  int32_t HoverColor = 0x008000;
  int32_t FadeTime = 1;
  int32_t BorderColor = 0x808080;
  int32_t ImageAlpha = 255;
  bool Paused = false;
  TWdPoint Caret;
  int32_t TextDelay = 0;
  bool EventsEnabled = false;
  int32_t ShadowColor = 0;
  int32_t Border = 0, Shadow = 0;

  // What the owner lends: the variable store and system functions (variables), the pictures of
  // inline images, the glyph cache, the surface drawn onto and the part of it that shows.
  TParamCollection* Vars = nullptr;
  TSysFuncMan* SysFuncs = nullptr;
  TWdImageSource* Images = nullptr;
  TFontPixelManager* Glyphs = nullptr;
  TCustomDIBX* Target = nullptr;
  TRect VisibleRect{};  // empty: no limit besides the text area
  int32_t ScreenBitCount = 32;
  std::function<void(TTpWord& Sender, const std::string& Text)> OnEvent;
  // Values of the first showing ("name=value", byte 1 for CR); when not empty, variables expand
  // from here instead of the store.
  std::vector<std::string> FrozenValues;

  // Replaces the glyphs by those of the marked-up lines. "<A>" without HREF raises EMiraError.
  void SetText(const std::vector<std::string>& Lines);
  void SetMarkup(std::string_view Text);
  // Last = -1: to the end.
  void ExpandVars(int32_t First, int32_t Last);
  void CollapseVars(int32_t First, int32_t Last);
  // Fills Pages with the glyphs First..Last. Pages point at the glyphs: lay out again after the
  // glyph list changes.
  void Layout(std::vector<std::unique_ptr<TWdPage>>& Pages, int32_t First, int32_t Last);

  // Appends the glyphs of a glyph stream; damaged data raises EDataError and adds nothing.
  void LoadGlyphs(TStream& S);
  void SaveGlyphs(TStream& S);
  void LoadSettings(TStream& S, int32_t Version);
  void SaveSettings(TStream& S) const;

  void CopyGlyphs(const TTpWord& Source, int32_t First, int32_t Last);
  int32_t GlyphAtStep(int32_t Steps) const;
  int32_t StepOfGlyph(int32_t Glyph) const;
  void StartAnimations();
  void StopAnimations();

  void Clear();
  int32_t Count() const { return int32_t(glyphs_.size()); }
  TWdGlyph* Glyph(int32_t I) const { return glyphs_[size_t(I)].get(); }
  int32_t IndexOf(const TWdGlyph* G) const;
  // Appends a glyph of a stream kind code; nullptr for codes not in use.
  TWdGlyph* CreateGlyph(uint8_t KindCode);
  TDecorateList& Decorations() { return decorations_; }
  // The wait a new text starts with (the script's default text wait).
  int32_t DefaultWait() const;

  // The page surfaces: colour (ColorKey 0), 8-bit coverage.
  TDIBX ColorSurface, CoverageSurface;

 private:
  friend class TGlyphStreamReader;
  void Append(std::unique_ptr<TWdGlyph> G);
  void Renumber(size_t From);
  std::string VarValue(TWdOpeVar& V);
  void Expand(TWdOpeVar& V, std::vector<std::unique_ptr<TWdGlyph>>& Out);

  int32_t width_ = 0;
  bool auto_width_ = true;
  std::unordered_map<std::string, size_t> frozen_index_;  // upper-cased name -> line
  // Declared before the glyphs: glyphs give their decorations back when they go.
  TDecorateList decorations_;
  std::vector<std::unique_ptr<TWdGlyph>> glyphs_;

  friend class TWordLayout;
};

}  // namespace mira
