/*
 * Keeps the script's named variables: each item sits in items_ (its position is its index_) and on
 * one hash chain chosen by NameBucket of its name, and lookup prefers a local of the current depth
 * over a global. Items are owned through raw pointers, except borrowed temporaries, which are
 * attached and detached but never deleted here. Every deletion path unhooks chains, renumbers
 * index_, unbinds TParamVar references to the freed item and keeps live_refs_ and live_temps_ in
 * step. Save forms write records per status flag with references after their targets, and reading
 * binds references by name only once every record is linked.
 */
#include "expr/param_collection.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>

#include "common/cp932.h"
#include "common/error.h"
#include "data/encodings.h"
#include "expr/param_system.h"
#include "expr/param_var.h"
#include "data/stream_check.h"

namespace mira {

// "____x" and "____" are temporaries; "___x" is not.
bool IsTempName(std::string_view name) { return name.size() >= 4 && name.substr(0, 4) == "____"; }

// One counter shared by every collection, so each call returns a distinct number; the first call
// returns 1.
uint64_t TParamCollection::NextGeneration() {
  static std::atomic<uint64_t> counter{0};
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

namespace {
// Kind 0 gives an unbound reference and 1..4 a scalar default; any other code raises, so callers
// reading stored kinds reject larger codes first.
std::unique_ptr<TCustomParam> NewVariableValue(uint8_t kind) {
  if (kind == PT_NONE) return std::make_unique<TParamVar>();
  auto v = NewParam(kind);
  if (!v) throw EMiraError("内部エラー");
  return v;
}
}  // namespace

// System values take indices 0..kSysValueCount-1 in number order, each a TParamSystem tied to this
// collection; sys_values_ starts with kSysValueCount empty slots.
TParamCollection::TParamCollection() : sys_values_(kSysValueCount) {
  for (int32_t no = 0; no < kSysValueCount; ++no) {
    auto item = std::make_unique<TParamCollectionItem>();
    item->SetValue(std::make_unique<TParamSystem>(no, this));
    item->system_ = true;
    Link(std::move(item), kSysValueNames[no]);
  }
  RegisterCoreSysValues(*this);
}

TParamCollection::~TParamCollection() {
  // Borrowed temporaries belong to whoever attached them, so only owned items are freed.
  for (TParamCollectionItem* p : items_)
    if (!p->borrowed_) delete p;
}

// ---- chains -------------------------------------------------------------------------------

TParamCollectionItem* TParamCollection::Link(std::unique_ptr<TParamCollectionItem> owned, std::string_view name) {
  // A reference is counted in live_refs_ so UnbindReferencesTo does not skip its scan.
  TParamCollectionItem* item = owned.release();
  item->index_ = int32_t(items_.size());
  items_.push_back(item);
  Relink(item, name);
  if (item->value_ && item->value_->AsRef()) ++live_refs_;
  return item;
}

void TParamCollection::Relink(TParamCollectionItem* item, std::string_view name) {
  // Unlinking first keeps an item on at most one chain; bucket_ is stored so Unlink later walks
  // the chain it was put on.
  if (item->linked_) Unlink(item);
  if (item->name_ != name) item->name_.assign(name);
  item->temp_ = IsTempName(name);
  item->bucket_ = NameBucket(name);
  // Pushing at the head means a newer global found under the same name hides an older one in Find.
  item->next_ = heads_[item->bucket_];
  heads_[item->bucket_] = item;
  item->linked_ = true;
  // Temporary names change no other lookup, so they are counted instead of calling Touch.
  if (item->temp_) ++live_temps_;
  else Touch();
}

void TParamCollection::Unlink(TParamCollectionItem* item) {
  TParamCollectionItem** link = &heads_[item->bucket_];
  while (*link && *link != item) link = &(*link)->next_;
  // An item not on its chain is left alone, counts included.
  if (!*link) return;
  *link = item->next_;
  item->next_ = nullptr;
  item->linked_ = false;
  if (item->temp_) --live_temps_;
  else Touch();
}

void TParamCollection::Renumber(size_t from) {
  // Must follow every erase from items_, since index_ is the position Delete and DetachTemp use.
  for (size_t i = from; i < items_.size(); ++i) items_[i]->index_ = int32_t(i);
}

// ---- lookup -------------------------------------------------------------------------------

TParamCollectionItem* TParamCollection::Find(std::string_view name, uint16_t bucket) const {
  // Sizes are compared before SameText as a cheap filter. With a global "a" and a local "a" owned
  // at depth 2, depth 2 finds the local and depth 1 the global; locals of other depths are never
  // returned.
  TParamCollectionItem* global = nullptr;
  for (TParamCollectionItem* p = heads_[bucket]; p; p = p->next_) {
    if (p->name_.size() != name.size() || !SameText(p->name_, name)) continue;
    if (p->local_) {
      if (p->owner_depth_ == depth_) return p;
    } else if (!global) {
      global = p;
    }
  }
  return global;
}

TParamCollectionItem* TParamCollection::Find(std::string_view name) const {
  return Find(name, NameBucket(name));
}

int32_t TParamCollection::IndexOf(std::string_view name) const {
  TParamCollectionItem* p = Find(name);
  return p ? p->index_ : -1;
}

// No fallback: local asks only for a local of the current depth, otherwise only globals match.
TParamCollectionItem* TParamCollection::FindExact(std::string_view name, bool local) const {
  for (TParamCollectionItem* p = heads_[NameBucket(name)]; p; p = p->next_) {
    if (!SameText(p->name_, name)) continue;
    if (local ? (p->local_ && p->owner_depth_ == depth_) : !p->local_) return p;
  }
  return nullptr;
}

// ---- creation -----------------------------------------------------------------------------

TParamCollectionItem* TParamCollection::AddVariable(uint8_t kind) {
  // Linked under the empty name until SetName relinks it.
  auto item = std::make_unique<TParamCollectionItem>();
  item->SetValue(NewVariableValue(kind));
  return Link(std::move(item), "");
}

namespace {
void CheckName(std::string_view name) {
  // "1abc" and "a b" fail; "_x" passes.
  bool bad = name.empty() || (name[0] >= '0' && name[0] <= '9') || name.find(' ') != std::string_view::npos;
  if (bad) throw EMiraError(Format("\"%.*s\"：変数名が不正です", int(name.size()), name.data()));
}
}  // namespace

void TParamCollection::SetName(TParamCollectionItem* item, std::string_view name) {
  // Validating before Relink leaves the item untouched on a bad name.
  CheckName(name);
  Relink(item, name);
}

void TParamCollection::SetScope(TParamCollectionItem* item, int32_t scope) {
  // VS_AUTO and VS_LOCAL record the current depth so DeleteDepth removes them, but only VS_LOCAL
  // sets local_, so a VS_AUTO variable is found as a global. VS_STATUS variables survive ResetGame
  // and LoadGame and are written by SaveStatus.
  item->owner_depth_ = (scope == VS_AUTO || scope == VS_LOCAL) ? depth_ : -1;
  item->local_ = scope == VS_LOCAL;
  item->status_ = scope == VS_STATUS;
  Touch();
}

TParamCollectionItem* TParamCollection::NewVariable(std::string_view name, uint8_t kind, int32_t scope) {
  TParamCollectionItem* item = AddVariable(kind);
  try {
    SetName(item, name);
  } catch (...) {
    // Removes the nameless item just added before rethrowing.
    Delete(item->index_);
    throw;
  }
  SetScope(item, scope);
  return item;
}

void TParamCollection::ReplaceValue(TParamCollectionItem* item, std::unique_ptr<TCustomParam> value) {
  // References to the item are unbound before its value changes, and live_refs_ is adjusted for
  // both the old and the new value.
  UnbindReferencesTo(item);
  if (item->value_ && item->value_->AsRef()) --live_refs_;
  item->SetValue(std::move(value));
  if (item->value_ && item->value_->AsRef()) ++live_refs_;
  Touch();
}

void TParamCollection::SetDepth(int32_t depth) {
  // The depth decides which locals Find sees.
  depth_ = depth;
  Touch();
}

// ---- deletion -----------------------------------------------------------------------------

// A saved reference must never point at a freed variable: unbind it instead.
void TParamCollection::UnbindReferencesTo(const TParamCollectionItem* item) {
  // No reference value exists, so nothing can point at item.
  if (live_refs_ == 0) return;
  for (TParamCollectionItem* p : items_)
    if (TParamVar* r = p->value_ ? p->value_->AsRef() : nullptr)
      if (r->BoundItem() == item) r->Unbind();
}

void TParamCollection::Delete(int32_t index) {
  // Out-of-range indices are ignored.
  if (index < 0 || size_t(index) >= items_.size()) return;
  TParamCollectionItem* item = items_[size_t(index)];
  if (item->borrowed_) return;  // temporaries leave through DetachTemp
  Unlink(item);
  items_.erase(items_.begin() + index);
  Renumber(size_t(index));
  // The pointer is only compared here, so unbinding after removal from items_ but before delete is
  // sound.
  UnbindReferencesTo(item);
  if (item->value_ && item->value_->AsRef()) --live_refs_;
  delete item;
  Touch();
}

bool TParamCollection::DeleteVariable(std::string_view name) {
  // Resolved like any lookup, so a current-depth local goes before a same-named global; system
  // variables are refused with false.
  TParamCollectionItem* p = Find(name);
  if (!p || p->system_) return false;
  Delete(p->index_);
  return true;
}

void TParamCollection::DeleteWhere(bool (*pred)(const TParamCollectionItem&, int32_t), int32_t arg) {
  std::vector<TParamCollectionItem*> doomed;
  // Survivors are compacted in place, keeping their order.
  size_t out = 0;
  for (TParamCollectionItem* p : items_) {
    if (!p->borrowed_ && !p->system_ && pred(*p, arg)) {
      doomed.push_back(p);
    } else {
      items_[out++] = p;
    }
  }
  if (doomed.empty()) return;
  items_.resize(out);
  Renumber(0);
  // One pass over the chains takes every doomed variable out (a load deletes thousands at once),
  // and one pass over the survivors unbinds the references to them.
  for (TParamCollectionItem* p : doomed) p->doomed_ = true;
  // Uses the doomed_ flag so each chain is walked once; Touch runs once at the end instead of per
  // item.
  for (TParamCollectionItem*& head : heads_) {
    TParamCollectionItem** link = &head;
    while (TParamCollectionItem* p = *link) {
      if (!p->doomed_) {
        link = &p->next_;
        continue;
      }
      *link = p->next_;
      p->next_ = nullptr;
      p->linked_ = false;
      if (p->temp_) --live_temps_;
    }
  }
  if (live_refs_ > 0) {
    for (TParamCollectionItem* p : items_)
      if (TParamVar* r = p->value_ ? p->value_->AsRef() : nullptr)
        if (r->BoundItem() && r->BoundItem()->doomed_) r->Unbind();
  }
  // Freed only after no survivor's reference can still point at them.
  for (TParamCollectionItem* p : doomed) {
    if (p->value_ && p->value_->AsRef()) --live_refs_;
    delete p;
  }
  Touch();
}

void TParamCollection::DeleteDepth(int32_t depth) {
  // Items with owner depth -1 (globals, status) match only when depth is -1; system and borrowed
  // items are always kept.
  DeleteWhere([](const TParamCollectionItem& p, int32_t d) { return p.owner_depth_ == d; }, depth);
}

std::unique_ptr<TCustomParam> TParamCollection::CopyValue(std::string_view name) const {
  TParamCollectionItem* p = Find(name);
  // Unknown names give nullptr, while a reference raises instead of being copied.
  if (!p) return nullptr;
  uint8_t kind = p->value_->ValueKind();
  if (p->value_->AsRef() || kind == PT_NONE)
    throw EMiraError(Format("%.*s:不正な変数です", int(name.size()), name.data()));
  // The copy is a fresh value of the stored kind with dimensions and converted elements, sharing
  // nothing with the variable.
  auto copy = NewParam(kind);
  copy->CopyConverted(*p->value_);
  return copy;
}

// ---- temporaries --------------------------------------------------------------------------

void TParamCollection::NameTemp(TParamCollectionItem* item, std::string_view name) {
  // Only prepares the item; borrowed_ makes Delete, DeleteWhere, WriteRecords and the destructor
  // skip it.
  item->name_.assign(name);
  item->temp_ = true;
  item->borrowed_ = true;
  item->bucket_ = NameBucket(name);
}

// A "____" name never changes what any other name finds, so the generation stays.
void TParamCollection::AttachTemp(TParamCollectionItem* item) {
  // Linked directly instead of through Relink so no Touch happens.
  item->index_ = int32_t(items_.size());
  items_.push_back(item);
  item->next_ = heads_[item->bucket_];
  heads_[item->bucket_] = item;
  item->linked_ = true;
  ++live_temps_;
}

void TParamCollection::DetachTemp(TParamCollectionItem* item) {
  // Unlink decrements live_temps_ because temp_ is set.
  Unlink(item);
  int32_t index = item->index_;
  // The last item is popped without renumbering, the common case when temporaries leave in reverse
  // order.
  if (size_t(index) + 1 == items_.size()) {
    items_.pop_back();
  } else {
    items_.erase(items_.begin() + index);
    Renumber(size_t(index));
  }
  // Marks the item detached; the caller still owns it.
  item->index_ = -1;
}

// ---- system values ------------------------------------------------------------------------

void TParamCollection::SetSysValue(int32_t no, std::unique_ptr<TSysValue> v) {
  // Numbers outside 0..kSysValueCount-1 are ignored.
  if (no >= 0 && no < kSysValueCount) sys_values_[size_t(no)] = std::move(v);
}

TSysValue* TParamCollection::SysValue(int32_t no) const {
  return (no >= 0 && no < kSysValueCount) ? sys_values_[size_t(no)].get() : nullptr;
}

// ---- reset and save forms -----------------------------------------------------------------

void TParamCollection::ResetGame() {
  // Removes every non-status, non-system variable; sel_str, sel_index and temp_name are left as
  // they are.
  DeleteWhere([](const TParamCollectionItem& p, int32_t) { return !p.status_; }, 0);
  text_delay = 50;
  cursor.clear();
  hist_format.fill(0);
}

namespace {
void WriteRecord(TStream& s, const TParamCollectionItem& p) {
  // Field order here must match the reads in ReadRecords.
  uint8_t kind = p.Value()->Kind();
  s.WriteBuffer(&kind, 1);
  StreamWriteStr(s, p.Name());
  p.Value()->SaveToStream(s);
  StreamWriteBool(s, p.Status());
  uint8_t reserved = p.Reserved();
  s.WriteBuffer(&reserved, 1);
  StreamWriteInt(s, p.OwnerDepth());
  StreamWriteBool(s, p.Local());
}
}  // namespace

// Reverse creation order, except that a reference follows its target when the target is written
// too, and a reference whose target is not written comes last.
void TParamCollection::WriteRecords(TStream& s, bool status) const {
  // Collected newest first, leaving out system and borrowed items.
  std::vector<const TParamCollectionItem*> chosen;
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    const TParamCollectionItem* p = *it;
    if (!p->system_ && !p->borrowed_ && p->status_ == status) chosen.push_back(p);
  }
  auto target_of = [&](const TParamCollectionItem* p) -> const TParamCollectionItem* {
    TParamVar* r = p->value_->AsRef();
    return r ? r->BoundItem() : nullptr;
  };
  std::unordered_map<const TParamCollectionItem*, std::vector<const TParamCollectionItem*>> waiting;
  std::vector<const TParamCollectionItem*> orphans, order;
  // true means chosen but not yet written, false means written.
  std::unordered_map<const TParamCollectionItem*, bool> in_set;
  for (auto* p : chosen) in_set[p] = true;
  for (auto* p : chosen) {
    if (p->value_->AsRef()) {
      const TParamCollectionItem* t = target_of(p);
      // Unbound, or bound outside this set: written at the end.
      if (!t || !in_set.count(t)) {
        orphans.push_back(p);
        continue;
      }
      if (!in_set[t]) {  // target already written
        order.push_back(p);
        continue;
      }
      // Waits until its target is written. With a created before r bound to a, the scan meets r,
      // parks it under a, then writes a followed by r.
      waiting[t].push_back(p);
      continue;
    }
    order.push_back(p);
    in_set[p] = false;  // written
    auto w = waiting.find(p);
    // Waiting references follow their target at once.
    if (w != waiting.end()) order.insert(order.end(), w->second.begin(), w->second.end());
  }
  // A reference whose target is itself never written as a plain variable still gets written.
  for (auto* p : chosen)
    if (p->value_->AsRef() && in_set.count(target_of(p)) && in_set[target_of(p)]) orphans.push_back(p);
  // Orphans and references to references go last, so every record is written exactly once.
  order.insert(order.end(), orphans.begin(), orphans.end());
  StreamWriteInt(s, int32_t(order.size()));
  for (auto* p : order) WriteRecord(s, *p);
}

void TParamCollection::ReadRecords(TStream& s) {
  int32_t n = StreamReadCount(s, 1 + 4 + 8 + 1 + 1 + 4 + 1);
  std::vector<TParamCollectionItem*> refs;
  for (int32_t i = 0; i < n; ++i) {
    uint8_t kind = CheckedReadByte(s);
    // Kind 0 is allowed and loads as a reference.
    if (kind > PT_STR) throw EDataError("データが壊れています: 変数の型が不正です");
    std::string name = CheckedReadStr(s);
    auto value = NewVariableValue(kind);
    value->LoadFromStream(s);
    bool status = CheckedReadByte(s) != 0;
    uint8_t reserved = CheckedReadByte(s);
    int32_t owner = CheckedReadInt(s);
    bool local = CheckedReadByte(s) != 0;
    // A nameless record is read in full first, so the stream stays aligned for the next one.
    if (name.empty()) continue;
    CheckName(name);  // before linking: a damaged record must not leave a nameless variable behind
    auto item = std::make_unique<TParamCollectionItem>();
    item->SetValue(std::move(value));
    TParamCollectionItem* p = Link(std::move(item), name);
    p->status_ = status;
    p->reserved_ = reserved;
    p->owner_depth_ = owner;
    p->local_ = local;
    if (p->value_->AsRef()) refs.push_back(p);
  }
  Touch();
  // Binding waits until every record is linked, so a reference read before its target still binds.
  // Find uses the current depth; a self-reference or unknown name stays unbound.
  for (TParamCollectionItem* p : refs) {
    TParamVar* r = p->value_->AsRef();
    if (r->PendingName().empty()) continue;
    TParamCollectionItem* target = Find(r->PendingName());
    if (target && target != p) r->Bind(target, r->Index());
  }
}

void TParamCollection::SaveGame(TStream& s) const {
  // Only non-status variables, then the fields in the order LoadGame reads them.
  WriteRecords(s, false);
  StreamWriteInt(s, text_delay);
  StreamWriteStr(s, cursor);
  StreamWriteStr(s, sel_str);
  StreamWriteInt(s, sel_index);
  for (int32_t v : hist_format) StreamWriteInt(s, v);
  StreamWriteStr(s, temp_name);
}

void TParamCollection::LoadGame(TStream& s, int32_t version) {
  // Like ResetGame but without resetting the fields, which are read next.
  DeleteWhere([](const TParamCollectionItem& p, int32_t) { return !p.status_; }, 0);
  ReadRecords(s);
  text_delay = CheckedReadInt(s);
  cursor = CheckedReadStr(s);
  // Fields are read only for versions that wrote them; version 110 reads sel_str and sel_index but
  // not hist_format or temp_name, which keep their values.
  if (version > 102) {
    sel_str = CheckedReadStr(s);
    sel_index = CheckedReadInt(s);
  }
  if (version > 112)
    for (int32_t& v : hist_format) v = CheckedReadInt(s);
  if (version > 120) temp_name = CheckedReadStr(s);
}

// Status variables only, with no further fields.
void TParamCollection::SaveStatus(TStream& s) const { WriteRecords(s, true); }

// Nothing is deleted first and the version is unused; a loaded global sits at its chain head, so
// Find returns it before an existing global of the same name.
void TParamCollection::LoadStatus(TStream& s, int32_t) { ReadRecords(s); }

}  // namespace mira
