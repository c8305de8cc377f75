// A list that owns its objects: deleting an item or the list frees the objects.
#pragma once
#include <cstddef>
#include <memory>
#include <vector>

namespace mira {

// Items are held by unique_ptr; the raw pointers handed out stay valid until their item is deleted
// or extracted, or the list is cleared.
template <typename T>
class TObjList {
 public:
  size_t Count() const { return items_.size(); }
  T* operator[](size_t i) const { return items_[i].get(); }
  T* Add(std::unique_ptr<T> item) {
    items_.push_back(std::move(item));
    return items_.back().get();
  }
  void Insert(size_t i, std::unique_ptr<T> item) { items_.insert(items_.begin() + i, std::move(item)); }
  void Delete(size_t i) { items_.erase(items_.begin() + i); }
  // Removes the item without freeing it and hands ownership to the caller.
  std::unique_ptr<T> Extract(size_t i) {
    auto item = std::move(items_[i]);
    items_.erase(items_.begin() + i);
    return item;
  }
  // A linear search by address; -1 when the item is absent.
  ptrdiff_t IndexOf(const T* item) const {
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i].get() == item) return ptrdiff_t(i);
    return -1;
  }
  void Clear() { items_.clear(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<std::unique_ptr<T>> items_;
};

}  // namespace mira
