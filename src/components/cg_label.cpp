/*
 * Draws text from a bitmap font. Each character of each line of the caption is looked up in the
 * map text, and its byte offset there is its cell number in the current picture. Cells run left to
 * right, then top to bottom, and the column count is the picture width divided by the glyph width.
 * Setting text, map or glyph sizes rebuilds the cell lines or resizes the control to the longest
 * line and the line count. Update advances an animated picture list frame by frame.
 */
#include "components/cg_label.h"

#include <algorithm>

#include "common/cp932.h"
#include "components/label.h"
#include "data/encodings.h"
#include "data/stream_check.h"

namespace mira {

namespace {

// The byte position of the first occurrence of the character s[at, at + len) in map that starts
// on a character boundary of map (a trail byte never matches), or -1.
int32_t MapIndex(const std::string& map, const std::string& s, size_t at, size_t len) {
  // When the map holds a character twice, the first occurrence gives the cell.
  for (size_t i = 0; i < map.size(); i += CharLen(map, i))
    if (CharLen(map, i) == len && map.compare(i, len, s, at, len) == 0) return int32_t(i);
  return -1;
}

}  // namespace

// Cells count in bytes of the map, a double-byte character taking two: fonts are laid out so.
void TMiraCGLabel::BuildGlyphLines() {
  glyph_lines_.clear();
  for (const std::string& line : SplitCaptionLines(text_)) {
    std::vector<int32_t> cells;
    // A character the map lacks is stored as -1. It still takes a cell's width when drawn.
    for (size_t i = 0; i < line.size(); i += CharLen(line, i)) cells.push_back(MapIndex(map_text_, line, i, CharLen(line, i)));
    glyph_lines_.push_back(std::move(cells));
  }
}

void TMiraCGLabel::Resize() {
  size_t longest = 0;
  // Lines of 5 and 3 cells with 16 x 20 glyphs and line space 4 give width 5 * 16 = 80 and height
  // 20 * 2 + 4 = 44.
  for (const auto& l : glyph_lines_) longest = std::max(longest, l.size());
  const int64_t n = int64_t(glyph_lines_.size());
  // Sums are taken in 64 bits and passed through Clamp32 before being set as an int32 width or
  // height.
  const int64_t h = int64_t(glyph_h_) * n + (n > 1 ? int64_t(line_space_) * (n - 1) : 0);
  Invalidate();
  TMiraControl::SetIntProp(PR_WIDTH, Clamp32(int64_t(longest) * glyph_w_));
  TMiraControl::SetIntProp(PR_HEIGHT, Clamp32(h));
  Invalidate();
}

void TMiraCGLabel::SetSource(const std::string& s) {
  if (s == source_) return;
  Invalidate();
  source_ = s;
  list_.Clear();
  // An empty source leaves the list empty, so CurrentFrame is null and no glyphs are drawn.
  // Otherwise frame 0 is selected.
  if (!s.empty()) {
    list_.Load(s, false, false);
    if (list_.Count() > 0) list_.Select(0);
  }
  Invalidate();
}

TRimeItemFrame* TMiraCGLabel::CurrentFrame() {
  // A null result means the label draws no glyphs and reports an original size of 0.
  if (list_.Count() == 0 || list_.CurrentIndex < 0 || list_.CurrentIndex >= list_.Count()) return nullptr;
  return &list_.Data(list_.CurrentIndex).Frame();
}

void TMiraCGLabel::Draw() {
  TCustomDIBX* target = GetSurface();
  TRimeItemFrame* frame = CurrentFrame();
  if (target && frame && Width() > 0 && Height() > 0 && alpha_ >= 1 && alpha_ <= 511) {
    // Columns and rows both round down. A 160 x 60 picture with 16 x 20 glyphs has 10 columns and
    // 30 cells, so cell 23 is column 3, row 2, at (48, 40).
    const int32_t columns = frame->Surface.Width() / glyph_w_;
    const int64_t cells = int64_t(frame->Surface.Height() / glyph_h_) * columns;
    const int64_t X = GetScreenX(), Y = GetScreenY();
    // A glyph wider than the picture gives 0 columns, and nothing is drawn.
    for (size_t n = 0; columns >= 1 && n < glyph_lines_.size(); ++n) {
      const std::vector<int32_t>& line = glyph_lines_[n];
      const int64_t used = int64_t(line.size()) * glyph_w_;
      // halign 0 aligns left, 1 centres, and any other value aligns right.
      int64_t x = halign_ == 0 ? X : halign_ == 1 ? X + (Width() - used) / 2 : X + Width() - used;
      // Line n starts n * (glyph height + line space) below the top. Line space may be negative,
      // which overlaps lines.
      const int64_t y = Y + int64_t(n) * (int64_t(glyph_h_) + line_space_);
      for (int32_t index : line) {
        // A missing or out-of-range cell is skipped, but x still advances, leaving a gap.
        if (index >= 0 && index < cells) {
          const TRect cell = BoundsRect((index % columns) * glyph_w_, (index / columns) * glyph_h_, glyph_w_, glyph_h_);
          DrawCell(*frame, *target, Clamp32(x), Clamp32(y), alpha_, false, false, cell);
        }
        x += glyph_w_;
      }
    }
  }
  TMiraControl::Draw();
}

bool TMiraCGLabel::Update(int32_t frame_ms) {
  const bool scrap = TMiraControl::Update(frame_ms);
  // The picture animates only while the label is not scrapped, the base animation is not paused,
  // and there are at least two frames. It repaints when Advance reports a change.
  if (!scrap && !AniPaused() && list_.Count() > 1 && list_.Advance(frame_ms)) Invalidate();
  return scrap;
}

int32_t TMiraCGLabel::GetIntProp(int32_t index) const {
  switch (index) {
    case PR_GLYPHWIDTH: return glyph_w_;
    case PR_GLYPHHEIGHT: return glyph_h_;
    case PR_LINESPACE: return line_space_;
    case PR_HALIGN: return halign_;
    case PR_ALPHA: return alpha_;
    case PR_ORIGWIDTH: case PR_ORIGHEIGHT: {
      TRimeItemFrame* f = const_cast<TMiraCGLabel*>(this)->CurrentFrame();
      return !f ? 0 : index == PR_ORIGWIDTH ? f->Surface.Width() : f->Surface.Height();
    }
    default: return TMiraControl::GetIntProp(index);
  }
}

void TMiraCGLabel::SetIntProp(int32_t index, int32_t value) {
  switch (index) {
    case PR_GLYPHWIDTH: case PR_GLYPHHEIGHT: case PR_LINESPACE: {
      int32_t& field = index == PR_GLYPHWIDTH ? glyph_w_ : index == PR_GLYPHHEIGHT ? glyph_h_ : line_space_;
      // Glyph sizes are kept at 1 or more, so Draw never divides by zero. Line space is stored as
      // given.
      const int32_t v = index == PR_LINESPACE ? value : std::max(1, value);
      if (field != v) field = v, Resize();
      break;
    }
    case PR_HALIGN:
      // halign is kept as a byte, so a value of 257 stores 1.
      if (halign_ != uint8_t(value)) halign_ = uint8_t(value), Invalidate();
      break;
    case PR_ALPHA:
      if (alpha_ != value) alpha_ = value, Invalidate();
      break;
    default: TMiraControl::SetIntProp(index, value);
  }
}

bool TMiraCGLabel::GetFlagProp(int32_t index) const {
  switch (index) {
    case PR_PAUSED: return paused_;
    // Playing is true only when neither pause flag is set. Setting it is ignored.
    case PR_PLAYING: return !paused_ && !AniPaused();
    default: return TMiraControl::GetFlagProp(index);
  }
}

void TMiraCGLabel::SetFlagProp(int32_t index, bool value) {
  if (index == PR_PAUSED) paused_ = value;
  else if (index != PR_PLAYING) TMiraControl::SetFlagProp(index, value);
}

std::string TMiraCGLabel::GetStrProp(int32_t index) const {
  switch (index) {
    case PR_SOURCE: return source_;
    case PR_TEXT: return text_;
    case PR_MAPTEXT: return map_text_;
    case PR_ONIDLE: return on_idle_;
    default: return TMiraControl::GetStrProp(index);
  }
}

void TMiraCGLabel::SetStrProp(int32_t index, const std::string& value) {
  switch (index) {
    case PR_SOURCE: SetSource(value); break;
    case PR_TEXT:
      // A new text changes the cell count per line, so the label is resized. A new map changes
      // only which cells are drawn.
      if (text_ != value) text_ = value, BuildGlyphLines(), Resize();
      break;
    case PR_MAPTEXT:
      if (map_text_ != value) map_text_ = value, BuildGlyphLines(), Invalidate();
      break;
    case PR_ONIDLE: on_idle_ = value; break;
    default: TMiraControl::SetStrProp(index, value);
  }
}

void TMiraCGLabel::SaveToStream(TStream& s) const {
  TMiraControl::SaveToStream(s);
  // Write order must match LoadFromStream: three strings, three ints, paused, halign as one raw
  // byte, alpha, then on_idle_.
  for (const std::string* v : {&source_, &text_, &map_text_}) StreamWriteStr(s, *v);
  for (int32_t v : {glyph_w_, glyph_h_, line_space_}) StreamWriteInt(s, v);
  StreamWriteBool(s, paused_);
  s.Write(&halign_, 1);
  StreamWriteInt(s, alpha_);
  StreamWriteStr(s, on_idle_);
}

void TMiraCGLabel::LoadFromStream(TStream& s, int32_t version) {
  TMiraControl::LoadFromStream(s, version);
  // SetSource loads the picture list, and does nothing when the name equals the current source.
  SetSource(CheckedReadStr(s));
  text_ = CheckedReadStr(s);
  map_text_ = CheckedReadStr(s);
  // A saved glyph size of 0 or less reads as 1, as the setters store it.
  glyph_w_ = std::max(1, CheckedReadInt(s));
  glyph_h_ = std::max(1, CheckedReadInt(s));
  line_space_ = CheckedReadInt(s);
  paused_ = CheckedReadByte(s) != 0;
  halign_ = CheckedReadByte(s);
  alpha_ = CheckedReadInt(s);
  // Only records above version 124 hold on_idle_. Older ones keep the current value.
  if (version > 124) on_idle_ = CheckedReadStr(s);
  // Cells are built only after both text and map are read, and then the size follows from them.
  BuildGlyphLines();
  Resize();
}

}  // namespace mira
