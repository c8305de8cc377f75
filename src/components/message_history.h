// The message history: every page a message window has shown, in one of two kinds. The simple
// kind (no history width in the format) keeps references (script page, command, page number,
// window size); the detailed kind keeps laid-out entries of the text. One history per process;
// kept in each saved game.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "data/stream.h"

namespace mira {

// One page of the simple kind. The page name is empty when it equals the previous entry's.
struct THistoryOldData {
  std::string page_name;
  int32_t command_index = 0, page_number = 0, width = 0, height = 0;
};

// One entry of the detailed kind: laid-out pieces of command texts.
struct TMiraHistData {
  struct Item {
    std::string page_name;  // empty when equal to the previous item's
    int32_t command_index = 0, first_position = 0, last_position = 0, height = 0;
    std::string extra_lines;
  };
  std::vector<Item> items;
  int32_t total_height = 0;

  void SaveToStream(TStream& s) const;
  void LoadFromStream(TStream& s, int32_t version);
};

class TMiraNewHistory {
 public:
  // The history format: font height, border width, shadow offset, width, height, line spacing.
  // A width of 0 selects the simple kind.
  std::array<int32_t, 6> format{};
  int32_t max_count = 0;  // "@HistoryMaxCount"; 0: unlimited

  bool Simple() const { return format[3] == 0; }
  // The page a window leaves; recorded when that window flushes it.
  void SetPending(const std::string& window, const std::string& page_name, const std::string& extra_lines,
                  int32_t page_number, int32_t last_position, int32_t first_position, int32_t command_index,
                  int32_t window_width, int32_t window_height);
  // Records the pending page of that window. The simple kind appends a reference; the detailed
  // kind lays the page's text out in the history format and keeps its pieces. True when that
  // window had a pending page.
  bool Flush(const std::string& window);
  int32_t Count() const;
  int32_t TotalCount() const;
  void Clear();

  const std::vector<THistoryOldData>& OldEntries() const { return old_entries_; }
  const std::vector<TMiraHistData>& Entries() const { return entries_; }

  // The form inside a saved game (written as the newest version). Damaged data raises
  // EDataError and leaves the history empty.
  void SaveToStream(TStream& s) const;
  void LoadFromStream(TStream& s, int32_t version);

 private:
  void TrimToMaxCount();
  void FlushDetailed();

  std::vector<THistoryOldData> old_entries_;
  std::string last_name_;  // the last name the simple entries stored: the next equal one stores none
  std::vector<TMiraHistData> entries_;
  std::string pending_page_, pending_window_, pending_extra_lines_;
  int32_t pending_command_ = 0, pending_number_ = 0, pending_width_ = 0, pending_height_ = 0;
  int32_t pending_first_ = 0, pending_last_ = 0;
};

// The process's history.
TMiraNewHistory& MessageHistory();

class TParamCollection;
// "@HistoryCount" (read-only) and "@HistoryMaxCount" answered from `history`.
void RegisterHistoryValues(TParamCollection& store, TMiraNewHistory& history);

}  // namespace mira
