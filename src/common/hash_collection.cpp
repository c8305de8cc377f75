/*
 * Keeps owned items in a vector, each storing its own index, and chains them into 256 buckets
 * through their next_ pointers so a name is found without a full scan. Add, Rename and Delete keep
 * both structures in step: Link pushes an item onto the head of its bucket's chain, and Unlink
 * walks that chain to take it out.
 */
#include "common/hash_collection.h"

#include "common/cp932.h"

namespace mira {

namespace {
uint8_t LowerByte(std::string_view s, size_t i) {
  // Only ASCII capitals change, and never the second byte of a double-byte character.
  uint8_t b = uint8_t(s[i]);
  // The trail-byte check matters only past byte 0, which always starts a character.
  if (b >= 'A' && b <= 'Z' && !(i > 0 && IsTrailByteAt(s, i))) b = uint8_t(b + 32);
  return b;
}
}  // namespace

uint8_t THashCollection::Bucket(std::string_view name) {
  size_t len = name.size();
  uint32_t h = uint32_t(len) * 16u;
  // Case-folded bytes keep case variants of a name in one bucket: "Ab" gives 32 + 97 + 97 = 226.
  if (len >= 2) h += LowerByte(name, len - 2) + LowerByte(name, 0);
  return uint8_t(h & 0xFF);
}

THashCollectionItem* THashCollection::Add(std::unique_ptr<THashCollectionItem> item, std::string_view name) {
  THashCollectionItem* p = item.get();
  p->name_.assign(name);
  p->index_ = int32_t(items_.size());
  items_.push_back(std::move(item));
  Link(p);
  return p;
}

void THashCollection::Rename(THashCollectionItem* item, std::string_view name) {
  Unlink(item);
  item->name_.assign(name);
  Link(item);
}

void THashCollection::Delete(int32_t index) {
  if (index < 0 || size_t(index) >= items_.size()) return;
  Unlink(items_[size_t(index)].get());
  items_.erase(items_.begin() + index);
  // The later items shift down by one, so their stored indexes are renumbered.
  for (size_t i = size_t(index); i < items_.size(); ++i) items_[i]->index_ = int32_t(i);
}

void THashCollection::Clear() {
  items_.clear();
  for (auto& head : heads_) head = nullptr;
}

int32_t THashCollection::IndexOf(std::string_view name) const {
  const THashCollectionItem* item = Find(name);
  return item ? item->index_ : -1;
}

THashCollectionItem* THashCollection::Find(std::string_view name) const {
  for (THashCollectionItem* p = heads_[Bucket(name)]; p; p = p->next_)
    if (SameText(p->name_, name)) return p;
  return nullptr;
}

void THashCollection::Link(THashCollectionItem* item) {
  item->bucket_ = Bucket(item->name_);
  item->next_ = heads_[item->bucket_];
  heads_[item->bucket_] = item;
}

void THashCollection::Unlink(THashCollectionItem* item) {
  THashCollectionItem** link = &heads_[item->bucket_];
  while (*link && *link != item) link = &(*link)->next_;
  // An item that is not found in its chain is left as it is.
  if (*link) *link = item->next_;
  item->next_ = nullptr;
}

}  // namespace mira
