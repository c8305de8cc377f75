// A compiled expression: a short list of three-address operations as the authoring tool stored
// them, and the value the last evaluation left.
//
// Evaluation is the hot path of every script. Name look-ups are cached per operand and re-used
// while the store's generation says they are still what a fresh look-up would give; the
// expression keeps its temporaries between evaluations and links them into the store only while
// it runs, so a steady loop allocates nothing.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/stream.h"
#include "expr/operators.h"
#include "expr/param_collection.h"
#include "expr/param.h"
#include "expr/param_var.h"

namespace mira {

class TSysFuncMan;

using TOperandList = std::vector<std::unique_ptr<TCustomParam>>;

// A variable-reference operand with its cached look-up.
struct TOperandRef {
  TParamVar* var = nullptr;
  uint8_t bucket = 0;
  bool temp_name = false;
  int32_t temp_slot = -1;  // the expression's own temporary this name means when none other exists
  TParamCollectionItem* cached = nullptr;
  uint64_t generation = 0;
};

class TOpeData {
 public:
  uint8_t code = 0;
  std::string dest;
  uint8_t func = 0;
  TOperandList operands;

 private:
  friend class TMiraParser;
  std::vector<TOperandRef> refs_;
  uint8_t dest_bucket_ = 0;
  bool dest_temp_ = false;
  int32_t temp_slot_ = -1;   // destination's temporary slot
  bool creates_slot_ = false;  // first operation writing that temporary
  TParamCollectionItem* dest_cached_ = nullptr;
  uint64_t dest_generation_ = 0;
};

class TMiraParser {
 public:
  TMiraParser();
  ~TMiraParser();
  TMiraParser(const TMiraParser&) = delete;
  TMiraParser& operator=(const TMiraParser&) = delete;

  // Damaged data raises EDataError and leaves the expression empty.
  void LoadFromStream(TStream& s);
  void SaveToStream(TStream& s) const;
  void AssignFrom(const TMiraParser& other);
  void Clear();

  // Adds an operation (tools and tests build expressions this way).
  TOpeData& Add(uint8_t code, std::string_view dest, uint8_t func = 0);
  // Call after changing operations by hand, before the next evaluation.
  void Prepare();

  // Runs every operation; the first error ends the run silently. Afterwards Result() is the
  // value of "____arg" when the last operation assigned it, else nullptr.
  void Evaluate(TSysFuncMan& sys);
  TCustomParam* Result() const { return has_result_ ? result_.get() : nullptr; }
  // The message of the error that ended the last evaluation ("" when it ran through).
  const std::string& LastError() const { return last_error_; }

  size_t Count() const { return ops_.size(); }
  TOpeData& Ope(size_t i) { return *ops_[i]; }
  const TOpeData& Ope(size_t i) const { return *ops_[i]; }

 private:
  struct TempSlot {
    std::string name;
    TParamCollectionItem item;
  };
  TParamCollectionItem* BindRef(TOperandRef& ref, TParamCollection& vars, bool fast);
  TParamCollectionItem* Destination(TOpeData& op, TParamCollection& vars, TSysFuncMan& sys, bool fast);
  TParamCollectionItem* CreateTemp(TOpeData& op, TParamCollection& vars, TSysFuncMan& sys);
  void Execute(TOpeData& op, TCustomParam& dest, TSysFuncMan& sys);
  void ElementReference(TOpeData& op, TCustomParam& dest);
  void TakeResult(TParamCollection& vars);

  std::vector<std::unique_ptr<TOpeData>> ops_;
  std::vector<std::unique_ptr<TempSlot>> slots_;
  std::vector<TParamCollectionItem*> attached_;
  std::unique_ptr<TCustomParam> result_;
  bool has_result_ = false;
  bool running_ = false;
  bool prepared_ = false;
  bool ends_with_arg_ = false;
  std::string last_error_;
  TOpScratch scratch_;
};

}  // namespace mira
