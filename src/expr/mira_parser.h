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
  int32_t pos = 0;  // its place among the operands
  // Operand a or b of an operator (not an element reference or function, which need the
  // reference itself): a plain variable is then read without binding the reference.
  bool direct = false;
  bool bound = false;
  uint16_t bucket = 0;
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
  // Operands a and b as the operators read them: a constant itself, a reference bound to a whole
  // variable that variable's value (one indirection less on the hot path), else the reference.
  TCustomParam* a_ = nullptr;
  TCustomParam* b_ = nullptr;
  uint16_t dest_bucket_ = 0;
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
    TParamCollectionItem item;  // named once by NameTemp
    uint64_t made_in_run = 0;
    uint8_t kind = 0xFF;  // kind of the value object it holds (none yet)
  };
  TParamCollectionItem* BindRef(TOperandRef& ref, TParamCollection& vars, bool fast);
  TParamCollectionItem* Destination(TOpeData& op, TParamCollection& vars, TSysFuncMan& sys, bool fast);
  TParamCollectionItem* CreateTemp(TOpeData& op, TParamCollection& vars, TSysFuncMan& sys, bool link);
  void Execute(TOpeData& op, TCustomParam& dest, TSysFuncMan& sys);
  void ElementReference(TOpeData& op, TCustomParam& dest);
  void TakeResult(TParamCollection& vars);
  static void UnbindOperands(TOpeData& op);

  std::vector<std::unique_ptr<TOpeData>> ops_;
  std::vector<std::unique_ptr<TempSlot>> slots_;
  std::vector<TParamCollectionItem*> attached_;
  std::unique_ptr<TCustomParam> result_;
  bool has_result_ = false;
  bool running_ = false;
  bool prepared_ = false;
  bool ends_with_arg_ = false;
  // False when nothing can look into the store while the expression runs (no system function,
  // no "@" value): its own temporaries then need not be linked into the store at all.
  bool observed_ = true;
  uint64_t run_ = 0;  // counts evaluations; a temporary made in this run carries its number
  std::string last_error_;
  TOpScratch scratch_;
};

}  // namespace mira
