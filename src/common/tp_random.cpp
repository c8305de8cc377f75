/*
 * Each NextUnique call steps the generator once and removes its pick, so after Reset(n) the next n
 * calls return each of 0..n-1 exactly once.
 */
#include "common/tp_random.h"

namespace mira {

void TTpRandom::Reset(int32_t n) {
  list_.clear();
  if (n <= 0) return;
  list_.reserve(size_t(n));
  for (int32_t i = 0; i < n; ++i) list_.push_back(i);
}

int32_t TTpRandom::NextUnique() {
  if (list_.empty()) return -1;
  uint32_t k = Next() % uint32_t(list_.size());
  int32_t value = list_[k];
  list_.erase(list_.begin() + k);
  return value;
}

}  // namespace mira
