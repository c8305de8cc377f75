// The attribute state of the markup's second pass: stacks that never pop below their bottom
// value, so that an extra closing tag keeps the defaults.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mira {

template <class T>
class TValueStack {
 public:
  explicit TValueStack(T Bottom) : items_{std::move(Bottom)} {}
  const T& Top() const { return items_.back(); }
  void Push(T V) { items_.push_back(std::move(V)); }
  void Pop() {
    if (items_.size() > 1) items_.pop_back();
  }

 private:
  std::vector<T> items_;
};

using TIntStack = TValueStack<int32_t>;
using TStrStack = TValueStack<std::string>;
using TAlignStack = TValueStack<uint8_t>;

struct TTagValList {
  explicit TTagValList(int32_t DefaultWait) : Wait(DefaultWait) {}
  TIntStack Size{0}, Color{-1}, BorderColor{-1}, ShadowColor{-1};
  TStrStack FontName{std::string()};
  TIntStack Border{-1}, Shadow{-1};
  TIntStack Wait;
  TAlignStack Align{1};
  uint8_t Style = 0;
  bool NoBreak = false;
  std::string Ruby;
  std::string Link;
};

}  // namespace mira
