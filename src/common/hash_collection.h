// A collection of named items that keep their index, found by name through a 256-bucket hash.
// New and renamed items go to the head of their bucket's chain, so the newest of two equal
// names is found first.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mira {

class THashCollection;

class THashCollectionItem {
 public:
  virtual ~THashCollectionItem() = default;
  const std::string& Name() const { return name_; }
  int32_t Index() const { return index_; }

 private:
  friend class THashCollection;
  std::string name_;
  int32_t index_ = -1;
  uint8_t bucket_ = 0;
  THashCollectionItem* next_ = nullptr;  // next item of the same bucket
};

class THashCollection {
 public:
  THashCollection() = default;
  THashCollection(const THashCollection&) = delete;
  THashCollection& operator=(const THashCollection&) = delete;
  virtual ~THashCollection() = default;

  // ((length * 16) + (length >= 2 ? byte[length-2] + byte[0] : 0)) mod 256 of the lower-cased name.
  static uint8_t Bucket(std::string_view name);

  int32_t Count() const { return int32_t(items_.size()); }
  THashCollectionItem* Item(int32_t index) const { return items_[size_t(index)].get(); }

  // Appends the item under the given name and returns it.
  THashCollectionItem* Add(std::unique_ptr<THashCollectionItem> item, std::string_view name);
  void Rename(THashCollectionItem* item, std::string_view name);
  // Frees the item; every later item's index drops by one.
  void Delete(int32_t index);
  void Clear();

  // First match of its bucket's chain (case-insensitive), or -1.
  int32_t IndexOf(std::string_view name) const;
  THashCollectionItem* Find(std::string_view name) const;

 private:
  void Link(THashCollectionItem* item);
  void Unlink(THashCollectionItem* item);

  std::vector<std::unique_ptr<THashCollectionItem>> items_;
  THashCollectionItem* heads_[256] = {};
};

// Typed view for collections whose items are all of one class.
template <typename T>
class THashCollectionOf : public THashCollection {
 public:
  T* Item(int32_t index) const { return static_cast<T*>(THashCollection::Item(index)); }
  T* Find(std::string_view name) const { return static_cast<T*>(THashCollection::Find(name)); }
  T* Add(std::unique_ptr<T> item, std::string_view name) {
    return static_cast<T*>(THashCollection::Add(std::move(item), name));
  }
};

}  // namespace mira
