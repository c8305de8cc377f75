#include "components/read_marks.h"

#include "common/error.h"
#include "data/encodings.h"
#include "data/stream_check.h"

namespace mira {

TMiraReadList& ReadList() {
  static TMiraReadList list;
  return list;
}

TMiraReadList::Record* TMiraReadList::Find(const std::string& page_name) {
  for (Record& r : records_)
    if (r.page_name == page_name) return &r;
  return nullptr;
}

const TMiraReadList::Record* TMiraReadList::Find(const std::string& page_name) const {
  return const_cast<TMiraReadList*>(this)->Find(page_name);
}

void TMiraReadList::SetPending(const std::string& window, const std::string& page_name, int32_t page_number,
                               int32_t command_index) {
  pending_window_ = window;
  pending_page_ = page_name;
  pending_number_ = page_number;
  pending_command_ = command_index;
}

void TMiraReadList::Commit(const std::string& window) {
  if (pending_page_.empty() || window != pending_window_) return;
  Record* r = Find(pending_page_);
  if (!r) {
    records_.push_back({pending_page_, {}, {}});
    r = &records_.back();
  }
  if (!IsRead(pending_page_, pending_command_, pending_number_)) {
    r->commands.push_back(pending_command_);
    r->pages.push_back(pending_number_);
  }
  pending_page_.clear();
}

bool TMiraReadList::IsRead(const std::string& page_name, int32_t command_index, int32_t page_number) const {
  const Record* r = Find(page_name);
  if (!r) return false;
  for (size_t i = 0; i < r->commands.size(); ++i)
    if (r->commands[i] == command_index && r->pages[i] == page_number) return true;
  return false;
}

void TMiraReadList::Clear() {
  records_.clear();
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
      Record r;
      r.page_name = CheckedReadStr(s);
      const int32_t n = StreamReadCount(s, 8);
      r.commands.resize(size_t(n));
      r.pages.resize(size_t(n));
      for (int32_t& c : r.commands) c = CheckedReadInt(s);
      for (int32_t& p : r.pages) p = CheckedReadInt(s);
      records_.push_back(std::move(r));
    }
  } catch (...) {
    Clear();
    throw;
  }
}

}  // namespace mira
