// The variable store: every named value scripts use — the "@" system values, status variables,
// globals, the variables of one call of a page, and the temporaries of expressions.
//
// Names hash into 4096 buckets (NameBucket: letter case does not count, as in lookups); the store
// keeps its own chains because its lookup rule is not "first match": a local of the current call depth wins
// wherever it sits in the chain, locals of other depths are invisible, and otherwise the newest
// non-local match is the answer.
//
// Expressions cache what a name found. Generation() changes whenever an answer could change
// (a variable added, renamed or deleted, the call depth changed, a value object replaced), so a
// cached binding is valid exactly while the generation is the one it was taken at. Temporaries
// ("____" names) never change the answer for any other name, so linking them in and out does not
// move the generation; the store counts them instead (LiveTemps).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/stream.h"
#include "expr/param.h"
#include "expr/param_var.h"

namespace mira {

class TSysValue;
class TParamSystem;

enum : int32_t { VS_GLOBAL = 0, VS_AUTO = 1, VS_LOCAL = 2, VS_STATUS = 3 };
constexpr int32_t kSysValueCount = 49;

bool IsTempName(std::string_view name);

class TParamCollectionItem {
 public:
  const std::string& Name() const { return name_; }
  int32_t Index() const { return index_; }
  TCustomParam* Value() const { return value_.get(); }
  uint8_t Reserved() const { return reserved_; }
  bool Status() const { return status_; }
  int32_t OwnerDepth() const { return owner_depth_; }
  bool Local() const { return local_; }
  bool IsSystem() const { return system_; }
  bool IsTemp() const { return temp_; }
  // The value as a reference when it is one (kept with the value, for the evaluator's binding).
  TParamVar* RefValue() const { return ref_value_; }
  // Replaces the value object of an item the caller owns outside the store (temporaries).
  void SetOwnValue(std::unique_ptr<TCustomParam> v) { SetValue(std::move(v)); }

 private:
  friend class TParamCollection;
  void SetValue(std::unique_ptr<TCustomParam> v) {
    value_ = std::move(v);
    ref_value_ = value_ ? value_->AsRef() : nullptr;
  }
  std::string name_;
  int32_t index_ = -1;
  uint16_t bucket_ = 0;
  bool doomed_ = false;  // being deleted with others at once
  TParamCollectionItem* next_ = nullptr;
  std::unique_ptr<TCustomParam> value_;
  TParamVar* ref_value_ = nullptr;
  uint8_t reserved_ = 0;
  bool status_ = false;
  int32_t owner_depth_ = -1;
  bool local_ = false;
  bool system_ = false;
  bool temp_ = false;
  bool borrowed_ = false;  // a temporary owned by an expression, linked in while it runs
  bool linked_ = false;
};

class TParamCollection {
 public:
  TParamCollection();
  ~TParamCollection();
  TParamCollection(const TParamCollection&) = delete;
  TParamCollection& operator=(const TParamCollection&) = delete;

  int32_t Count() const { return int32_t(items_.size()); }
  TParamCollectionItem* Item(int32_t i) const { return items_[size_t(i)]; }

  // The lookup rule (see the top of this file). bucket is NameBucket(name).
  TParamCollectionItem* Find(std::string_view name) const;
  TParamCollectionItem* Find(std::string_view name, uint16_t bucket) const;
  // The chain a name lies in. Games keep thousands of variables named alike ("flag1" … "flag999"),
  // so every byte counts, not only the ends of the name.
  static constexpr int kBuckets = 4096;
  static uint16_t NameBucket(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
      uint8_t b = uint8_t(c);
      if (b >= 'A' && b <= 'Z') b = uint8_t(b - 'A' + 'a');
      h = (h ^ b) * 16777619u;
    }
    return uint16_t((h ^ (h >> 16)) & (kBuckets - 1));
  }
  int32_t IndexOf(std::string_view name) const;
  // The local of that name at the current depth (local = true) or the non-local one.
  TParamCollectionItem* FindExact(std::string_view name, bool local) const;

  // A new unnamed global holding a fresh value of the kind (0: a reference).
  TParamCollectionItem* AddVariable(uint8_t kind);
  // Names must be non-empty, without blanks and not start with a digit: "\"%s\"：変数名が不正です".
  void SetName(TParamCollectionItem* item, std::string_view name);
  // Owner depth, local and status flags of scope 0..3 at the current depth.
  void SetScope(TParamCollectionItem* item, int32_t scope);
  TParamCollectionItem* NewVariable(std::string_view name, uint8_t kind, int32_t scope = VS_GLOBAL);
  // Gives an item a new value object (a changed kind); cached bindings are dropped.
  void ReplaceValue(TParamCollectionItem* item, std::unique_ptr<TCustomParam> value);
  void Delete(int32_t index);
  bool DeleteVariable(std::string_view name);
  void DeleteDepth(int32_t depth);
  // A copy with the variable's kind, dimensions and elements; nullptr when missing; a reference
  // raises "%s:不正な変数です".
  std::unique_ptr<TCustomParam> CopyValue(std::string_view name) const;

  // Temporaries of a running expression: named once by NameTemp (a "____" name), then linked in
  // without taking ownership while the expression runs and unlinked again (newest first) when it
  // ends. Linking them is the evaluator's hot path, so name and bucket are worked out only once.
  static void NameTemp(TParamCollectionItem* item, std::string_view name);
  void AttachTemp(TParamCollectionItem* item);
  void DetachTemp(TParamCollectionItem* item);
  int32_t LiveTemps() const { return live_temps_; }

  uint64_t Generation() const { return generation_; }
  int32_t Depth() const { return depth_; }
  void SetDepth(int32_t depth);

  void ResetGame();
  void SaveGame(TStream& s) const;
  void LoadGame(TStream& s, int32_t version);
  void SaveStatus(TStream& s) const;
  void LoadStatus(TStream& s, int32_t version);

  // Process-wide values saved with the variables.
  int32_t text_delay = 50;
  std::string cursor;
  std::string sel_str;
  int32_t sel_index = 0;
  std::array<int32_t, 6> hist_format{};
  std::string temp_name;  // the variable that "@Temp" stands for

  // System values: behaviour of number no (0..48), given by the subsystem that owns it.
  // A number without one raises "内部エラー" when used.
  void SetSysValue(int32_t no, std::unique_ptr<TSysValue> v);
  TSysValue* SysValue(int32_t no) const;
  // Starts a new frame: the date and time values read the clock again.
  void NextFrame() { ++frame_; }
  uint64_t Frame() const { return frame_; }

 private:
  TParamCollectionItem* Link(std::unique_ptr<TParamCollectionItem> item, std::string_view name);
  void Relink(TParamCollectionItem* item, std::string_view name);
  void Unlink(TParamCollectionItem* item);
  void Renumber(size_t from);
  void DeleteWhere(bool (*pred)(const TParamCollectionItem&, int32_t), int32_t arg);
  void UnbindReferencesTo(const TParamCollectionItem* item);
  void WriteRecords(TStream& s, bool status) const;
  // Generations come from one process-wide counter, so an expression cached against one store
  // can never mistake another store (or a later one at the same address) for it.
  static uint64_t NextGeneration();
  void Touch() { generation_ = NextGeneration(); }
  void ReadRecords(TStream& s);

  std::vector<TParamCollectionItem*> items_;  // creation order; owned unless borrowed
  TParamCollectionItem* heads_[kBuckets] = {};
  uint64_t generation_ = NextGeneration();
  int32_t depth_ = 0;
  int32_t live_temps_ = 0;
  int32_t live_refs_ = 0;  // owned reference variables, which must not outlive their targets
  uint64_t frame_ = 0;
  std::vector<std::unique_ptr<TSysValue>> sys_values_;
};

}  // namespace mira
