// A string list filled by splitting one line at a separator (TAB by default), never at the
// second byte of a double-byte character.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace mira {

class TTabStrings {
 public:
  // Two adjacent separators give an empty item; a separator at the end adds none; an empty
  // line gives no items.
  void SetLine(std::string_view line, char separator = '\t');
  size_t Count() const { return items_.size(); }
  const std::string& operator[](size_t i) const { return items_[i]; }
  const std::vector<std::string>& Items() const { return items_; }

 private:
  std::vector<std::string> items_;
};

}  // namespace mira
