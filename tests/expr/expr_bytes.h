// Writes stored expressions byte by byte from the format's description (count of operations;
// each: code byte, destination string, operand count, the function byte for code 11, then the
// operands as kind byte and value), apart from the player's own writer.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace mira::test {

struct Operand {
  uint8_t kind;
  int32_t i = 0;
  long double x = 0;
  std::string s;
};

inline Operand I(int32_t v) { return {1, v, 0, {}}; }
inline Operand F(long double v) { return {2, 0, v, {}}; }
inline Operand B(uint8_t v) { return {3, v, 0, {}}; }
inline Operand S(const std::string& v) { return {4, 0, 0, v}; }
// A reference to a variable; any kind byte other than 1..4 means one.
inline Operand V(const std::string& name, uint8_t kind = 0) { return {kind, 0, 0, name}; }

class ExprBytes {
 public:
  ExprBytes& Op(uint8_t code, const std::string& dest, const std::vector<Operand>& operands) {
    return Put(code, dest, operands, -1);
  }
  // A system function call (code 11).
  ExprBytes& Fn(uint8_t func, const std::string& dest, const std::vector<Operand>& operands) {
    return Put(11, dest, operands, func);
  }
  std::string Bytes() const {
    std::string out;
    Int(out, count_);
    return out + body_;
  }

  static void Int(std::string& out, int32_t v) {
    for (int k = 0; k < 4; ++k) out += char(uint32_t(v) >> (8 * k));
  }
  static void Text(std::string& out, const std::string& v) {
    Int(out, int32_t(v.size()));
    out += v;
  }
  static void Real(std::string& out, long double v) {
    char b[sizeof(long double)] = {};
    std::memcpy(b, &v, sizeof v);
    out.append(b, 10);
  }

 private:
  ExprBytes& Put(uint8_t code, const std::string& dest, const std::vector<Operand>& operands, int func) {
    ++count_;
    body_ += char(code);
    Text(body_, dest);
    Int(body_, int32_t(operands.size()));
    if (func >= 0) body_ += char(func);
    for (const Operand& o : operands) {
      body_ += char(o.kind);
      switch (o.kind) {
        case 1: Int(body_, o.i); break;
        case 2: Real(body_, o.x); break;
        case 3: body_ += char(o.i); break;
        default: Text(body_, o.s); break;
      }
    }
    return *this;
  }
  int32_t count_ = 0;
  std::string body_;
};

}  // namespace mira::test
