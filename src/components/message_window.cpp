/*
 * Runs the message window. Text is split into lines and laid out into pages by a TTpWord, and the
 * shown page is revealed a little each Update while playing, notify and end events go out in that
 * order. Between pages the window waits for a click or key. Each page it moves to is made pending
 * in the message history and the read list, and flushed when it is left or the text changes.
 * Instead of pages the window can show a stack of pieces, each with its own word, built from page
 * references or history items. pages_ then holds one null placeholder and ShownPage returns null.
 * Settings changes only mark a relayout, which the next Update carries out.
 */
#include "components/message_window.h"

#include <algorithm>

#include "common/error.h"
#include "components/component_context.h"
#include "components/read_marks.h"
#include "components/rime_collection.h"
#include "expr/sys_func_man.h"
#include "scene/mira_base.h"
#include "scene/mira_base_list.h"
#include "text/font_pixel.h"

namespace mira {

std::vector<std::string> SplitMessageLines(const std::string& text) {
  // CR, LF and CRLF each end a line, and the result always has at least one line. An empty text
  // gives one empty line, and "a\r\nb\n" gives "a", "b" and "".
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

// Inline pictures come from the scene's frame cache; the window holds each as a user until the
// word lets the picture go.
class TMiraMes::TImages : public TWdImageSource {
 public:
  struct Picture : TWdImage {
    // The release on destruction pairs with the Acquire in Open, both keyed by the picture itself.
    TRimeItem* item = nullptr;
    ~Picture() override {
      if (item) RimeCollection().Release(item, this);
    }
    // Only the first frame is shown; an item with no frames gives no surface.
    TCustomDIBX* Surface() override { return item && item->Count() > 0 ? &item->Frame(0).Surface : nullptr; }
  };
  std::unique_ptr<TWdImage> Open(std::string_view file) override {
    auto p = std::make_unique<Picture>();
    try {
      p->item = RimeCollection().Acquire(p.get(), file, false, false);
    } catch (const EMiraError&) {
      return nullptr;  // a damaged picture shows as nothing rather than stopping the text
    }
    return p;
  }
};

TMiraMes::TMiraMes(TMiraBaseList* scene) : TMiraControl(scene), images_(std::make_unique<TImages>()) {
  SetupWord(word_);
  word_.TextDelay = text_delay_rate_;  // the standard rate: waits as the text gives them
  // Markup events go through PostNotify, so during a reveal step they wait behind the revealed
  // text.
  word_.OnEvent = [this](TTpWord&, const std::string& text) { PostNotify(text); };
}

TMiraMes::~TMiraMes() {
  // The pages point at the words' glyphs: they go first.
  pages_.clear();
  pieces_.clear();
}

void TMiraMes::SetupWord(TTpWord& w) {
  // 3 is the same value PR_ANTIALIAS stores when switched on.
  w.AntiAlias = 3;
  w.Images = images_.get();
  w.Glyphs = &TFontPixelManager::Instance();
  if (TSysFuncMan* f = ComponentSysFuncs()) {
    w.SysFuncs = f;
    w.Vars = &f->Vars();
  }
}

// During a reveal step the events wait until the step's revealed text has been posted: the
// script hears of the text before the events that follow it.
void TMiraMes::PostNotify(const std::string& text) {
  // collect_notify_ is set only around the Reveal call in Update.
  if (collect_notify_) held_notify_.push_back(text);
  else PostEvent(PR_ONNOTIFY, SplitMessageLines(text));
}

TWdPage* TMiraMes::ShownPage() const {
  // Nothing is shown as a page while pieces are on screen, or when the index lies outside the
  // pages.
  if (!pieces_.empty() || page_index_ < 0 || page_index_ >= PageCount()) return nullptr;
  return pages_[size_t(page_index_)].get();
}

bool TMiraMes::Revealing() const {
  const TWdPage* p = ShownPage();
  return p && !p->RevealState.Finished;
}

bool TMiraMes::Playing() const {
  if (page_index_ < 0 || page_index_ >= PageCount()) return false;
  // With three pages, index 0 or 1 is playing, and index 2 only until its reveal finishes.
  return page_index_ < PageCount() - 1 || Revealing();
}

std::string TMiraMes::GetText() const {
  const TWdPage* p = ShownPage();
  return p ? p->Text : std::string();
}

// ---- text and pages

void TMiraMes::LayOutText(const std::vector<std::string>& lines, int32_t first, int32_t last) {
  // Both views are dropped first, so the window shows either pages or pieces.
  pages_.clear();
  pieces_.clear();
  word_.SetWidth(Width());
  word_.Height = Height();
  // The word raises markup events only when the script handles PR_ONNOTIFY.
  word_.EventsEnabled = !on_notify_.empty();
  try {
    word_.SetText(lines);
  } catch (const EMiraError&) {
    word_.Clear();  // markup the layout refuses shows as no text
  }
  word_.ExpandVars(0, -1);
  // An out-of-range last means the end of the text. Empty text, or a first past last, lays nothing
  // out and leaves pages_ empty.
  if (last < 0 || last >= word_.Count()) last = word_.Count() - 1;
  if (first < 0) first = 0;
  if (word_.Count() > 0 && first <= last) word_.Layout(pages_, first, last);
}

void TMiraMes::SetText(const std::string& text) {
  Invalidate();
  // Plain text has no history source, so a later Rebuild does not bring back an earlier stacked
  // view.
  mes_data_.history = {};
  text_ = text;
  // The page this window left is recorded before the new text replaces it.
  MessageHistory().Flush(Name());
  history_offset_ = 0;
  LayOutText(SplitMessageLines(text), 0, -1);
  page_index_ = 0;
  scroll_y_ = 0;
  if (!pages_.empty()) {
    // false: the next Update lays the page out again and starts its reveal over.
    MarkRelayout(false);
    StartPage();
  }
}

void TMiraMes::StartPage() {
  if (!on_play_start_.empty()) {
    // The start event's argument is "1" when a read-tracked page was already read, else "0".
    const bool read = mode_ == 1 && !page_name_.empty() && ReadList().IsRead(page_name_, command_index_, page_index_);
    PostEvent(PR_ONPLAYSTART, {read ? "1" : "0"});
  }
  // Update skips the next frame, so the start event gets a frame before the reveal begins.
  start_delay_ = 1;
}

bool TMiraMes::CommandText(const std::string& page_name, int32_t command_index, std::vector<std::string>& lines) const {
  std::string text;
  if (!FindMessageText(page_name, command_index, text)) return false;
  lines = SplitMessageLines(text);
  return true;
}

void TMiraMes::RecordOutgoingPage() {
  TWdPage* p = page_index_ >= 0 && page_index_ < PageCount() ? pages_[size_t(page_index_)].get() : nullptr;
  // Only read-tracked pages with a page name enter the history and the read list. SetPending takes
  // the last glyph before the first.
  if (mode_ != 1 || !p || page_name_.empty()) return;
  MessageHistory().SetPending(Name(), page_name_, "", page_index_, p->LastGlyph, p->FirstGlyph, command_index_, Width(),
                              Height());
  ReadList().SetPending(Name(), page_name_, page_index_, command_index_);
}

void TMiraMes::Rebuild(bool post_start) {
  Invalidate();
  text_.clear();
  // The shown page was made pending when it was shown; only one that was not is recorded here,
  // so that no page enters the history twice.
  if (!MessageHistory().Flush(Name())) RecordOutgoingPage();
  pages_.clear();
  pieces_.clear();
  // With the index at -1, a following SetIndex(0) is not refused as the page already shown.
  page_index_ = -1;
  BuildPages();
  if (!pages_.empty() || !pieces_.empty()) {
    if (post_start) StartPage();
    MarkRelayout(false);
  }
}

void TMiraMes::BuildPages() {
  const auto& items = mes_data_.history.items;
  // A single history item of height 0, as ShowCommandText makes, is laid out as ordinary pages. A
  // single reference with a negative page number likewise lays out the whole command text. Any
  // other content becomes a stack of pieces.
  if (items.size() == 1 && items[0].height == 0) {
    std::vector<std::string> lines;
    if (CommandText(items[0].page_name, items[0].command_index, lines))
      LayOutText(lines, items[0].first_position, items[0].last_position);
  } else if (!items.empty()) {
    BuildPieces(true);
  } else if (mes_data_.references.size() == 1 && mes_data_.references[0].page_number < 0) {
    std::vector<std::string> lines;
    const auto& r = mes_data_.references[0];
    if (CommandText(r.page_name, r.command_index, lines)) LayOutText(lines, 0, -1);
  } else if (!mes_data_.references.empty()) {
    BuildPieces(false);
  }
}

// One page made of several pieces, one below the other: each piece is one page of a command's
// text laid out at the size it had (references), or a stretch of a command's text (history).
void TMiraMes::BuildPieces(bool from_history) {
  // History pieces start history_offset_ pixels above the top, so the view begins inside its first
  // entry.
  int32_t y = from_history ? -history_offset_ : 0;
  const size_t n = from_history ? mes_data_.history.items.size() : mes_data_.references.size();
  for (size_t i = 0; i < n; ++i) {
    std::vector<std::string> lines;
    Piece piece;
    piece.word = std::make_unique<TTpWord>();
    TTpWord& w = *piece.word;
    SetupWord(w);
    // Each piece copies the window's font settings, so the pieces match the paged text.
    w.FontName = word_.FontName, w.FontHeight = word_.FontHeight, w.FontColor = word_.FontColor;
    w.LineSpace = word_.LineSpace, w.Border = word_.Border, w.Shadow = word_.Shadow;
    w.BorderColor = word_.BorderColor, w.ShadowColor = word_.ShadowColor, w.LinkColor = word_.LinkColor;
    int32_t first = 0, last = -1, advance = 0;
    if (from_history) {
      const auto& it = mes_data_.history.items[i];
      if (!CommandText(it.page_name, it.command_index, lines)) continue;
      first = it.first_position, last = it.last_position, advance = it.height;
      w.SetWidth(Width());
      // A history piece lays its stretch out on one unbounded page and advances by the height the
      // history measured.
      w.Height = 0;
      w.Paging = false;
    } else {
      const auto& r = mes_data_.references[i];
      if (!CommandText(r.page_name, r.command_index, lines)) continue;
      // A reference keeps the size it was shown at; a size of 0 or less falls back to the
      // window's.
      w.SetWidth(r.width > 0 ? r.width : Width());
      w.Height = r.height > 0 ? r.height : Height();
      piece.page = r.page_number;
      advance = w.Height;
    }
    try {
      w.SetText(lines);
    } catch (const EMiraError&) {
      continue;
    }
    w.ExpandVars(0, -1);
    if (w.Count() == 0) continue;
    if (last < 0 || last >= w.Count()) last = w.Count() - 1;
    // A first position past last is reset to 0, not clamped.
    if (first < 0 || first > last) first = 0;
    w.Layout(piece.pages, first, last);
    if (piece.page < 0 || piece.page >= int32_t(piece.pages.size())) continue;  // a page the text no longer has
    TWdPage& p = *piece.pages[size_t(piece.page)];
    // In continuous mode a piece advances by its real text height plus one line spacing. Rows
    // ending at 96 with spacing 8 place the next piece 104 pixels down.
    if (continuous_ && !p.Rows.empty()) {
      int32_t h = 0;
      for (const auto& row : p.Rows) h = std::max(h, row->Y + row->Height);
      advance = h + word_.LineSpace;
    }
    piece.y = y;
    y += advance;
    pieces_.push_back(std::move(piece));
  }
  if (!pieces_.empty()) {
    // The stacked view counts as one page without a reveal.
    pages_.clear();
    pages_.push_back(nullptr);
  }
}

void TMiraMes::ShowCommandText(const std::string& page_name, int32_t command_index, bool read_tracking) {
  // Without read tracking the window keeps no page name or command, so its pages enter neither the
  // history nor the read list.
  mode_ = read_tracking ? 1 : 0;
  page_name_ = read_tracking ? page_name : std::string();
  command_index_ = read_tracking ? command_index : 0;
  mes_data_.references.clear();
  mes_data_.history = {};
  // One item of height 0 covering positions 0 to -1 makes BuildPages lay out the whole command
  // text as pages.
  mes_data_.history.items.push_back({page_name, command_index, 0, -1, 0, {}});
  reader_wait_ = false;
  Rebuild(false);
  // The first page shows at once, announced and recorded like every page shown later.
  if (!pages_.empty()) {
    page_index_ = -1;
    SetIndex(0);
  }
}

void TMiraMes::ClearText() {
  // mode_ is cleared first, so Rebuild only flushes a page already pending and records no new one.
  mode_ = 0;
  page_name_.clear();
  command_index_ = 0;
  reader_wait_ = false;
  ClearReferences();
  Rebuild(false);
}

void TMiraMes::SetIndex(int32_t i) {
  // Indices outside the pages, and the page already shown, are ignored.
  if (i < 0 || i >= PageCount() || i == page_index_) return;
  // The page being left enters the history before the new one becomes pending. On the first page
  // there is nothing to flush.
  if (page_index_ >= 0) MessageHistory().Flush(Name());
  page_index_ = i;
  scroll_y_ = 0;
  StartPage();
  if (mode_ == 1 && !page_name_.empty()) RecordOutgoingPage();
  // Each page shown starts its reveal from the beginning, even if it was shown before.
  if (TWdPage* p = ShownPage()) p->ResetReveal();
  RestartShownPage(false);
  MarkRelayout(true);
  Invalidate();
}

void TMiraMes::RestartShownPage(bool keep_alpha) {
  if (TWdPage* p = ShownPage()) {
    word_.Caret = {};
    p->Render(!keep_alpha);
  }
  // Pieces are redrawn without resetting their alpha.
  for (Piece& piece : pieces_) piece.pages[size_t(piece.page)]->Render(false);
}

void TMiraMes::MarkRelayout(bool keep_reveal) {
  relayout_pending_ = true;
  keep_reveal_state_ = keep_reveal;
}

// Settings changed: the text is laid out again; the shown page keeps how far it was revealed
// when asked to, else it starts over.
void TMiraMes::Relayout(bool keep_reveal) {
  relayout_pending_ = false;
  // Pieces are never laid out again, only redrawn.
  if (!pieces_.empty()) {
    RestartShownPage(true);
    return;
  }
  TWdPage* old = ShownPage();
  if (!old) return;
  const TWdRevealState state = old->RevealState;
  const std::string shown = old->Text;
  // The new layout covers the same stretch of text as before, from the first page's first glyph to
  // the last page's last.
  const int32_t first = pages_.front()->FirstGlyph, last = pages_.back()->LastGlyph;
  word_.SetWidth(Width());
  word_.Height = Height();
  pages_.clear();
  word_.Layout(pages_, first, last);
  // A smaller window can give fewer pages; the index then moves to the last one.
  if (page_index_ >= PageCount()) page_index_ = PageCount() - 1;
  TWdPage* p = ShownPage();
  if (!p) return;
  if (keep_reveal) {
    p->RevealState = state;
    p->Text = shown;
    p->Render(false);
  } else {
    p->ResetReveal();
    p->Render(true);
  }
  Invalidate();
}

// ---- per frame

void TMiraMes::Place(TTpWord& w, int32_t dy) {
  // Position and pause state are set before each use, because scrolling or moving the control
  // changes them between frames.
  w.Target = GetSurface();
  w.Left = GetScreenX();
  w.Top = GetScreenY() + dy;
  w.VisibleRect = GetBoundsRect();
  w.Paused = paused_ || text_paused_;
}

void TMiraMes::PushChanged(TWdPage& p) {
  // Changed rectangles are taken even when they are not passed on, so they cannot pile up while
  // the window is hidden or off the active screen.
  const std::vector<TRect> changed = p.TakeChanged();
  TMiraBase* base = GetBase();
  if (!base || !GetVisible() || !IsShownOnActiveBase()) return;
  for (const TRect& r : changed) base->AddDirtyRect(r);
}

void TMiraMes::ReaderInput() {
  // No input is taken in the frame StartPage sets aside.
  if (!WaitingForReader() || start_delay_ > 0) return;
  bool input = reader_input_;
  // reader_input_ is consumed on every call that gets this far, whether or not it leads anywhere.
  reader_input_ = false;
  // A window placed on no screen still hears the reader's clicks on the active one.
  TMiraBase* base = GetBase();
  if (!base && Owner()) base = Owner()->ActiveScreen();
  if (base && base->LeftClickPrev) input = true;
  // Any key triggered this frame, codes 1 to 255, also counts as input.
  if (Owner() && !input)
    for (int32_t vk = 1; vk < 256 && !input; ++vk) input = Owner()->WasKeyTriggered(vk);
  if (!input) return;
  if (TWdPage* p = ShownPage(); p && !p->RevealState.Finished) {
    Place(word_, -scroll_y_);
    std::string revealed;
    // Enough time for every wait and fade of the page.
    for (int k = 0; k < 1000 && !p->RevealState.Finished; ++k) p->Reveal(1 << 20, &revealed);
    Invalidate();
    return;  // completion is announced by the next Update
  }
  // On the last page the input ends the wait instead of moving on.
  if (page_index_ < PageCount() - 1) SetIndex(page_index_ + 1);
  else reader_wait_ = false;
}

bool TMiraMes::Update(int32_t frame_ms) {
  if (TMiraControl::Update(frame_ms)) return true;
  if (start_delay_ >= 1) {
    // This uses up the frame StartPage set aside.
    --start_delay_;
    return false;
  }
  // No reveal happens while the start event is still queued, so the script's start handler runs
  // first.
  if (Owner() && Owner()->EventQueue.FindPendingEvent(this, uint8_t(PR_ONPLAYSTART)) >= 0) return false;
  if (relayout_pending_) Relayout(keep_reveal_state_);
  TWdPage* p = ShownPage();
  if (p && !p->RevealState.Finished) {
    Place(word_, -scroll_y_);
    std::string revealed;
    // Notify events raised during the step are held and posted after the step's PR_ONPLAYING.
    collect_notify_ = true;
    const bool done = p->Reveal(frame_ms, &revealed);
    collect_notify_ = false;
    if (!revealed.empty()) PostEvent(PR_ONPLAYING, {revealed});
    for (const std::string& t : held_notify_) PostEvent(PR_ONNOTIFY, SplitMessageLines(t));
    held_notify_.clear();
    if (done) {
      // A read-tracked page counts as read only once its reveal finishes.
      if (mode_ == 1) ReadList().Commit(Name(), page_name_, command_index_, page_index_);
      PostEvent(PR_ONPLAYEND);
    }
    PushChanged(*p);
  }
  ReaderInput();
  return false;
}

void TMiraMes::Draw() {
  if (GetSurface()) {
    if (TWdPage* p = ShownPage()) {
      Place(word_, -scroll_y_);
      p->Draw();
    }
    // Each piece is drawn at its own offset, moved up by the scroll.
    for (Piece& piece : pieces_) {
      Place(*piece.word, piece.y - scroll_y_);
      piece.pages[size_t(piece.page)]->Draw();
    }
  }
  TMiraControl::Draw();
}

// ---- mouse and keys

void TMiraMes::MouseMove() {
  if (TWdPage* p = ShownPage()) {
    TMiraBase* base = GetBase();
    // Hovering is off while paused, while the page is still revealing, or with no screen.
    const bool still = paused_ || Revealing() || !base;
    Place(word_, -scroll_y_);
    if (still) p->HoverAt(-1, -1);
    else p->HoverAt(base->MouseX - word_.Left, base->MouseY - word_.Top);
    PushChanged(*p);
  }
  TMiraControl::MouseMove();
}

void TMiraMes::MouseLeave(TMiraControl* next) {
  if (TWdPage* p = ShownPage()) {
    p->HoverAt(-1, -1);
    PushChanged(*p);
  }
  TMiraControl::MouseLeave(next);
}

void TMiraMes::LButtonDown() {
  TWdPage* p = ShownPage();
  TMiraBase* base = GetBase();
  // A link is taken only when the script handles PR_ONLINK and no link event is already queued, so
  // quick repeated clicks post one event.
  if (p && base && !on_link_.empty() && Owner() &&
      Owner()->EventQueue.FindPendingEvent(this, uint8_t(PR_ONLINK)) < 0) {
    Place(word_, -scroll_y_);
    const TWdGlyph* g = p->HitTest(base->MouseX - word_.Left, base->MouseY - word_.Top);
    const TWdReal* real = g && g->Visible() ? static_cast<const TWdReal*>(g) : nullptr;
    if (real && !real->Link.empty()) {
      // The lines of the link text become the event's arguments.
      std::vector<std::string> args = SplitMessageLines(real->Link);
      PostEvent(PR_ONLINK, std::move(args));
      base->LeftClickPrev = 0;  // the link took the click
      return;
    }
  }
  // A click that hit no link counts as reader input.
  if (WaitingForReader()) reader_input_ = true;
  TMiraControl::LButtonDown();
}

void TMiraMes::KeyDownEvent() {
  if (WaitingForReader()) reader_input_ = true;
  TMiraControl::KeyDownEvent();
}

TMiraControl* TMiraMes::HitTest(TPoint p, uint32_t mask) {
  TMiraControl* hit = TMiraControl::HitTest(p, mask);
  // With PR_CAPTURELINK the window answers a hit only over a visible glyph that carries a link;
  // elsewhere it reports no hit.
  if (hit != this || !capture_link_) return hit;
  TWdPage* page = ShownPage();
  if (!page) return nullptr;
  // Page coordinates add the scroll, matching the offset Place uses for drawing.
  const TWdGlyph* g = page->HitTest(p.X - GetScreenX(), p.Y - GetScreenY() + scroll_y_);
  const TWdReal* real = g && g->Visible() ? static_cast<const TWdReal*>(g) : nullptr;
  return real && !real->Link.empty() ? this : nullptr;
}

// ---- the history view

void ShowHistory(TMiraNewHistory& history, int32_t start, int32_t count, TMiraMes& window) {
  // Mode 2 is the history view, neither read-tracked nor recorded, since both need mode 1.
  window.SetMode(2);
  window.ClearReferences();
  if (history.Simple()) {
    const auto& old = history.OldEntries();
    std::string name;
    // Counting starts at 0 so the names of skipped entries carry forward, and the bound is taken
    // in 64 bits so start + count cannot overflow. With start 5 and count 3, entries 5 to 7 are
    // added, each with the last name seen at or before it.
    for (int32_t i = 0; i < int32_t(old.size()) && i < int64_t(start) + count; ++i) {
      const THistoryOldData& e = old[size_t(i)];
      if (!e.page_name.empty()) name = e.page_name;  // entries store a name only when it changes
      if (i >= start) window.AddReference({name, e.command_index, e.page_number, e.width, e.height});
    }
    window.SetIntProp(PR_OFFSETY, 0);
  } else {
    // The entries covering the pixel range [start, start + count).
    int64_t top = 0;
    bool first = true;
    std::string name;
    for (const TMiraHistData& e : history.Entries()) {
      const int64_t bottom = top + e.total_height;
      // With entry heights 300, 300 and 300, start 450 and count 200 take the second entry (300 to
      // 600) and the third (600 to 900), at an offset of 150 into the second.
      if (bottom > start && top < int64_t(start) + count) {
        // Only the first overlapping entry sets the offset, which BuildPieces subtracts from the
        // top.
        if (first) window.SetHistoryOffset(int32_t(start - top));
        first = false;
        for (const auto& item : e.items) {
          if (!item.page_name.empty()) name = item.page_name;
          auto copy = item;
          // Each copied item carries its full name, since the window reads the items one by one.
          copy.page_name = name;
          window.MesData().history.items.push_back(copy);
          window.MesData().history.total_height += item.height;
        }
      } else {
        // Entries outside the range still pass their names on.
        for (const auto& item : e.items)
          if (!item.page_name.empty()) name = item.page_name;
      }
      top = bottom;
    }
  }
  window.Rebuild(true);
  // ForceIndex(-1) comes before SetIndex(0) because SetIndex ignores the index already shown.
  window.ForceIndex(-1);
  window.SetIndex(0);
}

// ---- properties

int32_t TMiraMes::GetIntProp(int32_t index) const {
  switch (index) {
    case PR_FONTHEIGHT: return word_.FontHeight;
    case PR_LINESPACE: return word_.LineSpace;
    case PR_FONTCOLOR: return word_.FontColor;
    case PR_FONTLINKCOLOR: return word_.LinkColor;
    case PR_FONTHOVERCOLOR: return word_.HoverColor;
    case PR_FONTBORDERCOLOR: return word_.BorderColor;
    case PR_FONTSHADOWCOLOR: return word_.ShadowColor;
    case PR_FONTBORDER: return word_.Border;
    case PR_FONTSHADOW: return word_.Shadow;
    case PR_ALPHA: return word_.ImageAlpha;
    case PR_DELAY: return word_.FadeTime;
    case PR_TEXTDELAY: return word_.TextDelay;
    case PR_CARETX: return word_.Caret.X;
    case PR_CARETY: return word_.Caret.Y;
    case PR_INDEX: return page_index_;
    case PR_COUNT: return PageCount();
    case PR_SCROLLY: return scroll_y_;
    default: return TMiraControl::GetIntProp(index);
  }
}

void TMiraMes::SetIntProp(int32_t index, int32_t value) {
  int32_t* field = nullptr;
  switch (index) {
    // Any change to a font field lays the text out again on the next Update, keeping how far the
    // page was revealed.
    case PR_FONTHEIGHT: field = &word_.FontHeight; break;
    case PR_LINESPACE: field = &word_.LineSpace; break;
    case PR_FONTCOLOR: field = &word_.FontColor; break;
    case PR_FONTLINKCOLOR: field = &word_.LinkColor; break;
    case PR_FONTHOVERCOLOR: field = &word_.HoverColor; break;
    case PR_FONTBORDERCOLOR: field = &word_.BorderColor; break;
    case PR_FONTSHADOWCOLOR: field = &word_.ShadowColor; break;
    case PR_FONTBORDER: field = &word_.Border; break;
    case PR_FONTSHADOW: field = &word_.Shadow; break;
    case PR_ALPHA: field = &word_.ImageAlpha; break;
    case PR_DELAY: field = &word_.FadeTime, value = std::max(value, 0); break;
    case PR_TEXTDELAY: field = &word_.TextDelay, text_delay_rate_ = value; break;
    case PR_INDEX: SetIndex(value); return;
    case PR_SCROLLY: ChangeVisual(scroll_y_, value); return;
    // Caret position and page count are read-only, and writes are ignored.
    case PR_CARETX: case PR_CARETY: case PR_COUNT: return;
    case PR_WIDTH: case PR_HEIGHT:
      // The control takes the new size first, then the text is laid out again at that size.
      TMiraControl::SetIntProp(index, value);
      MarkRelayout(true);
      Invalidate();
      return;
    default: TMiraControl::SetIntProp(index, value); return;
  }
  *field = value;
  MarkRelayout(true);
  Invalidate();
}

bool TMiraMes::GetFlagProp(int32_t index) const {
  switch (index) {
    case PR_ANTIALIAS: return word_.AntiAlias != 0;
    case PR_PAUSED: return paused_;
    case PR_TEXTPAUSED: return text_paused_;
    case PR_CAPTURELINK: return capture_link_;
    case PR_PLAYING: return Playing();
    default: return TMiraControl::GetFlagProp(index);
  }
}

void TMiraMes::SetFlagProp(int32_t index, bool value) {
  switch (index) {
    case PR_ANTIALIAS:
      // On is stored as 3, the value SetupWord gives new words.
      word_.AntiAlias = value ? 3 : 0;
      MarkRelayout(true);
      Invalidate();
      break;
    case PR_PAUSED: paused_ = value; break;
    case PR_TEXTPAUSED: text_paused_ = value; break;
    case PR_CAPTURELINK: capture_link_ = value; break;
    // PR_PLAYING is computed and ignores writes.
    case PR_PLAYING: break;
    default: TMiraControl::SetFlagProp(index, value);
  }
}

std::string TMiraMes::GetStrProp(int32_t index) const {
  switch (index) {
    case PR_TEXT: return GetText();
    case PR_FONTNAME: return word_.FontName;
    case PR_ONPLAYING: return on_playing_;
    case PR_ONPLAYSTART: return on_play_start_;
    case PR_ONPLAYEND: return on_play_end_;
    case PR_ONLINK: return on_link_;
    case PR_ONNOTIFY: return on_notify_;
    case PR_ONIDLE: return on_idle_;
    default: return TMiraControl::GetStrProp(index);
  }
}

void TMiraMes::SetStrProp(int32_t index, const std::string& value) {
  switch (index) {
    // Writing PR_TEXT replaces the text and starts its first page, flushing the page left behind.
    case PR_TEXT: SetText(value); break;
    case PR_FONTNAME:
      word_.FontName = value;
      MarkRelayout(true);
      Invalidate();
      break;
    case PR_ONPLAYING: on_playing_ = value; break;
    case PR_ONPLAYSTART: on_play_start_ = value; break;
    case PR_ONPLAYEND: on_play_end_ = value; break;
    case PR_ONLINK: on_link_ = value; break;
    case PR_ONNOTIFY:
      on_notify_ = value;
      // The word's event switch follows the handler at once, not only at the next layout.
      word_.EventsEnabled = !value.empty();
      break;
    case PR_ONIDLE: on_idle_ = value; break;
    default: TMiraControl::SetStrProp(index, value);
  }
}

}  // namespace mira
