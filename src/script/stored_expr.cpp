#include "script/stored_expr.h"

#include <cstring>

#include "common/error.h"
#include "expr/operators.h"
#include "expr/param.h"

namespace mira {

namespace {

// The same limits and messages as the expression loader's checked reads.
struct Scanner {
  const uint8_t* p;
  int64_t left;

  [[noreturn]] static void Short() { throw EDataError("データが壊れています: データが途中で終わっています"); }
  void Need(int64_t n) {
    if (left < n) Short();
  }
  void Skip(int64_t n) {
    Need(n);
    p += n;
    left -= n;
  }
  uint8_t Byte() {
    Need(1);
    --left;
    return *p++;
  }
  int32_t Int() {
    Need(4);
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    p += 4;
    left -= 4;
    return int32_t(v);
  }
  int32_t Count(int64_t min_item_bytes) {
    int32_t n = Int();
    if (n < 0 || n > left / min_item_bytes) throw EDataError("データが壊れています: 件数がデータの大きさを超えています");
    return n;
  }
  void Str() {
    int32_t n = Int();
    if (n > 0) Skip(n);
  }
};

// Smallest stored operation (code, empty destination, operand count) and operand (kind, boolean).
constexpr int64_t kMinOpBytes = 9;
constexpr int64_t kMinOperandBytes = 2;

}  // namespace

int64_t ScanStoredExpression(const uint8_t* data, int64_t size) {
  Scanner s{data, size};
  for (int32_t i = 0, n = s.Count(kMinOpBytes); i < n; ++i) {
    uint8_t code = s.Byte();
    s.Str();
    int32_t m = s.Count(kMinOperandBytes);
    if (code == OP_FUNC) s.Byte();
    for (int32_t k = 0; k < m; ++k) {
      switch (s.Byte()) {
        case PT_INT: s.Skip(4); break;
        case PT_FLOAT: s.Skip(10); break;
        case PT_BOOL: s.Skip(1); break;
        default: s.Str(); break;  // a string constant or a variable's name
      }
    }
  }
  return size - s.left;
}

TMiraParser* TExpr::get() const {
  if (!compiled_ && stored_.data()) {
    auto compiled = std::make_unique<TMiraParser>();
    TMemoryStream s;
    s.Write(stored_.data(), int64_t(stored_.size()));
    s.SetPosition(0);
    compiled->LoadFromStream(s);  // cannot fail: the form was checked when it was read
    compiled_ = std::move(compiled);
  }
  return compiled_.get();
}

}  // namespace mira
