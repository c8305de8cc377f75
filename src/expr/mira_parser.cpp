// Storing, copying and preparing compiled expressions; evaluation is in evaluate.cpp.
#include "expr/mira_parser.h"

#include <unordered_map>

#include "common/cp932.h"
#include "data/encodings.h"
#include "expr/param_collection.h"
#include "data/stream_check.h"

namespace mira {

// Keeps a compiled expression's operations as owned TOpeData objects, together with the
// per-operand data derived from them. Add and Clear mark the expression unprepared, while
// LoadFromStream and AssignFrom rebuild it and end by calling Prepare. The stream form is an
// operation count, then for each operation its code byte, destination string, operand count, a
// function byte only for OP_FUNC, and each operand in constant form. Prepare caches operand
// pointers, name buckets and temporary slots for evaluation, so it must run again after any hand
// change to the operations.
TMiraParser::TMiraParser() = default;
TMiraParser::~TMiraParser() = default;

// Drops the stored result and the temporary slots as well as the operations, so nothing cached
// from an earlier expression survives.
void TMiraParser::Clear() {
  ops_.clear();
  slots_.clear();
  result_.reset();
  has_result_ = false;
  prepared_ = false;
}

// Each operation is heap-held, so the returned reference stays valid when later Add calls grow
// ops_; clearing prepared_ forces the cached a_, b_ and refs_ to be rebuilt.
TOpeData& TMiraParser::Add(uint8_t code, std::string_view dest, uint8_t func) {
  auto op = std::make_unique<TOpeData>();
  op->code = code;
  op->dest.assign(dest);
  op->func = func;
  ops_.push_back(std::move(op));
  prepared_ = false;
  return *ops_.back();
}

// Smallest stored operation: code byte, empty destination, operand count.
constexpr int64_t kMinOpBytes = 1 + 4 + 4;
// Smallest stored operand: kind byte and a one-byte boolean.
constexpr int64_t kMinOperandBytes = 2;

// Each count is read with the smallest record size it stands for, so the count reader can bound it
// before anything is reserved.
void TMiraParser::LoadFromStream(TStream& s) {
  Clear();
  try {
    int32_t n = StreamReadCount(s, kMinOpBytes);
    for (int32_t i = 0; i < n; ++i) {
      TOpeData& op = Add(CheckedReadByte(s), "");
      op.dest = CheckedReadStr(s);
      int32_t m = StreamReadCount(s, kMinOperandBytes);
      // The function byte comes after the operand count and only for OP_FUNC, mirroring
      // SaveToStream; any other order would misread every following byte.
      if (op.code == OP_FUNC) op.func = CheckedReadByte(s);
      op.operands.reserve(size_t(m));
      for (int32_t k = 0; k < m; ++k) op.operands.push_back(LoadConstant(s));
    }
  } catch (...) {
    Clear();
    throw;
  }
  Prepare();
}

void TMiraParser::SaveToStream(TStream& s) const {
  StreamWriteInt(s, int32_t(ops_.size()));
  for (const auto& op : ops_) {
    s.WriteBuffer(&op->code, 1);
    StreamWriteStr(s, op->dest);
    StreamWriteInt(s, int32_t(op->operands.size()));
    if (op->code == OP_FUNC) s.WriteBuffer(&op->func, 1);
    for (const auto& v : op->operands) SaveConstant(s, *v);
  }
}

void TMiraParser::AssignFrom(const TMiraParser& other) {
  // Without this guard Clear would empty the source before it was copied.
  if (&other == this) return;
  Clear();
  for (const auto& src : other.ops_) {
    TOpeData& op = Add(src->code, src->dest, src->func);
    for (const auto& v : src->operands) {
      // A reference copy gets only the name, so its cached look-up starts fresh. Constants are
      // rebuilt by kind through NewParam and Assign.
      if (const TParamVar* r = const_cast<TCustomParam&>(*v).AsRef()) {
        auto copy = std::make_unique<TParamVar>();
        copy->SetVarName(r->VarName());  // references are copied by name, unbound
        op.operands.push_back(std::move(copy));
      } else {
        auto copy = NewParam(v->Kind());
        copy->Assign(*v);
        op.operands.push_back(std::move(copy));
      }
    }
  }
  Prepare();
}

// Works out, once per expression, which names are its own temporaries and which operation
// first creates each, so that a run without foreign temporaries needs no look-up for them.
void TMiraParser::Prepare() {
  slots_.clear();
  std::unordered_map<std::string, int32_t> slot_by_name;  // lower-cased name -> slot
  // Returns -1 for any name no earlier operation has created. Names are matched case-insensitively
  // through LowerCase.
  auto slot_of = [&](std::string_view name) -> int32_t {
    auto it = slot_by_name.find(LowerCase(name));
    return it == slot_by_name.end() ? -1 : it->second;
  };
  observed_ = false;
  auto observes = [](std::string_view name) { return !name.empty() && name[0] == '@'; };
  for (auto& op : ops_) {
    op->refs_.clear();
    op->a_ = op->operands.size() > 0 ? op->operands[0].get() : nullptr;
    op->b_ = op->operands.size() > 1 ? op->operands[1].get() : nullptr;
    if (op->code == OP_FUNC || observes(op->dest)) observed_ = true;
    for (size_t pos = 0; pos < op->operands.size(); ++pos) {
      TParamVar* r = op->operands[pos]->AsRef();
      if (!r) continue;
      if (observes(r->VarName())) observed_ = true;
      TOperandRef ref;
      ref.var = r;
      ref.pos = int32_t(pos);
      // Only the first two operands of a plain operator may be read directly; element references
      // and functions need the reference object itself.
      ref.direct = pos < 2 && op->code != OP_ELEMENT && op->code != OP_FUNC;
      ref.bucket = TParamCollection::NameBucket(r->VarName());
      ref.temp_name = IsTempName(r->VarName());
      // Only a temporary created by an earlier operation exists when this one runs.
      if (ref.temp_name) ref.temp_slot = slot_of(r->VarName());
      op->refs_.push_back(ref);
    }
    op->dest_bucket_ = TParamCollection::NameBucket(op->dest);
    op->dest_temp_ = IsTempName(op->dest);
    op->dest_cached_ = nullptr;
    op->dest_generation_ = 0;
    op->temp_slot_ = -1;
    op->creates_slot_ = false;
    if (op->dest_temp_) {
      // Example: in "t1 = x + 1; t1 = t1 * 2", the first operation creates slot 0 and sets
      // creates_slot_. The second finds slot 0, and its operand t1 also gets slot 0 because its
      // refs were built first. An operand naming the same operation's own new destination gets -1,
      // since the destination is registered only after the refs.
      op->temp_slot_ = slot_of(op->dest);
      if (op->temp_slot_ < 0) {
        auto slot = std::make_unique<TempSlot>();
        TParamCollection::NameTemp(&slot->item, op->dest);
        slots_.push_back(std::move(slot));
        op->temp_slot_ = int32_t(slots_.size() - 1);
        slot_by_name.emplace(LowerCase(op->dest), op->temp_slot_);
        op->creates_slot_ = true;
      }
    }
  }
  // The name is compared with SameText, so any letter case of "____arg" counts.
  ends_with_arg_ = !ops_.empty() && ops_.back()->code == OP_ASSIGN && SameText(ops_.back()->dest, "____arg");
  prepared_ = true;
}

}  // namespace mira
