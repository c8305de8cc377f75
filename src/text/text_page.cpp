// A page's reveal, hover, hit test and the values its variables showed.
#include "text/text_page.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "common/cp932.h"
#include "text/markup_word.h"

namespace mira {

std::unique_ptr<TWdGlyph> TWdPage::CloneFor(TTpWord* Target) const { return std::make_unique<TWdPage>(Target); }

int32_t TWdPage::PageX(const TWdGlyph* G) { return G->X; }
// A glyph without a row gets no row offset, only its own Y.
int32_t TWdPage::PageY(const TWdGlyph* G) { return (G->Row != nullptr ? G->Row->Y : 0) + G->Y; }

namespace {

// Codes above 0xFF are written as two bytes, lead first: 0x889F becomes 0x88, 0x9F.
void AppendCode(std::string& out, uint16_t code) {
  if (code > 0xFF) out += char(code >> 8);
  out += char(code & 0xFF);
}

// The glyph classes that have an alpha and are revealed, faded, hit and drawn.
bool IsReal(const TWdGlyph* g) {
  const TWdClass c = g->Class();
  return c == TWdClass::Char || c == TWdClass::VarChar || c == TWdClass::Img;
}

}  // namespace

// The default state has ResetPending set, so with fading the next Reveal only consumes it; hover
// and changed rectangles are left as they are.
void TWdPage::ResetReveal() {
  RevealState = TWdRevealState{};
  Fading.clear();
  Animating.clear();
  Text.clear();
}

void TWdPage::MoveCaretBehind(const TWdGlyph* G) {
  // The caret stands on the top of the row's text band: the same height for every glyph of a
  // row, whatever its size, so it does not jump while a row of mixed sizes types out.
  const TWdRow* r = G->Row;
  Word->Caret.X = PageX(G) + G->Width;
  // Scroll is subtracted to give view coordinates, matching where the page is drawn.
  Word->Caret.Y = (r != nullptr ? r->Y + r->Above : PageY(G)) - Scroll;
}

// The glyph at the reveal position, moving the position on; nullptr when none is left.
TWdGlyph* TWdPage::RevealNext() {
  TWdRevealState& st = RevealState;
  while (size_t(st.Row) < Rows.size()) {
    TWdRow& r = *Rows[size_t(st.Row)];
    // A row with no glyphs is passed over.
    if (size_t(st.Glyph) >= r.Glyphs.size()) {
      ++st.Row;
      st.Glyph = 0;
      continue;
    }
    TWdGlyph* g = r.Glyphs[size_t(st.Glyph++)];
    // Moving to the next row right after taking a row's last glyph makes Row past the end mean
    // that everything is revealed, which Reveal and the event look-ahead rely on.
    if (size_t(st.Glyph) >= r.Glyphs.size()) {
      ++st.Row;
      st.Glyph = 0;
    }
    if (g->Class() == TWdClass::Space) continue;  // an indent filler shows nothing
    return g;
  }
  return nullptr;
}

bool TWdPage::RevealStep(int64_t Elapsed, std::string* Revealed) {
  TTpWord& w = *Word;
  TWdRevealState& st = RevealState;
  // The loop runs while the balance is not positive, so a long Elapsed reveals several glyphs in
  // one call and glyphs with no wait come out together. Each character or image adds Wait *
  // TextDelay / 256 ms, e.g. Wait 50 with TextDelay 128 gives 25 ms.
  st.WaitBalance -= Elapsed;
  while (st.WaitBalance <= 0 && size_t(st.Row) < Rows.size()) {
    const TWdRow& r = *Rows[size_t(st.Row)];
    // With scrolling, a row whose top is at or below the view's bottom waits until Scroll is
    // raised.
    if (!w.Paging && int64_t(r.Y) - Scroll >= w.Height) break;  // the view must scroll first
    TWdGlyph* g = RevealNext();
    if (g == nullptr) break;
    if (IsReal(g)) {
      auto* real = static_cast<TWdReal*>(g);
      // The glyph starts invisible and Fade raises its alpha.
      real->SetAlpha(0);
      st.WaitBalance += int64_t(real->Wait) * w.TextDelay / 256;
      Fading.push_back(real);
      if (g->Class() == TWdClass::Img) {
        auto* img = static_cast<TWdImg*>(g);
        if (img->Image && img->Image->Animated()) Animating.push_back(img);
        Text += '*';
        if (Revealed != nullptr) *Revealed += '*';
      } else {
        std::string t;
        AppendCode(t, static_cast<TWdChar*>(g)->Code);
        Text += t;
        if (Revealed != nullptr) *Revealed += t;
      }
    }
    // The caret follows every revealed glyph, including operations that show nothing.
    MoveCaretBehind(g);
    // With events disabled, event glyphs pass silently.
    if (g->Class() == TWdClass::Event && w.EventsEnabled) {
      if (!st.PendingEvents.empty()) st.PendingEvents += '\t';
      st.PendingEvents += static_cast<TWdOpeEvent*>(g)->Text;
      st.AfterEvent = true;
      // Events in a row go out together; anything else waits until they have been handled.
      const TWdGlyph* next = nullptr;
      if (size_t(st.Row) < Rows.size() && size_t(st.Glyph) < Rows[size_t(st.Row)]->Glyphs.size())
        next = Rows[size_t(st.Row)]->Glyphs[size_t(st.Glyph)];
      // Only an event directly after this one in the same row, with no wait left, is gathered in
      // the same call; otherwise the step stops until the events are handled.
      if (st.WaitBalance > 0 || next == nullptr || next->Class() != TWdClass::Event) return true;
    }
  }
  return false;
}

void TWdPage::Fade(int64_t Elapsed) {
  TTpWord& w = *Word;
  TWdRevealState& st = RevealState;
  st.FadeBalance += Elapsed * 256;
  // FadeBalance counts ms * 256, so the alpha gained is that over FadeTime: FadeTime 100 and 16 ms
  // give 4096 / 100 = 40, with 96 kept for the next call. FadeTime 1 gives 256 per ms, capped at
  // 255; FadeTime 0 or less makes every call jump to full alpha.
  const int64_t steps = w.FadeTime <= 0 ? 255 : st.FadeBalance / w.FadeTime;
  if (steps <= 0) return;
  st.FadeBalance %= std::max<int64_t>(w.FadeTime, 1);
  const int32_t gain = int32_t(std::min<int64_t>(steps, 255));
  for (TWdReal* g : Fading) {
    g->SetAlpha(g->Alpha() + gain);
    RedrawGlyph(g);
  }
  // One pass for the whole list: glyphs that reached full alpha leave it together.
  std::erase_if(Fading, [](const TWdReal* g) { return g->Alpha() >= 255; });
}

bool TWdPage::Reveal(int32_t Elapsed, std::string* Revealed) {
  TTpWord& w = *Word;
  TWdRevealState& st = RevealState;
  // Without fading, the same call goes on to reveal.
  if (st.ResetPending) {
    st.ResetPending = false;
    if (w.FadeTime > 0) return st.Finished;
  }
  const bool all_revealed = size_t(st.Row) >= Rows.size();
  // Finished is set on the call that finds nothing left to reveal, fade or dispatch; every later
  // call returns it.
  if (!st.Finished && all_revealed && Fading.empty() && st.PendingEvents.empty()) {
    st.Finished = true;
    return true;
  }
  // A negative elapsed time counts as none.
  int64_t e = std::max<int64_t>(Elapsed, 0);
  // Paused or waiting events stop the reveal, but fading and animation go on below.
  if (!w.Paused && !all_revealed && st.PendingEvents.empty()) {
    if (!st.Started) {
      st.Started = true;
      st.WaitBalance = 0;
      st.FadeBalance = 0;
      // The first glyph appears at once: time before the start does not count.
      e = 0;
    }
    if (st.AfterEvent) {
      st.AfterEvent = false;
      // Time spent while events were handled is not counted toward the next glyph.
      e = 0;
    }
    RevealStep(e, Revealed);
  }
  Fade(e);
  for (TWdImg* img : Animating)
    if (img->Image && img->Image->Advance(int32_t(std::min<int64_t>(e, INT32_MAX)))) RedrawGlyph(img);
  // Events go out only after every revealed glyph has finished fading; the list is taken and
  // cleared before any handler runs.
  if (!st.PendingEvents.empty() && Fading.empty()) {
    const std::string pending = std::move(st.PendingEvents);
    st.PendingEvents.clear();
    if (w.OnEvent) {
      size_t from = 0;
      // Splits on tabs with from <= size, so "a\tb" gives "a" and "b", and an empty entry still
      // gives one call.
      while (from <= pending.size()) {
        size_t tab = pending.find('\t', from);
        if (tab == std::string::npos) tab = pending.size();
        w.OnEvent(w, pending.substr(from, tab - from));
        from = tab + 1;
      }
    }
  }
  return st.Finished;
}

TWdGlyph* TWdPage::HitTest(int32_t X, int32_t Y) const {
  // Only Y moves with the scroll: pages do not scroll sideways.
  const int32_t py = Y + Scroll;
  for (const auto& r : Rows) {
    if (py < r->Y || py >= r->Y + r->Height) continue;
    for (TWdGlyph* g : r->Glyphs) {
      // Operations and glyphs still fading in are not hit.
      if (!IsReal(g) || static_cast<TWdReal*>(g)->Alpha() < 255) continue;
      const int32_t gy = PageY(g);
      if (X >= g->X && X < g->X + g->Width && py >= gy && py < gy + g->Height) return g;
    }
  }
  return nullptr;
}

void TWdPage::HoverAt(int32_t X, int32_t Y) {
  TWdGlyph* hit = HitTest(X, Y);
  std::vector<TWdGlyph*> run;
  if (hit != nullptr && !static_cast<TWdReal*>(hit)->Link.empty()) {
    const std::string& link = static_cast<TWdReal*>(hit)->Link;
    auto same = [&](int32_t i) {
      const TWdGlyph* g = Word->Glyph(i);
      return IsReal(g) && static_cast<const TWdReal*>(g)->Link == link;
    };
    // The run is the unbroken stretch of characters and images in word order sharing the hit's
    // link, bounded by the page's glyph range; any other glyph ends it.
    int32_t first = hit->Index;
    while (first > FirstGlyph && same(first - 1)) --first;
    for (int32_t i = first; i <= LastGlyph && i < Word->Count() && same(i); ++i) run.push_back(Word->Glyph(i));
  }
  // Hovering within the same link run changes nothing and draws nothing.
  if (run == hovered_) return;
  for (TWdGlyph* g : hovered_) static_cast<TWdReal*>(g)->Hover = false;
  for (TWdGlyph* g : run) static_cast<TWdReal*>(g)->Hover = true;
  std::vector<TWdGlyph*> affected = std::move(hovered_);
  affected.insert(affected.end(), run.begin(), run.end());
  hovered_ = std::move(run);
  // Every affected character's ink is cleared before any is rendered again, so a neighbour's
  // overlapping ink cleared later cannot wipe a fresh rendering.
  for (TWdGlyph* g : affected) {
    if (g->Class() == TWdClass::Img) {
      RedrawGlyph(g);
      continue;
    }
    ClearGlyph(g);
    RedrawGlyph(g);
  }
  for (TWdGlyph* g : affected) {
    if (g->Class() == TWdClass::Img || g->Row == nullptr) continue;
    const TWdRow& r = *g->Row;
    // The glyph only knows its row, but RenderChar needs the row's index and the glyph's position
    // for ruby and joined outlines.
    const auto row = size_t(std::find_if(Rows.begin(), Rows.end(), [&](const auto& p) { return p.get() == &r; }) -
                            Rows.begin());
    const auto pos = size_t(std::find(r.Glyphs.begin(), r.Glyphs.end(), g) - r.Glyphs.begin());
    if (row < Rows.size()) RenderChar(*static_cast<TWdChar*>(g), row, pos, static_cast<TWdReal*>(g)->Hover);
    RedrawGlyph(g);
  }
}

std::string TWdPage::HoverText() const {
  std::string out;
  for (const TWdGlyph* g : hovered_) {
    if (g->Class() == TWdClass::Img) out += '*';
    else AppendCode(out, static_cast<const TWdChar*>(g)->Code);
  }
  return out;
}

void TWdPage::RecordValues(std::vector<std::string>& Values) const {
  std::unordered_set<std::string> listed;
  // A line without '=' counts wholly as a name; names compare case-insensitively.
  for (const std::string& line : Values) listed.insert(UpperCase(line.substr(0, line.find('='))));
  for (int32_t i = std::max(FirstGlyph, 0); i <= LastGlyph && i < Word->Count(); ++i) {
    const TWdGlyph* g = Word->Glyph(i);
    if (g->Class() != TWdClass::Var) continue;
    const auto* v = static_cast<const TWdOpeVar*>(g);
    // Unnamed (expression) variables and names already listed are skipped, so the first occurrence
    // wins.
    if (v->Name.empty() || !listed.insert(UpperCase(v->Name)).second) continue;
    std::string line = v->Name + "=";
    // Rebuilds the shown value from the expansion glyphs after the variable, in the form VarValue
    // reads back: a variable HP expanded to "12" and a return gives "HP=12" then byte 1.
    for (int32_t k = 1; k <= v->Expanded && i + k < Word->Count(); ++k) {
      const TWdGlyph* e = Word->Glyph(i + k);
      if (e->Class() == TWdClass::VarReturn) line += '\x01';
      else if (e->Class() == TWdClass::VarChar) AppendCode(line, static_cast<const TWdChar*>(e)->Code);
    }
    Values.push_back(std::move(line));
  }
}

// Hands out the rectangles gathered by RedrawGlyph and leaves the list empty.
std::vector<TRect> TWdPage::TakeChanged() { return std::exchange(changed_, {}); }

}  // namespace mira
