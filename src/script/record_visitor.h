// A command record is a list of typed fields. Each command class names its fields once, in file
// order, to a visitor; the page reader, the page writer, the game builder and the dumper are
// visitors, so the layout of a record is written down in exactly one place.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/stored_expr.h"

namespace mira {

constexpr int kPropertyCount = 158;  // component property numbers 0..157
constexpr int kMaskBytes = 20;       // 160 bits per command type
constexpr int kCommandTypeCount = 61;

using TExprList = std::vector<TExpr>;
using TPropertyMask = std::array<uint8_t, kMaskBytes>;

// The property expressions of a component command. A command carries expressions for the few
// properties its page's mask selects, so only those are kept, in increasing property number.
class TPropertyExprs {
 public:
  // The expression of a property; an empty one when the command has none for it.
  const TExpr& operator[](int property) const {
    for (const auto& item : items_)
      if (item.first == property) return item.second;
    return kNone;
  }
  // The slot of a property, added empty when missing.
  TExpr& Slot(int property) {
    if (items_.empty() || items_.back().first < property) return items_.emplace_back(int16_t(property), TExpr()).second;
    auto it = items_.begin();
    while (it != items_.end() && it->first < property) ++it;
    if (it == items_.end() || it->first != property) it = items_.emplace(it, int16_t(property), TExpr());
    return it->second;
  }
  void Clear() { items_.clear(); }
  void Reserve(size_t n) { items_.reserve(n); }
  // (property number, expression) pairs in increasing property number.
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  static inline const TExpr kNone{};
  std::vector<std::pair<int16_t, TExpr>> items_;
};

inline bool MaskHas(const TPropertyMask& mask, int property) {
  return (mask[size_t(property) / 8] >> (property % 8)) & 1;
}
inline void MaskSet(TPropertyMask& mask, int property) { mask[size_t(property) / 8] |= uint8_t(1u << (property % 8)); }

class TRecordVisitor {
 public:
  virtual ~TRecordVisitor() = default;
  // The version of the page file the record belongs to (gates later fields).
  virtual int32_t PageVersion() const = 0;

  virtual void Int(const char* name, int32_t& v) = 0;
  virtual void Byte(const char* name, uint8_t& v) = 0;
  virtual void Str(const char* name, std::string& v) = 0;
  // int32 byte count, then the bytes (message text in markup).
  virtual void Bytes(const char* name, std::string& v) = 0;
  virtual void Expr(const char* name, TExpr& e) = 0;
  // int32 count, then that many expressions.
  virtual void ExprList(const char* name, TExprList& list) = 0;
  // One expression for every property whose bit the mask has, in increasing property number.
  virtual void Properties(const TPropertyMask& mask, TPropertyExprs& props) = 0;
};

}  // namespace mira
