// The message window's record in a saved game: its settings, the references its text is built
// from, its handlers and state, and how far each page was revealed, so that a loaded game shows
// the same picture and goes on revealing.
#include "components/message_window.h"
#include "data/encodings.h"
#include "data/stream_check.h"

namespace mira {

namespace {

// The four reveal flags of a page travel as one byte with these bit values, so changing a value
// would make saved games be read with other meanings.
enum : uint8_t { kFinished = 1, kStarted = 2, kAfterEvent = 4, kResetPending = 8 };

// Writes the position of the next glyph to reveal, the two 64-bit balances, the pending events,
// the flag byte and the page text, in the same order ReadPageState reads them.
void WritePageState(TStream& s, const TWdPage& p) {
  const TWdRevealState& st = p.RevealState;
  StreamWriteInt(s, st.Row);
  StreamWriteInt(s, st.Glyph);
  StreamWriteInt64(s, st.WaitBalance);
  StreamWriteInt64(s, st.FadeBalance);
  StreamWriteStr(s, st.PendingEvents);
  const uint8_t flags = uint8_t((st.Finished ? kFinished : 0) | (st.Started ? kStarted : 0) |
                                (st.AfterEvent ? kAfterEvent : 0) | (st.ResetPending ? kResetPending : 0));
  s.WriteBuffer(&flags, 1);
  StreamWriteStr(s, p.Text);
}

// Applies a saved state to a page: glyphs before the next one to reveal show fully, the rest are
// hidden. A position the page does not have (text changed since, damaged data) starts over.
void ReadPageState(TStream& s, TWdPage* p) {
  // Every field is read before the page is checked, so the stream moves past this page's record
  // even when there is no page to apply it to.
  TWdRevealState st;
  st.Row = CheckedReadInt(s);
  st.Glyph = CheckedReadInt(s);
  // The two balances are read with plain 64-bit reads, so their 16 bytes are checked for first.
  NeedBytes(s, 16);
  st.WaitBalance = StreamReadInt64(s);
  st.FadeBalance = StreamReadInt64(s);
  st.PendingEvents = CheckedReadStr(s);
  const uint8_t flags = CheckedReadByte(s);
  st.Finished = flags & kFinished, st.Started = flags & kStarted;
  st.AfterEvent = flags & kAfterEvent, st.ResetPending = flags & kResetPending;
  std::string text = CheckedReadStr(s);
  // A null page still consumes its record, which keeps the following pages' records aligned.
  if (!p) return;
  const int32_t rows = int32_t(p->Rows.size());
  // With two rows and five glyphs in row 0, (0,5) is accepted as the end of row 0 and (2,0) as
  // past the last row, while (0,6) and (2,1) are rejected.
  const bool valid = st.Row >= 0 && st.Glyph >= 0 &&
                     (st.Row < rows ? st.Glyph <= int32_t(p->Rows[size_t(st.Row)]->Glyphs.size())
                                    : st.Row == rows && st.Glyph == 0);
  if (!valid) {
    p->ResetReveal();
    return;
  }
  // Only visible glyphs get an alpha. With Row 1 and Glyph 3, all of row 0 and glyphs 0 to 2 of
  // row 1 show and the rest are hidden, unless Finished shows them all.
  for (int32_t r = 0; r < rows; ++r) {
    const auto& glyphs = p->Rows[size_t(r)]->Glyphs;
    for (size_t g = 0; g < glyphs.size(); ++g) {
      if (!glyphs[g]->Visible()) continue;
      const bool shown = st.Finished || r < st.Row || (r == st.Row && int32_t(g) < st.Glyph);
      static_cast<TWdReal*>(glyphs[g])->SetAlpha(shown ? 255 : 0);
    }
  }
  // The state is stored only after the alphas are set from it, so a page that failed the check
  // keeps the state ResetReveal gave it.
  p->RevealState = std::move(st);
  p->Text = std::move(text);
}

}  // namespace

// References are written column by column: all names, then all command indices, then all page
// numbers, then width and height pairs. LoadFromStream reads them in this order.
void TMiraMes::SaveToStream(TStream& s) const {
  TMiraControl::SaveToStream(s);
  word_.SaveSettings(s);
  const int32_t n = int32_t(mes_data_.references.size());
  StreamWriteInt(s, n);
  for (const auto& r : mes_data_.references) StreamWriteStr(s, r.page_name);
  for (const auto& r : mes_data_.references) StreamWriteInt(s, r.command_index);
  for (const auto& r : mes_data_.references) StreamWriteInt(s, r.page_number);
  for (const auto& r : mes_data_.references) {
    StreamWriteInt(s, r.width);
    StreamWriteInt(s, r.height);
  }
  mes_data_.history.SaveToStream(s);
  StreamWriteBool(s, continuous_);
  StreamWriteInt(s, history_offset_);
  StreamWriteStr(s, text_);
  StreamWriteInt(s, page_index_);
  StreamWriteInt(s, scroll_y_);
  StreamWriteInt(s, reserved_int_);
  for (const std::string& r : reserved_str_) StreamWriteStr(s, r);
  // The five handlers are written in a fixed order, and the list in LoadFromStream must match it.
  for (const std::string* h : {&on_playing_, &on_play_start_, &on_play_end_, &on_link_, &on_notify_})
    StreamWriteStr(s, *h);
  StreamWriteBool(s, paused_);
  StreamWriteBool(s, text_paused_);
  StreamWriteInt(s, text_delay_rate_);
  s.WriteBuffer(&mode_, 1);
  StreamWriteStr(s, page_name_);
  StreamWriteInt(s, command_index_);
  StreamWriteStr(s, on_idle_);
  StreamWriteBool(s, capture_link_);
  // Page states are gathered in their own stream so their total size can be written before them
  // and the loader can read them as one block.
  TMemoryStream states;
  // A window stacked from pieces writes no states, only a size of 0.
  if (pieces_.empty())
    for (const auto& p : pages_) WritePageState(states, *p);
  StreamWriteInt(s, int32_t(states.GetSize()));
  s.WriteBuffer(states.Memory(), states.GetSize());
}

void TMiraMes::LoadFromStream(TStream& s, int32_t version) {
  TMiraControl::LoadFromStream(s, version);
  word_.LoadSettings(s, version);
  text_delay_rate_ = word_.TextDelay;
  // Clears references and history left from before, because older records do not contain a
  // history.
  mes_data_ = {};
  const int32_t n = StreamReadCount(s, 20);  // a name, an index, a number and a size each
  mes_data_.references.resize(size_t(n));
  for (auto& r : mes_data_.references) r.page_name = CheckedReadStr(s);
  for (auto& r : mes_data_.references) r.command_index = CheckedReadInt(s);
  for (auto& r : mes_data_.references) r.page_number = CheckedReadInt(s);
  for (auto& r : mes_data_.references) {
    r.width = CheckedReadInt(s);
    r.height = CheckedReadInt(s);
  }
  // Records of version 112 or lower have no history and no history offset, so the history stays
  // empty and history_offset_ keeps its value.
  if (version > 112) mes_data_.history.LoadFromStream(s, version);
  continuous_ = CheckedReadByte(s) != 0;
  if (version > 112) history_offset_ = CheckedReadInt(s);
  const std::string text = CheckedReadStr(s);
  const int32_t page_index = CheckedReadInt(s);
  const int32_t scroll_y = CheckedReadInt(s);
  reserved_int_ = CheckedReadInt(s);
  for (std::string& r : reserved_str_) r = CheckedReadStr(s);
  for (std::string* h : {&on_playing_, &on_play_start_, &on_play_end_, &on_link_, &on_notify_}) *h = CheckedReadStr(s);
  // Word events are on only while a notify handler is set.
  word_.EventsEnabled = !on_notify_.empty();
  paused_ = CheckedReadByte(s) != 0;
  text_paused_ = CheckedReadByte(s) != 0;
  // The saved rate replaces the one taken from the word settings at 255 and is given back to the
  // word.
  text_delay_rate_ = CheckedReadInt(s);
  word_.TextDelay = text_delay_rate_;
  mode_ = CheckedReadByte(s);
  page_name_ = CheckedReadStr(s);
  command_index_ = CheckedReadInt(s);
  // Fields added in later versions keep their current values when an older record lacks them.
  if (version > 103) on_idle_ = CheckedReadStr(s);
  if (version >= 120) capture_link_ = CheckedReadByte(s) != 0;
  const int32_t state_size = CheckedReadInt(s);
  if (state_size < 0) throw EDataError("データが壊れています: メッセージの状態の大きさが不正です");
  NeedBytes(s, state_size);
  TMemoryStream states;
  states.SetSize(state_size);
  // The states are read whole before the pages are rebuilt, so the position in the main stream
  // does not depend on whether they fit the pages.
  s.ReadBuffer(states.Memory(), state_size);

  // The pages again, without PR_ONPLAYSTART and without touching the history or read marks.
  const uint8_t mode = mode_;
  const std::string page_name = page_name_;
  // mode_ and page_name_ are held aside and cleared during the rebuild, then restored at 305.
  mode_ = 0;
  page_name_.clear();
  // With no references and no history, the saved literal text is laid out whole.
  if (mes_data_.Empty()) {
    text_ = text;
    LayOutText(SplitMessageLines(text), 0, -1);
  } else {
    pages_.clear();
    pieces_.clear();
    BuildPages();
  }
  mode_ = mode;
  page_name_ = page_name;
  start_delay_ = 0;
  relayout_pending_ = false;
  // If the text now has fewer pages than the saved index needs, for example a saved index of 3
  // with only two pages, nothing is shown (-1).
  page_index_ = page_index >= 0 && page_index < PageCount() ? page_index : -1;
  scroll_y_ = scroll_y;
  if (TWdPage* p = ShownPage()) {
    p->ResetReveal();
    p->Render(true);
  }
  states.SetPosition(0);
  if (pieces_.empty()) {
    try {
      // When the states run out or fail to read, the pages already set keep their states and the
      // rest stay reset. States beyond the last page are ignored.
      for (auto& p : pages_) ReadPageState(states, p.get());
    } catch (const EDataError&) {
      // States that do not match the pages leave the rest of them starting over.
    }
  }
  // true keeps the alphas just restored from the states.
  RestartShownPage(true);
  Invalidate();
}

}  // namespace mira
