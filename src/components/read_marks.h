// The read marks: which pages of which script commands the reader has seen to the end, so that
// scripts can skip text already read. One list per process; kept in the status data.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "data/stream.h"

namespace mira {

class TMiraReadList {
 public:
  // The page a window shows; it becomes read when the window commits it (the page revealed
  // completely). A later SetPending replaces the pending mark.
  void SetPending(const std::string& window, const std::string& page_name, int32_t page_number, int32_t command_index);
  // Marks the pending page read when that window has just completed exactly that page: a page
  // left before it finished is never marked by the completion of another.
  void Commit(const std::string& window, const std::string& page_name, int32_t command_index, int32_t page_number);
  bool IsRead(const std::string& page_name, int32_t command_index, int32_t page_number) const;
  void Clear();
  int64_t Count() const;

  // int32 record count; per record the page name, int32 n, n command indices, n page numbers.
  // Damaged data raises EDataError and leaves the list empty.
  void SaveToStream(TStream& s) const;
  void LoadFromStream(TStream& s);

 private:
  struct Record {
    std::string page_name;
    std::vector<int32_t> commands, pages;  // in the order they were read (the stored order)
    std::unordered_set<uint64_t> pairs;
  };
  static uint64_t Pair(int32_t command, int32_t page) { return uint64_t(uint32_t(command)) << 32 | uint32_t(page); }
  void Add(Record& r, int32_t command, int32_t page);

  std::vector<Record> records_;
  std::unordered_map<std::string, size_t> index_;  // page name -> record
  std::string pending_window_, pending_page_;
  int32_t pending_command_ = 0, pending_number_ = 0;
};

// The process's list.
TMiraReadList& ReadList();

}  // namespace mira
