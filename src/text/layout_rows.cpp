// Layout: glyph runs into rows of the word's width, rows into pages of its height, then each row
// finished (horizontal start by alignment, vertical places around the text band).
#include <algorithm>

#include "text/layout_breaks.h"
#include "text/markup_word.h"
#include "text/text_page.h"

namespace mira {

class TWordLayout {
 public:
  TWordLayout(TTpWord& w, std::vector<std::unique_ptr<TWdPage>>& pages) : w_(w), pages_(pages) {}

  void Run(int32_t first, int32_t last) {
    width_ = w_.auto_width_ ? 0 : w_.width_;
    for (int32_t i = first; i <= last; ++i) w_.Glyph(i)->Measure();
    NewPage(first);
    int32_t i = first;
    while (i <= last) i = Place(i, last);
    CloseRow();
    ClosePage(last, true);
    Finish();
  }

 private:
  int32_t Place(int32_t i, int32_t last) {
    TWdGlyph* g = w_.Glyph(i);
    switch (g->Class()) {
      case TWdClass::Align:
        align_ = static_cast<TWdOpeAlign*>(g)->Align;
        if (row_ && !row_->HasVisible) row_->Align = align_;
        AddToRow(g);
        return i + 1;
      case TWdClass::Indent:
        indent_ = row_ ? row_->Width : 0;
        // Held below the width, so that a row always has room left after its filler.
        if (width_ > 0) indent_ = std::min(indent_, width_ - 1);
        AddToRow(g);
        return i + 1;
      case TWdClass::Undent:
        indent_ = 0;
        AddToRow(g);
        return i + 1;
      default:
        return PlaceRun(i, RunEnd(w_, i, last));
    }
  }

  int32_t PlaceRun(int32_t i, int32_t j) {
    int64_t run = 0;
    for (int32_t k = i; k <= j; ++k) run += w_.Glyph(k)->Width;
    // The indent filler is not a glyph the row holds: a run on an otherwise empty row is always
    // placed, even when it overflows, so that layout always moves on.
    if (row_ && held_ > 0 && width_ > 0 && run > int64_t(width_) - row_->Width) CloseRow();
    TWdRow& r = Row();
    for (int32_t k = i; k <= j; ++k) AddToRow(w_.Glyph(k));
    // A row that reaches below the page moves to a new page, unless it is the page's first: the
    // rows a page holds include the one being filled, so the first row of a page never moves and
    // a restart always makes progress.
    if (w_.Paging && !page_->Rows.empty() && int64_t(y_) + RowHeight(r) > w_.Height) {
      // Restart at the row's first glyph of the list (its filler skipped): the operations before
      // its first visible glyph (events, alignment) belong on the new page too, and a row
      // without visible glyphs (an empty line) restarts at its line break.
      const int32_t restart = row_start_;
      align_ = row_align_;
      indent_ = row_indent_;
      row_.reset();
      held_ = 0;
      ClosePage(restart - 1, false);
      NewPage(restart);
      return restart;
    }
    TWdGlyph* end = w_.Glyph(j);
    if (end->Class() == TWdClass::Return || end->Class() == TWdClass::VarReturn) {
      CloseRow();
      if (end->Class() == TWdClass::Return && static_cast<TWdOpeReturn*>(end)->PageBreak) {
        ClosePage(j, false);
        NewPage(j + 1);
      }
    }
    return j + 1;
  }

  void AddToRow(TWdGlyph* g) {
    TWdRow& r = Row();
    if (row_start_ < 0) row_start_ = g->Index;
    if (g->Visible()) ++held_;
    r.Add(g);
  }

  TWdRow& Row() {
    if (!row_) {
      row_ = std::make_unique<TWdRow>(&w_);
      row_->Align = align_;
      row_->LeftLimit = 0;
      row_->RightLimit = width_;
      row_->Width = 0;
      held_ = 0;
      row_align_ = align_;
      row_indent_ = indent_;
      row_start_ = -1;
      if (indent_ > 0) {
        row_->Filler = std::make_unique<TWdSpace>(&w_);
        row_->Filler->Width = indent_;
        row_->Add(row_->Filler.get());
      }
    }
    return *row_;
  }

  // A row without visible glyphs (an empty line) keeps the height of a line of the word's
  // font, so that two line breaks leave a blank line.
  int32_t RowHeight(TWdRow& r) const {
    const int32_t band = r.Band;
    if (!r.HasVisible) r.Band = std::max(band, std::clamp(w_.FontHeight, 0, kMaxGlyphSize));
    const int32_t h = r.ComputeHeight();
    r.Band = band;  // visible glyphs may still come
    return h;
  }

  void CloseRow() {
    if (!row_) return;
    if (!row_->HasVisible) row_->Band = std::max(row_->Band, std::clamp(w_.FontHeight, 0, kMaxGlyphSize));
    row_->ComputeHeight();
    row_->Y = y_;
    y_ += row_->Height + w_.LineSpace;
    page_->Rows.push_back(std::move(row_));
    held_ = 0;
  }

  void NewPage(int32_t first) {
    pages_.push_back(std::make_unique<TWdPage>(&w_));
    page_ = pages_.back().get();
    page_->FirstGlyph = first;
    y_ = 0;
  }

  // A page left without rows by a page break at the very end is no page to show.
  void ClosePage(int32_t last, bool at_end) {
    page_->LastGlyph = last;
    if (at_end && page_->Rows.empty() && pages_.size() > 1) pages_.pop_back();
  }

  void Finish() {
    int32_t widest = 0;
    for (auto& p : pages_)
      for (auto& r : p->Rows) widest = std::max(widest, r->Width);
    if (w_.auto_width_) w_.width_ = widest;
    for (auto& p : pages_) {
      for (auto& r : p->Rows) {
        if (width_ == 0) r->RightLimit = w_.width_;
        FinishRow(*r);
        p->Glyphs.push_back(r.get());
        p->Height = std::max(p->Height, r->Y + r->Height);
        p->Width = std::max(p->Width, r->Width);
      }
    }
  }

  static void FinishRow(TWdRow& r) {
    int32_t x = r.LeftLimit;
    if (r.Align == WA_RIGHT) x = r.RightLimit - r.Width;
    if (r.Align == WA_CENTER) x = r.LeftLimit + (r.RightLimit - r.LeftLimit - r.Width) / 2;
    const int32_t c = r.Band;
    for (TWdGlyph* g : r.Glyphs) {
      g->X = x;
      x += g->Width;
      if (g->Class() == TWdClass::Img) {
        const uint8_t a = static_cast<TWdImg*>(g)->VAlign;
        g->Y = a == WA_TOP ? r.Above : (a == WA_CENTER ? r.Above + (c - g->Height) / 2 : r.Above + c - g->Height);
      } else {
        g->Y = g->Height == 0 ? r.Above : r.Above + c - g->Height;
      }
    }
  }

  TTpWord& w_;
  std::vector<std::unique_ptr<TWdPage>>& pages_;
  TWdPage* page_ = nullptr;
  std::unique_ptr<TWdRow> row_;
  int32_t width_ = 0;
  int32_t y_ = 0;
  uint8_t align_ = WA_LEFT;
  int32_t indent_ = 0;
  int32_t held_ = 0;  // visible glyphs in the open row
  // State when the open row began, for a restart on the next page.
  uint8_t row_align_ = WA_LEFT;
  int32_t row_indent_ = 0;
  int32_t row_start_ = -1;
};

void TTpWord::Layout(std::vector<std::unique_ptr<TWdPage>>& Pages, int32_t First, int32_t Last) {
  Pages.clear();
  const int32_t n = Count();
  if (Last < 0 || Last >= n) Last = n - 1;
  if (First < 0) First = 0;
  TWordLayout(*this, Pages).Run(First, Last);
}

}  // namespace mira
