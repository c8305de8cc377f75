/*
 * Keeps the single process-wide message history and moves pages into it. A window announces the
 * page it leaves with SetPending, and a later Flush from that same window turns the page into an
 * entry: a reference in the simple kind, or laid-out pieces in the detailed kind. TrimToMaxCount
 * then drops the oldest entries. Only one page is pending at a time, and a Flush from another
 * window leaves it waiting. Both kinds store a page name only where it changes, so readers carry
 * the last name forward. The whole state round-trips through saved games.
 */
#include "components/message_history.h"

#include <algorithm>

#include "common/cp932.h"
#include "components/component_context.h"
#include "components/message_window.h"
#include "expr/sys_func_man.h"
#include "text/font_pixel.h"
#include "text/markup_word.h"
#include "text/text_page.h"
#include "common/error.h"
#include "data/encodings.h"
#include "data/stream_check.h"
#include "expr/param_collection.h"
#include "expr/param_system.h"

namespace mira {

TMiraNewHistory& MessageHistory() {
  static TMiraNewHistory history;
  return history;
}

void RegisterHistoryValues(TParamCollection& store, TMiraNewHistory& history) {
  TMiraNewHistory* h = &history;
  // Both callbacks hold a pointer to the history, which must outlive the store; value 8 gets only
  // a reader, value 43 a reader and a writer. TotalCount is the entry count in the simple kind but
  // a sum of pixel heights in the detailed kind.
  store.SetSysValue(8, std::make_unique<TIntCallbackValue>([h] { return h->TotalCount(); }));
  store.SetSysValue(43, std::make_unique<TIntCallbackValue>([h] { return h->max_count; },
                                                            [h](int32_t n) { h->max_count = n; }));
}

void TMiraHistData::SaveToStream(TStream& s) const {
  StreamWriteInt(s, int32_t(items.size()));
  for (const Item& i : items) {
    StreamWriteStr(s, i.page_name);
    StreamWriteInt(s, i.command_index);
    StreamWriteInt(s, i.first_position);
    StreamWriteInt(s, i.last_position);
    StreamWriteInt(s, i.height);
    StreamWriteStr(s, i.extra_lines);
  }
  StreamWriteInt(s, total_height);
}

void TMiraHistData::LoadFromStream(TStream& s, int32_t version) {
  // Items from any earlier load are dropped first.
  items.clear();
  int32_t n = StreamReadCount(s, 20);
  for (int32_t k = 0; k < n; ++k) {
    Item i;
    i.page_name = CheckedReadStr(s);
    i.command_index = CheckedReadInt(s);
    i.first_position = CheckedReadInt(s);
    i.last_position = CheckedReadInt(s);
    i.height = CheckedReadInt(s);
    // Records of version 123 or older have no extra lines, so their items keep an empty string.
    if (version > 123) i.extra_lines = CheckedReadStr(s);
    items.push_back(std::move(i));
  }
  total_height = CheckedReadInt(s);
}

void TMiraNewHistory::SetPending(const std::string& window, const std::string& page_name, const std::string& extra_lines,
                                 int32_t page_number, int32_t last_position, int32_t first_position,
                                 int32_t command_index, int32_t window_width, int32_t window_height) {
  pending_window_ = window;
  pending_page_ = page_name;
  pending_extra_lines_ = extra_lines;
  pending_number_ = page_number;
  pending_last_ = last_position;
  pending_first_ = first_position;
  pending_command_ = command_index;
  // Without a history format the entry keeps the window's size and the page number.
  if (format[0] == 0) {
    // When the format font height is set, the size of an earlier pending page stays unchanged.
    pending_width_ = window_width;
    pending_height_ = window_height;
  }
}

bool TMiraNewHistory::Flush(const std::string& window) {
  // Only the window that set the pending page can flush it. Any other window gets false, and the
  // page stays pending.
  if (pending_page_.empty() || window != pending_window_) return false;
  if (Simple()) {
    THistoryOldData e;
    // The name is stored only when it differs from the last one stored. Two pages of one script
    // page in a row give the second an empty name, and last_name_ moves only when a name is
    // stored.
    e.page_name = SameText(last_name_, pending_page_) ? std::string() : pending_page_;
    if (!e.page_name.empty()) last_name_ = e.page_name;
    e.command_index = pending_command_;
    e.page_number = pending_number_;
    e.width = pending_width_;
    e.height = pending_height_;
    old_entries_.push_back(std::move(e));
  } else {
    FlushDetailed();
  }
  TrimToMaxCount();
  // Clearing the pending page makes a second Flush return false; TMiraMes::Rebuild uses this to
  // tell whether its shown page was already recorded.
  pending_page_.clear();
  return true;
}

// The pending page laid out in the history's format; each resulting page joins the last entry
// while that entry still has room for it, else starts a new one.
void TMiraNewHistory::FlushDetailed() {
  std::string text;
  if (!FindMessageText(pending_page_, pending_command_, text)) return;  // a page the game does not have
  TTpWord w;
  w.Glyphs = &TFontPixelManager::Instance();
  if (TSysFuncMan* f = ComponentSysFuncs()) w.SysFuncs = f, w.Vars = &f->Vars();
  // A font height of 0 or less keeps the word's own default.
  w.FontHeight = format[0] > 0 ? format[0] : w.FontHeight;
  w.Border = format[1], w.Shadow = format[2];
  w.SetWidth(format[3]);
  w.Height = format[4];
  w.LineSpace = format[5];
  try {
    w.SetText(SplitMessageLines(text));
  } catch (const EMiraError&) {
    return;
  }
  w.ExpandVars(0, -1);
  if (w.Count() == 0) return;
  // An out-of-range last position means the end of the text, and first is clamped into 0..last.
  // With 40 glyphs, a last of -1 becomes 39 and a first of 50 becomes 39.
  int32_t last = pending_last_ < 0 || pending_last_ >= w.Count() ? w.Count() - 1 : pending_last_;
  int32_t first = std::clamp(pending_first_, 0, last);
  std::vector<std::unique_ptr<TWdPage>> pages;
  w.Layout(pages, first, last);
  for (const auto& p : pages) {
    int32_t h = 0;
    // A page's height is its lowest row bottom; a page with no rows adds 0.
    for (const auto& row : p->Rows) h = std::max(h, row->Y + row->Height);
    // A new entry starts when the piece plus one line spacing would pass the format height, summed
    // in 64 bits. With height 400, an entry at 350 and a piece of 40 with spacing 12 reach 402, so
    // the piece opens a new entry.
    if (entries_.empty() || int64_t(entries_.back().total_height) + h + format[5] > format[4]) entries_.emplace_back();
    TMiraHistData& e = entries_.back();
    // A name is stored only where it differs from the item before it.
    std::string previous;
    // The loop stops at the nearest earlier item that carries a name.
    for (auto it = e.items.rbegin(); it != e.items.rend() && previous.empty(); ++it) previous = it->page_name;
    // An empty entry always stores the name, so each entry's first item carries its name and can
    // be read without the entries before it. That lets trimming drop whole entries.
    const bool same = !e.items.empty() && (previous.empty() || SameText(previous, pending_page_));
    e.items.push_back({same ? std::string() : pending_page_, pending_command_, p->FirstGlyph, p->LastGlyph, h,
                       pending_extra_lines_});
    e.total_height += h;
  }
}

void TMiraNewHistory::TrimToMaxCount() {
  // A max_count of 0 or less keeps everything. Otherwise the oldest entries go first, and the
  // detailed kind counts entries, not items.
  if (max_count <= 0) return;
  if (Simple()) {
    while (int32_t(old_entries_.size()) > max_count) {
      // The entry that follows the removed one takes over its name when it relied on it.
      if (old_entries_.size() > 1 && old_entries_[1].page_name.empty()) old_entries_[1].page_name = old_entries_[0].page_name;
      old_entries_.erase(old_entries_.begin());
    }
  } else {
    while (int32_t(entries_.size()) > max_count) entries_.erase(entries_.begin());
  }
}

int32_t TMiraNewHistory::Count() const { return Simple() ? int32_t(old_entries_.size()) : int32_t(entries_.size()); }

int32_t TMiraNewHistory::TotalCount() const {
  if (Simple()) return int32_t(old_entries_.size());
  int64_t sum = 0;
  for (const TMiraHistData& e : entries_) sum += e.total_height;
  // Heights are summed in 64 bits and capped, so a sum above INT32_MAX reports INT32_MAX rather
  // than wrapping negative.
  return int32_t(std::min<int64_t>(sum, INT32_MAX));
}

void TMiraNewHistory::Clear() {
  // format and max_count are settings and survive a Clear.
  old_entries_.clear();
  last_name_.clear();
  entries_.clear();
  pending_page_.clear();
}

void TMiraNewHistory::SaveToStream(TStream& s) const {
  // The newest layout is always written, in the field order LoadFromStream reads for versions
  // above 123.
  StreamWriteInt(s, int32_t(old_entries_.size()));
  for (const THistoryOldData& e : old_entries_) {
    StreamWriteStr(s, e.page_name);
    StreamWriteInt(s, e.command_index);
    StreamWriteInt(s, e.page_number);
    StreamWriteInt(s, e.width);
    StreamWriteInt(s, e.height);
  }
  StreamWriteStr(s, pending_page_);
  StreamWriteInt(s, pending_command_);
  StreamWriteInt(s, pending_number_);
  StreamWriteInt(s, pending_width_);
  StreamWriteInt(s, pending_height_);
  StreamWriteStr(s, pending_window_);
  StreamWriteInt(s, max_count);
  for (int32_t v : format) StreamWriteInt(s, v);
  StreamWriteInt(s, pending_first_);
  StreamWriteInt(s, pending_last_);
  StreamWriteInt(s, int32_t(entries_.size()));
  for (const TMiraHistData& e : entries_) e.SaveToStream(s);
  StreamWriteStr(s, pending_extra_lines_);
}

void TMiraNewHistory::LoadFromStream(TStream& s, int32_t version) {
  Clear();
  try {
    // Before version 113 the record starts with an extra string, which is read and dropped.
    if (version < 113) CheckedReadStr(s);  // a field of old saves that nothing uses
    int32_t n = StreamReadCount(s, 20);
    // Entries are allocated from the count first, then filled in place by whichever layout the
    // version uses.
    old_entries_.resize(size_t(n));
    if (version > 112) {
      for (THistoryOldData& e : old_entries_) {
        e.page_name = CheckedReadStr(s);
        e.command_index = CheckedReadInt(s);
        e.page_number = CheckedReadInt(s);
        e.width = CheckedReadInt(s);
        e.height = CheckedReadInt(s);
      }
    } else {  // names first, then the indices, the page numbers and the sizes
      for (THistoryOldData& e : old_entries_) e.page_name = CheckedReadStr(s);
      for (THistoryOldData& e : old_entries_) e.command_index = CheckedReadInt(s);
      for (THistoryOldData& e : old_entries_) e.page_number = CheckedReadInt(s);
      for (THistoryOldData& e : old_entries_) {
        e.width = CheckedReadInt(s);
        e.height = CheckedReadInt(s);
      }
    }
    // last_name_ is rebuilt as the last non-empty name, so the next simple Flush compares against
    // the name a reader would carry forward.
    for (const THistoryOldData& e : old_entries_)
      if (!e.page_name.empty()) last_name_ = e.page_name;
    pending_page_ = CheckedReadStr(s);
    pending_command_ = CheckedReadInt(s);
    pending_number_ = CheckedReadInt(s);
    pending_width_ = CheckedReadInt(s);
    pending_height_ = CheckedReadInt(s);
    pending_window_ = CheckedReadStr(s);
    // Records of version 112 or older carry no max_count, format or detailed entries. max_count
    // and format keep the values they had before the load, since Clear leaves them.
    if (version > 112) {
      max_count = CheckedReadInt(s);
      for (int32_t& v : format) v = CheckedReadInt(s);
      pending_first_ = CheckedReadInt(s);
      pending_last_ = CheckedReadInt(s);
      int32_t m = StreamReadCount(s, 8);
      entries_.resize(size_t(m));
      for (TMiraHistData& e : entries_) e.LoadFromStream(s, version);
    }
    if (version > 123) pending_extra_lines_ = CheckedReadStr(s);
  } catch (...) {
    // Any exception, not only a read error, empties the history before it propagates.
    Clear();
    throw;
  }
}

}  // namespace mira
