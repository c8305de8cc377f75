/*
 * Splits a line into items at each separator byte, stepping by whole characters so that the second
 * byte of a double-byte character never ends an item.
 */
#include "common/tab_strings.h"

#include "common/cp932.h"

namespace mira {

void TTabStrings::SetLine(std::string_view line, char separator) {
  items_.clear();
  size_t start = 0;
  for (size_t i = 0; i < line.size(); i += CharLen(line, i)) {
    if (line[i] != separator) continue;
    items_.emplace_back(line.substr(start, i - start));
    start = i + 1;
  }
  if (start < line.size()) items_.emplace_back(line.substr(start));
}

}  // namespace mira
