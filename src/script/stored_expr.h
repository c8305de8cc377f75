// The expressions of command records. A page keeps its file's bytes, and an expression read from
// a page is checked at once but compiled only when its command first uses it: a long page loads
// quickly, and the many commands a session never reaches cost no compiled form.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "expr/mira_parser.h"

namespace mira {

// Checks the stored form of one expression at the start of `data` the way the expression loader
// reads it, without building anything, and returns its length in bytes. A form the loader would
// refuse raises the loader's EDataError.
int64_t ScanStoredExpression(const uint8_t* data, int64_t size);

class TExpr {
 public:
  TExpr() = default;
  TExpr(std::unique_ptr<TMiraParser> compiled) : compiled_(std::move(compiled)) {}
  TExpr& operator=(std::unique_ptr<TMiraParser> compiled) {
    compiled_ = std::move(compiled);
    stored_ = {};
    return *this;
  }
  TExpr(TExpr&&) = default;
  TExpr& operator=(TExpr&&) = default;

  // A checked stored form in bytes that outlive this expression (its page's bytes).
  void SetStored(std::string_view bytes) {
    compiled_.reset();
    stored_ = bytes;
  }
  void reset() { *this = nullptr; }

  explicit operator bool() const { return compiled_ || stored_.data(); }
  bool operator==(std::nullptr_t) const { return !*this; }
  // The compiled expression (compiled now when it is still in stored form); nullptr when absent.
  TMiraParser* get() const;
  TMiraParser* operator->() const { return get(); }
  TMiraParser& operator*() const { return *get(); }

  // The stored form while the expression has not been compiled, else empty.
  std::string_view Stored() const { return compiled_ ? std::string_view() : stored_; }

 private:
  mutable std::unique_ptr<TMiraParser> compiled_;
  std::string_view stored_;
};

}  // namespace mira
