// One page of laid-out rows: rendered once into the word's coverage and colour surfaces, then
// composited onto the target every frame with each glyph's alpha, revealed glyph by glyph.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/rect.h"
#include "text/markup_glyphs.h"

namespace mira {

class TTpWord;
class TWdReal;

// Where a page's reveal stands; saved and restored by the owner with the page.
struct TWdRevealState {
  int32_t Row = 0, Glyph = 0;  // next glyph to reveal
  int64_t WaitBalance = 0;
  int64_t FadeBalance = 0;
  std::string PendingEvents;  // tab-separated
  bool Finished = false;
  bool Started = false;      // the first glyph has been reached
  bool AfterEvent = false;   // the next step starts right after an event
  bool ResetPending = true;  // the first call after a reset only consumes it (with fading)
};

class TWdPage : public TWdComposite {
 public:
  explicit TWdPage(TTpWord* Word) : TWdComposite(Word) {}
  TWdClass Class() const override { return TWdClass::Page; }
  std::unique_ptr<TWdGlyph> CloneFor(TTpWord* Target) const override;

  std::vector<std::unique_ptr<TWdRow>> Rows;
  int32_t FirstGlyph = 0, LastGlyph = -1;
  int32_t Scroll = 0;  // non-paging views scroll the page up by this much
  TWdRevealState RevealState;
  std::vector<TWdReal*> Fading;
  std::vector<TWdImg*> Animating;
  std::string Text;  // revealed text so far

  // Sizes the word's surfaces to the page and writes every character into them; ResetAlpha
  // hides every glyph again (alpha 0) for a new reveal.
  void Render(bool ResetAlpha);
  // Composites the page onto the word's target.
  void Draw();
  // Moves the reveal on by Elapsed ms; true once finished. Revealed: the text shown this call.
  bool Reveal(int32_t Elapsed, std::string* Revealed = nullptr);
  void ResetReveal();
  // The glyph at a point of the text area (relative to Left, Top), or nullptr.
  TWdGlyph* HitTest(int32_t X, int32_t Y) const;
  void HoverAt(int32_t X, int32_t Y);
  std::string HoverText() const;
  // Appends "name=value" for each variable of the page not yet in Values (CR as byte 1).
  void RecordValues(std::vector<std::string>& Values) const;
  // Rectangles (on the target) changed since the last call.
  std::vector<TRect> TakeChanged();

  // Page position of a glyph laid out on this page.
  static int32_t PageX(const TWdGlyph* G);
  static int32_t PageY(const TWdGlyph* G);

 private:
  void RenderChar(TWdChar& C, size_t Row, size_t Pos, bool Hovered);
  void RedrawGlyph(TWdGlyph* G);
  void DrawGlyph(TWdGlyph* G);
  void ClearGlyph(TWdGlyph* G);
  TWdGlyph* RevealNext();
  void MoveCaretBehind(const TWdGlyph* G);
  bool RevealStep(int64_t Elapsed, std::string* Revealed);
  void Fade(int64_t Elapsed);
  TRect GlyphRect(const TWdGlyph* G) const;

  std::vector<TWdGlyph*> hovered_;
  std::vector<TRect> changed_;
};

}  // namespace mira
