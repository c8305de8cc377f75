/*
 * Keeps the process-wide read marks. A window sets a pending page, and Commit adds it only when
 * that same window reports completing that exact page name, command and number. Each page name
 * maps through index_ to one Record. The record's pairs set packs command and page into one 64-bit
 * key for lookups and to reject duplicates, while its two vectors keep the order used when saving.
 */
#include "components/read_marks.h"

#include "common/error.h"
#include "data/encodings.h"
#include "data/stream_check.h"

namespace mira {

TMiraReadList& ReadList() {
  static TMiraReadList list;
  return list;
}

void TMiraReadList::SetPending(const std::string& window, const std::string& page_name, int32_t page_number,
                               int32_t command_index) {
  pending_window_ = window;
  pending_page_ = page_name;
  pending_number_ = page_number;
  pending_command_ = command_index;
}

void TMiraReadList::Add(Record& r, int32_t command, int32_t page) {
  // A pair already present is ignored, so both vectors stay in step with pairs and Count counts
  // each mark once.
  if (!r.pairs.insert(Pair(command, page)).second) return;
  r.commands.push_back(command);
  r.pages.push_back(page);
}

void TMiraReadList::Commit(const std::string& window, const std::string& page_name, int32_t command_index,
                           int32_t page_number) {
  if (pending_page_.empty() || window != pending_window_) return;
  if (page_name != pending_page_ || command_index != pending_command_ || page_number != pending_number_) return;
  // emplace inserts only an unseen name, mapping it to the index that the record about to be
  // pushed will have.
  auto [it, added] = index_.emplace(pending_page_, records_.size());
  if (added) records_.push_back({pending_page_, {}, {}, {}});
  Add(records_[it->second], pending_command_, pending_number_);
  // Clearing the pending page makes a repeated Commit do nothing until SetPending is called again.
  pending_page_.clear();
}

bool TMiraReadList::IsRead(const std::string& page_name, int32_t command_index, int32_t page_number) const {
  auto it = index_.find(page_name);
  return it != index_.end() && records_[it->second].pairs.count(Pair(command_index, page_number)) > 0;
}

int64_t TMiraReadList::Count() const {
  int64_t n = 0;
  for (const Record& r : records_) n += int64_t(r.commands.size());
  return n;
}

void TMiraReadList::Clear() {
  records_.clear();
  index_.clear();
  pending_page_.clear();
}

void TMiraReadList::SaveToStream(TStream& s) const {
  StreamWriteInt(s, int32_t(records_.size()));
  for (const Record& r : records_) {
    StreamWriteStr(s, r.page_name);
    StreamWriteInt(s, int32_t(r.commands.size()));
    for (int32_t c : r.commands) StreamWriteInt(s, c);
    for (int32_t p : r.pages) StreamWriteInt(s, p);
  }
}

void TMiraReadList::LoadFromStream(TStream& s) {
  Clear();
  try {
    const int32_t count = StreamReadCount(s, 8);  // a name and a count each
    for (int32_t i = 0; i < count; ++i) {
      const std::string name = CheckedReadStr(s);
      // Each mark is two int32 values, 8 bytes, so a count larger than the remaining bytes fails
      // before the vectors are sized.
      const int32_t n = StreamReadCount(s, 8);
      std::vector<int32_t> commands(static_cast<size_t>(n)), pages(static_cast<size_t>(n));
      for (int32_t& c : commands) c = CheckedReadInt(s);
      for (int32_t& p : pages) p = CheckedReadInt(s);
      // A name stored twice (a damaged or hand-made list) joins its first record.
      auto [it, added] = index_.emplace(name, records_.size());
      if (added) records_.push_back({name, {}, {}, {}});
      Record& r = records_[it->second];
      r.pairs.reserve(r.pairs.size() + size_t(n));
      for (int32_t k = 0; k < n; ++k) Add(r, commands[size_t(k)], pages[size_t(k)]);
    }
  } catch (...) {
    // The catch takes every exception, so a failed allocation also leaves the list empty before
    // the exception is rethrown.
    Clear();
    throw;
  }
}

}  // namespace mira
