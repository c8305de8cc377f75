// The system functions that compiled expressions call by number (operation code 11). Each
// family registers its functions in the table; a number with nothing registered raises
// "内部エラー" and so ends the expression, leaving its destination as it was.
//
// Registered here: text (0, 1, 5-18, 64, 73-83, 85, 86, 133), arrays (4, 21-23, 28-31, 66-68,
// 70), mathematics (20, 26, 37-46, 48, 49, 126-129), dates and times (51-63), variables (50, 84,
// 130), files and addresses (71, 72, 135). The others belong to subsystems that register them
// themselves: components and their properties (2, 3, 19, 32-36, 69), menus and lists (24, 25,
// 47, 131, 132), save captions (27, 134), display modes (65), data tables (87-124) and the
// desktop wallpaper (125).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/tp_random.h"
#include "expr/param.h"
#include "expr/param_var.h"

namespace mira {

class TParamCollection;
class TSysFuncMan;
class TVrFileManager;
using TOperandList = std::vector<std::unique_ptr<TCustomParam>>;

constexpr int32_t kSysFuncCount = 136;

// One call: the destination, the operands and converting accessors for them.
struct TSysCall {
  TSysFuncMan& man;
  TParamCollection& vars;
  TCustomParam& dest;
  const TOperandList& args;

  int32_t Argc() const { return int32_t(args.size()); }
  bool Has(int32_t i) const { return i < Argc(); }
  // A missing argument raises "不正な式".
  const TCustomParam& Arg(int32_t i) const;
  int32_t Int(int32_t i) const { return Arg(i).AsInt(); }
  long double Float(int32_t i) const { return Arg(i).AsFloat(); }
  bool Bool(int32_t i) const { return Arg(i).AsBool(); }
  std::string Str(int32_t i) const { return Arg(i).AsString(); }
  // A variable argument changed in place, or nullptr when argument i is not a bound variable.
  TParamVar* VarArg(int32_t i) const;
  // The whole variable behind a variable argument ("@Temp" resolved), or nullptr.
  TCustomParam* Whole(int32_t i) const;
  // As Whole, raising "<fname>:変数が見つかりません" when there is none.
  TCustomParam& WholeOr(int32_t i, const char* fname) const;
};

using TSysFunc = void (*)(TSysCall&);
using TSysKindFunc = uint8_t (*)(TSysCall&);

struct TSysFuncEntry {
  const char* name = nullptr;
  uint8_t result_kind = PT_INT;     // kind of a temporary created to receive the result
  TSysFunc fn = nullptr;
  TSysKindFunc kind_fn = nullptr;   // when the result kind depends on the call
};

class TSysFuncMan {
 public:
  explicit TSysFuncMan(TParamCollection& vars);
  TParamCollection& Vars() { return vars_; }

  void Register(int32_t no, const TSysFuncEntry& entry);
  const TSysFuncEntry* Entry(int32_t no) const;
  // Kind of the temporary that receives function no's result; raises when it is not available.
  uint8_t ResultKind(int32_t no, const TOperandList& args);
  void Call(TCustomParam& dest, int32_t no, const TOperandList& args);

  // The file manager that FileExists and LoadTextFile read through (the process's by default).
  TVrFileManager& Files() const { return *files_; }
  void SetFiles(TVrFileManager& files) { files_ = &files; }

  // The process generator of Random: state := state * 134775813 + 1; r = (n * state) div 2^32.
  uint32_t& RandSeed() { return rand_seed_; }
  int32_t Random(int32_t n);

 private:
  TParamCollection& vars_;
  std::array<TSysFuncEntry, kSysFuncCount> table_{};
  uint32_t rand_seed_ = 0;
  TVrFileManager* files_;
};

// The families (one file each).
void RegisterTextFuncs(TSysFuncMan& man);
void RegisterArrayFuncs(TSysFuncMan& man);
void RegisterMathFuncs(TSysFuncMan& man);
void RegisterDateFuncs(TSysFuncMan& man);
void RegisterVarFuncs(TSysFuncMan& man);
void RegisterFileFuncs(TSysFuncMan& man);

}  // namespace mira
