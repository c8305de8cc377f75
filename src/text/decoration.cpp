/*
 * Keeps one shared record for each distinct look. Acquire finds a record by a byte key built from
 * every look field, or creates one. Release counts users down and marks a record Removed at zero.
 * Items compacts the store and rebuilds the live list and index map whenever something changed.
 * AppendStored adds records without sharing, and DropUnused removes those left uncounted.
 */
#include "text/decoration.h"

#include <algorithm>

namespace mira {

std::string TDecorateList::Key(const TDecorate& d) {
  std::string k;
  k.reserve(40 + d.FontName.size() + d.Ruby.size());
  for (int32_t v : {d.Color, d.BorderColor, d.ShadowColor, d.Size, d.Border, d.Shadow, int32_t(d.FontName.size())})
    k.append(reinterpret_cast<const char*>(&v), sizeof v);
  k += char(d.Style);
  k += char(d.NoBreak);
  k += d.FontName;
  k += d.Ruby;
  return k;
}

TDecorate* TDecorateList::Acquire(const TDecorate& Look) {
  std::string key = Key(Look);
  auto it = by_look_.find(key);
  if (it != by_look_.end()) {
    ++it->second->RefCount;
    return it->second;
  }
  auto d = std::make_unique<TDecorate>(Look);
  d->RefCount = 1;
  d->Removed = false;
  TDecorate* p = d.get();
  store_.push_back(std::move(d));
  by_look_.emplace(std::move(key), p);
  dirty_ = true;
  return p;
}

void TDecorateList::Release(TDecorate* d) {
  // A record already Removed is ignored, so a second release neither lowers its count again nor
  // counts it dead twice.
  if (d == nullptr || d->Removed) return;
  if (--d->RefCount > 0) return;
  d->Removed = true;
  auto it = by_look_.find(Key(*d));
  // The map may point at an earlier record of the same look, which must stay findable.
  if (it != by_look_.end() && it->second == d) by_look_.erase(it);
  ++dead_;
  dirty_ = true;
  // Records go in batches, so that freeing the glyphs of a long text one by one stays linear.
  if (dead_ * 2 > store_.size()) Items();
}

TDecorate* TDecorateList::Change(TDecorate* d, const TDecorate& Look) {
  // An unchanged look keeps the record and its count as they are.
  if (d != nullptr && d->SameLook(Look)) return d;
  TDecorate* n = Acquire(Look);
  Release(d);
  return n;
}

TDecorate* TDecorateList::AppendStored(const TDecorate& Look) {
  auto d = std::make_unique<TDecorate>(Look);
  d->RefCount = 0;
  d->Removed = false;
  TDecorate* p = d.get();
  store_.push_back(std::move(d));
  by_look_.emplace(Key(*p), p);  // the first record of a look is the one shared
  dirty_ = true;
  return p;
}

void TDecorateList::DropUnused() {
  for (auto& d : store_)
    if (!d->Removed && d->RefCount <= 0) {
      d->Removed = true;
      auto it = by_look_.find(Key(*d));
      if (it != by_look_.end() && it->second == d.get()) by_look_.erase(it);
      dirty_ = true;
    }
  Items();
}

void TDecorateList::Clear() {
  store_.clear();
  live_.clear();
  index_.clear();
  by_look_.clear();
  dead_ = 0;
  dirty_ = false;
}

const std::vector<TDecorate*>& TDecorateList::Items() {
  if (!dirty_) return live_;
  // Removed records are destroyed only here, at compaction.
  std::erase_if(store_, [](const std::unique_ptr<TDecorate>& d) { return d->Removed; });
  dead_ = 0;
  live_.clear();
  index_.clear();
  for (auto& d : store_) {
    index_.emplace(d.get(), int32_t(live_.size()));
    live_.push_back(d.get());
  }
  dirty_ = false;
  return live_;
}

int32_t TDecorateList::IndexOf(const TDecorate* d) {
  Items();
  auto it = index_.find(d);
  return it == index_.end() ? -1 : it->second;
}

}  // namespace mira
