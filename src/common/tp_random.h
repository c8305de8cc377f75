// The program's generator: state := state * 5 + constant (mod 2^32). The plain mode scrambles
// archive directories; the permutation mode hands out 0..n-1 in a shuffled order.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace mira {

class TTpRandom {
 public:
  explicit TTpRandom(uint32_t constant, uint32_t state = 0) : state_(state), constant_(constant) {}

  uint32_t Next() {
    state_ = state_ * 5u + constant_;
    return state_;
  }
  uint32_t State() const { return state_; }

  // Permutation mode: Reset(n) fills the list with 0..n-1; NextUnique steps the generator and
  // removes and returns element (state mod remaining count). Returns -1 when the list is empty.
  void Reset(int32_t n);
  int32_t NextUnique();
  size_t Remaining() const { return list_.size(); }

 private:
  uint32_t state_;
  uint32_t constant_;
  std::vector<int32_t> list_;
};

}  // namespace mira
