// The glyphs a marked-up text becomes: characters, inline images and layout operations in one
// flat list owned by the word (TTpWord), and the rows that layout groups them into.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/rect.h"

namespace mira {

class TTpWord;
class TWdRow;
class TCustomDIBX;
class TMiraParser;
struct TDecorate;

enum class TWdClass : uint8_t {
  Char, VarChar, Img, Align, Return, VarReturn, Indent, Undent, Event, Var, Space, Row, Page
};

// Kind codes of glyph streams (0: a glyph that is never stored).
enum : uint8_t { WK_CHAR = 1, WK_ALIGN = 2, WK_RETURN = 3, WK_INDENT = 4, WK_UNDENT = 5, WK_EVENT = 6, WK_VAR = 7,
                 WK_IMG = 9 };
// Horizontal alignment of rows, vertical alignment of images.
enum : uint8_t { WA_LEFT = 1, WA_RIGHT = 2, WA_CENTER = 3, WA_TOP = 4, WA_BOTTOM = 5 };

// An inline picture as the owner loads it (the image list of the scene); the word only draws it.
class TWdImage {
 public:
  virtual ~TWdImage() = default;
  virtual TCustomDIBX* Surface() = 0;  // the current frame; nullptr when nothing loaded
  virtual bool Animated() const { return false; }
  virtual void Start() {}
  virtual void Stop() {}
  // Moves an animation on; true when the frame shown changed.
  virtual bool Advance(int32_t /*Ms*/) { return false; }
};

class TWdImageSource {
 public:
  virtual ~TWdImageSource() = default;
  // nullptr when there is no such picture (the glyph is then 0 x 0).
  virtual std::unique_ptr<TWdImage> Open(std::string_view FileName) = 0;
};

class TWdGlyph {
 public:
  explicit TWdGlyph(TTpWord* Word) : Word(Word) {}
  virtual ~TWdGlyph() = default;
  TWdGlyph(const TWdGlyph&) = delete;
  TWdGlyph& operator=(const TWdGlyph&) = delete;

  virtual TWdClass Class() const = 0;
  virtual uint8_t KindCode() const { return 0; }
  // Steps of the reveal this glyph counts for (typing position and history).
  virtual int32_t RevealSteps() const { return 1; }
  // Characters and images: what a row's "first visible glyph" means.
  virtual bool Visible() const { return false; }
  virtual void Measure() {}
  // A copy for another word (decorations are taken from that word's list).
  virtual std::unique_ptr<TWdGlyph> CloneFor(TTpWord* Target) const = 0;

  TTpWord* Word;
  TWdRow* Row = nullptr;  // row of the last layout
  int32_t X = 0, Y = 0;   // position within the row (a row's own Y is its top on the page)
  int32_t Width = 0, Height = 0;
  int32_t Index = -1;  // place in the word's list
};

class TWdReal : public TWdGlyph {
 public:
  using TWdGlyph::TWdGlyph;
  bool Visible() const override { return true; }
  int32_t Alpha() const { return alpha_; }
  void SetAlpha(int32_t A) { alpha_ = A < 0 ? 0 : (A > 255 ? 255 : A); }

  std::string Link;
  bool Hover = false;
  int32_t Wait = 0;  // ms before the next glyph, scaled by the word's TextDelay

 protected:
  void CopyRealTo(TWdReal& o) const {
    o.Link = Link;
    o.Wait = Wait;
    o.alpha_ = alpha_;
  }

 private:
  int32_t alpha_ = 255;
};

class TWdChar : public TWdReal {
 public:
  using TWdReal::TWdReal;
  ~TWdChar() override;
  TWdClass Class() const override { return TWdClass::Char; }
  uint8_t KindCode() const override { return WK_CHAR; }
  void Measure() override;
  std::unique_ptr<TWdGlyph> CloneFor(TTpWord* Target) const override;
  // Shares the look through the word's decoration list.
  void SetDecorate(TDecorate* D);
  TDecorate* Decorate() const { return deco_; }
  // Copy on write: the glyph moves to the record of the new look (shared when one exists).
  void ChangeLook(const TDecorate& Look);

  uint16_t Code = 0;  // a double-byte character is lead * 256 + trail
  TRect InkRect{};    // on the page surfaces, from the last render

 protected:
  TDecorate* deco_ = nullptr;
};

class TWdVarChar : public TWdChar {
 public:
  using TWdChar::TWdChar;
  TWdClass Class() const override { return TWdClass::VarChar; }
  uint8_t KindCode() const override { return 0; }
  int32_t RevealSteps() const override { return 0; }
  std::unique_ptr<TWdGlyph> CloneFor(TTpWord* Target) const override;
};

class TWdImg : public TWdReal {
 public:
  using TWdReal::TWdReal;
  TWdClass Class() const override { return TWdClass::Img; }
  uint8_t KindCode() const override { return WK_IMG; }
  void Measure() override;
  std::unique_ptr<TWdGlyph> CloneFor(TTpWord* Target) const override;
  TCustomDIBX* Surface() const;

  std::string FileName;
  uint8_t VAlign = WA_BOTTOM;
  bool NoBreak = false;
  std::string Ruby;
  std::unique_ptr<TWdImage> Image;
  bool Opened = false;
};

class TWdOpeAlign : public TWdGlyph {
 public:
  using TWdGlyph::TWdGlyph;
  TWdClass Class() const override { return TWdClass::Align; }
  uint8_t KindCode() const override { return WK_ALIGN; }
  std::unique_ptr<TWdGlyph> CloneFor(TTpWord* Target) const override;
  uint8_t Align = WA_LEFT;
};

class TWdOpeReturn : public TWdGlyph {
 public:
  using TWdGlyph::TWdGlyph;
  TWdClass Class() const override { return TWdClass::Return; }
  uint8_t KindCode() const override { return WK_RETURN; }
  std::unique_ptr<TWdGlyph> CloneFor(TTpWord* Target) const override;
  bool PageBreak = false;
};

// A line break in a variable's value: never ends a page and is no reveal step.
class TWdVarReturn : public TWdOpeReturn {
 public:
  using TWdOpeReturn::TWdOpeReturn;
  TWdClass Class() const override { return TWdClass::VarReturn; }
  uint8_t KindCode() const override { return 0; }
  int32_t RevealSteps() const override { return 0; }
  std::unique_ptr<TWdGlyph> CloneFor(TTpWord* Target) const override;
};

class TWdOpeIndent : public TWdGlyph {
 public:
  using TWdGlyph::TWdGlyph;
  TWdClass Class() const override { return TWdClass::Indent; }
  uint8_t KindCode() const override { return WK_INDENT; }
  std::unique_ptr<TWdGlyph> CloneFor(TTpWord* Target) const override;
};

class TWdOpeUndent : public TWdGlyph {
 public:
  using TWdGlyph::TWdGlyph;
  TWdClass Class() const override { return TWdClass::Undent; }
  uint8_t KindCode() const override { return WK_UNDENT; }
  std::unique_ptr<TWdGlyph> CloneFor(TTpWord* Target) const override;
};

class TWdOpeEvent : public TWdGlyph {
 public:
  using TWdGlyph::TWdGlyph;
  TWdClass Class() const override { return TWdClass::Event; }
  uint8_t KindCode() const override { return WK_EVENT; }
  std::unique_ptr<TWdGlyph> CloneFor(TTpWord* Target) const override;
  std::string Text;
  bool End = false;
};

class TWdOpeVar : public TWdGlyph {
 public:
  explicit TWdOpeVar(TTpWord* Word);
  ~TWdOpeVar() override;
  TWdClass Class() const override { return TWdClass::Var; }
  uint8_t KindCode() const override { return WK_VAR; }
  std::unique_ptr<TWdGlyph> CloneFor(TTpWord* Target) const override;
  void SetDecorate(TDecorate* D);
  TDecorate* Decorate() const { return deco_; }

  std::string Name;                   // empty in old streams, which store an expression
  std::unique_ptr<TMiraParser> Expr;  // the stored expression of old streams
  int32_t Wait = 0;
  std::string Link;
  // The glyphs of the current expansion directly follow this one in the word's list.
  int32_t Expanded = 0;

 private:
  TDecorate* deco_ = nullptr;
};

// Blank of a given width that starts an indented row; owned by its row.
class TWdSpace : public TWdGlyph {
 public:
  using TWdGlyph::TWdGlyph;
  TWdClass Class() const override { return TWdClass::Space; }
  int32_t RevealSteps() const override { return 0; }
  std::unique_ptr<TWdGlyph> CloneFor(TTpWord* Target) const override;
};

class TWdComposite : public TWdGlyph {
 public:
  using TWdGlyph::TWdGlyph;
  int32_t RevealSteps() const override { return 0; }
  std::vector<TWdGlyph*> Glyphs;
};

class TWdRow : public TWdComposite {
 public:
  using TWdComposite::TWdComposite;
  TWdClass Class() const override { return TWdClass::Row; }
  std::unique_ptr<TWdGlyph> CloneFor(TTpWord* Target) const override;

  std::unique_ptr<TWdSpace> Filler;  // indent filler, also the first entry of Glyphs
  uint8_t Align = WA_LEFT;
  int32_t LeftLimit = 0, RightLimit = 0;
  int32_t Above = 0, Below = 0;  // the row's parts above and below its text band
  int32_t Band = 0;              // text band height
  bool HasVisible = false;
  // Tallest images of each vertical alignment, kept while the row fills (their reach over the
  // band depends on the band's final height).
  int32_t MaxCenter = 0, MaxTop = 0, MaxBottom = 0;

  void Add(TWdGlyph* G);
  // Height from the band and the images (Above + Band + Below); Above and Below are set.
  int32_t ComputeHeight();
};

}  // namespace mira
