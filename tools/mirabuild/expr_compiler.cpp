/*
 * Compiles a token list into a TMiraParser operation list in two stages. Parser builds a Node tree
 * by recursive descent over six binary precedence levels plus the unary and primary forms.
 * Generator walks that tree post-order, giving each non-leaf result a fresh temporary and adding
 * one operation per node. CompileExpression drives both stages for each ';'-separated statement
 * and picks out assignment targets itself. A leading '{' instead goes to CompileRaw, which reads
 * codes, destinations and operands verbatim. Both paths report problems as EBuildError.
 */
#include "expr_compiler.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "build_error.h"
#include "common/cp932.h"
#include "data/encodings.h"
#include "data/stream.h"
#include "expr/operators.h"
#include "expr/param.h"
#include "expr/param_var.h"
#include "names.h"

namespace mira::build {
namespace {

// A Const carries its value and a Var only its name. Binary has two kids, Func one kid per
// argument, and Element one kid per index, with the array variable in name.
struct Node {
  enum Type { Const, Var, Binary, Element, Func } type = Const;
  std::shared_ptr<TCustomParam> value;  // Const
  std::string name;                     // Var, Element: the variable (CP932)
  uint8_t code = 0;                     // Binary: operation code; Func: function number
  std::vector<Node> kids;
  bool IsLeaf() const { return type == Const || type == Var; }
};

// Builds a reference operand, which names a variable instead of carrying a value.
std::unique_ptr<TCustomParam> Ref(const std::string& name) {
  auto r = std::make_unique<TParamVar>();
  r->SetVarName(name);
  return r;
}

// The node keeps its shared value, while the operation gets its own owned param of the same kind
// with the value assigned.
std::unique_ptr<TCustomParam> CopyConst(const TCustomParam& v) {
  auto c = NewParam(v.Kind());
  c->Assign(v);
  return c;
}

// '$FF' and '0xFF' are hexadecimal and other text is decimal. Hexadecimal is read as 32 bits and
// reinterpreted, so '$FFFFFFFF' gives -1. Decimal may reach 2147483648, so that a preceding minus
// can still form -2147483648.
int64_t ParseIntText(const std::string& t) {
  const char* s = t.c_str();
  int base = 10;
  if (t[0] == '$') s += 1, base = 16;
  else if (t.size() > 1 && (t[1] == 'x' || t[1] == 'X')) s += 2, base = 16;
  if (!*s) throw EBuildError("malformed number \"" + t + "\"");
  errno = 0;
  unsigned long long v = std::strtoull(s, nullptr, base);
  // Hexadecimal covers the full 32 bits ($FFFFFFFF is -1); decimal is signed.
  if (errno || (base == 16 && v > 0xFFFFFFFFull) || (base == 10 && v > 2147483648ull))
    throw EBuildError("number out of range: " + t);
  if (base == 16) return int32_t(uint32_t(v));
  return int64_t(v);
}

// A recursive-descent parser over a token span. i_ indexes the next token, and depth_ counts
// nesting through both Expr and Unary so that the limit covers parentheses and unary chains alike.
class Parser {
 public:
  explicit Parser(std::span<const TToken> t) : t_(t) {}

  bool AtEnd() const { return i_ >= t_.size(); }
  // Peeking past the end yields a default token, so lookahead near the end of the input needs no
  // bounds checks.
  const TToken& Peek(size_t k = 0) const {
    static const TToken kEnd;
    return i_ + k < t_.size() ? t_[i_ + k] : kEnd;
  }
  bool IsPunct(const char* p, size_t k = 0) const { return Peek(k).kind == TToken::Punct && Peek(k).text == p; }
  bool IsWord(const char* w, size_t k = 0) const { return Peek(k).kind == TToken::Name && SameText(Peek(k).text, w); }
  // Consumes the token only when it is the given punctuation.
  bool Accept(const char* p) {
    if (!IsPunct(p)) return false;
    ++i_;
    return true;
  }
  void Expect(const char* p) {
    if (!Accept(p)) throw EBuildError(std::string("expected \"") + p + "\"" + Near());
  }
  // String tokens are shown as "..." in messages rather than by their text.
  std::string Near() const {
    if (AtEnd()) return " at the end of the expression";
    return " before \"" + (Peek().kind == TToken::String ? std::string("\"...\"") : Peek().text) + "\"";
  }
  size_t Pos() const { return i_; }
  void Skip() { ++i_; }

  Node Expr() {
    // Deep nesting would only exhaust the stack; no real expression comes near this.
    if (++depth_ > kMaxDepth) throw EBuildError("expression nested too deeply");
    Node n = Level(0);
    --depth_;
    return n;
  }

 private:
  // Binary levels, loosest first.
  struct OpName {
    const char* text;
    bool word;
    uint8_t code;
  };
  // Returns the operation code if the current token is an operator of this level, otherwise -1.
  // Punctuation is compared as a whole token, so '<' does not match a '<=' token, and the order
  // within a level does not matter.
  int MatchOp(int level) const {
    static const std::vector<std::vector<OpName>> kLevels = {
        {{"|", false, OP_OR}, {"^", false, OP_XOR}, {"or", true, OP_OR}, {"xor", true, OP_XOR}},
        {{"&", false, OP_AND}, {"and", true, OP_AND}},
        {{"==", false, OP_EQ}, {"!=", false, OP_NE}, {"<>", false, OP_NE}, {"<", false, OP_LT}, {">", false, OP_GT},
         {"<=", false, OP_LE}, {">=", false, OP_GE}},
        {{"<<", false, OP_SHL}, {">>", false, OP_SHR}},
        {{"+", false, OP_ADD}, {"-", false, OP_SUB}, {"~", false, OP_CONCAT}},
        {{"*", false, OP_MUL}, {"/", false, OP_DIV}, {"%", false, OP_MOD}, {"mod", true, OP_MOD}},
    };
    for (const OpName& op : kLevels[size_t(level)])
      if (op.word ? IsWord(op.text) : IsPunct(op.text)) return op.code;
    return -1;
  }

  // Each level parses the next tighter level for its operands and folds repeated operators to the
  // left, so 'a - b - c' becomes (a - b) - c. Level 6 is the unary level.
  Node Level(int level) {
    if (level == 6) return Unary();
    Node left = Level(level + 1);
    for (int code; (code = MatchOp(level)) >= 0;) {
      ++i_;
      Node n;
      n.type = Node::Binary;
      n.code = uint8_t(code);
      n.kids.push_back(std::move(left));
      n.kids.push_back(Level(level + 1));
      left = std::move(n);
    }
    return left;
  }

  // Counting depth here too bounds long prefix chains such as '- - - x' or '!!!x', which never
  // pass through Expr.
  Node Unary() {
    if (++depth_ > kMaxDepth) throw EBuildError("expression nested too deeply");
    Node n = UnaryBody();
    --depth_;
    return n;
  }

  Node UnaryBody() {
    // A unary plus adds nothing to the tree.
    if (Accept("+")) return Unary();
    if (IsPunct("-")) {
      ++i_;
      // A minus before a number is part of the constant.
      if (Peek().kind == TToken::Int || Peek().kind == TToken::Real) return Number(true);
      // For example, '-5' yields the constant -5, while '-x' yields x * -1.
      Node n;
      n.type = Node::Binary;
      n.code = OP_MUL;  // the operand's own kind decides the temporary's kind, so -x stays real
      n.kids.push_back(Unary());
      n.kids.push_back(IntConst(-1));
      return n;
    }
    // Both '!' and 'not' compile to a one-argument call of the system function named Not.
    if (Accept("!") || (IsWord("not") && (++i_, true))) {
      Node n;
      n.type = Node::Func;
      n.code = uint8_t(SystemFunctionNumber("Not"));
      n.kids.push_back(Unary());
      return n;
    }
    return Primary();
  }

  static Node IntConst(int32_t v) {
    Node n;
    n.value = NewParam(PT_INT);
    n.value->SetInt(v);
    return n;
  }

  // Expects the number as the current token. For integers the sign is applied before the range
  // check, so '-2147483648' fits although 2147483648 alone does not. Reals are read at long double
  // precision.
  Node Number(bool negative) {
    const TToken& t = Peek();
    ++i_;
    if (t.kind == TToken::Int) {
      int64_t v = ParseIntText(t.text);
      if (negative) v = -v;
      if (v > 2147483647 || v < -2147483648LL) throw EBuildError("number out of range: " + t.text);
      return IntConst(int32_t(v));
    }
    Node n;
    n.value = NewParam(PT_FLOAT);
    long double x = std::strtold(t.text.c_str(), nullptr);
    n.value->SetFloat(negative ? -x : x);
    return n;
  }

  Node Primary() {
    const TToken& t = Peek();
    if (t.kind == TToken::Int || t.kind == TToken::Real) return Number(false);
    if (t.kind == TToken::String) {
      ++i_;
      Node n;
      n.value = NewParam(PT_STR);
      n.value->SetString(t.text);
      return n;
    }
    if (Accept("(")) {
      Node n = Expr();
      Expect(")");
      return n;
    }
    if (t.kind != TToken::Name) throw EBuildError("expected a value" + Near());
    // true and false are matched before any name handling, so they can never be variable names.
    if (IsWord("true") || IsWord("false")) {
      Node n;
      n.value = NewParam(PT_BOOL);
      n.value->SetBool(IsWord("true"));
      ++i_;
      return n;
    }
    std::string name = t.text;
    ++i_;
    // A name followed by '(' is a call. An empty argument list gives a Func node with no kids.
    if (Accept("(")) {
      int no = SystemFunctionNumber(name);
      if (no < 0) throw EBuildError("unknown system function \"" + name + "\"");
      Node n;
      n.type = Node::Func;
      n.code = uint8_t(no);
      if (!Accept(")")) {
        do n.kids.push_back(Expr());
        while (Accept(","));
        Expect(")");
      }
      return n;
    }
    // Names beginning with '@' are accepted only if they are known system values.
    if (name[0] == '@' && !IsSystemValueName(name)) throw EBuildError("unknown system value \"" + name + "\"");
    // A named constant becomes an integer constant, unless '[' follows; in that case the name is
    // parsed as an array variable.
    if (int value = NamedConstant(name); value >= 0 && !IsPunct("[")) return IntConst(value);
    Node n;
    n.type = Node::Var;
    // Variable names are stored in CP932.
    n.name = NameToCp932(name);
    if (Accept("[")) {
      n.type = Node::Element;
      do n.kids.push_back(Expr());
      while (Accept(","));
      Expect("]");
    }
    return n;
  }

  static constexpr int kMaxDepth = 200;
  std::span<const TToken> t_;
  size_t i_ = 0;
  int depth_ = 0;
};

// Turns Node trees into operations on p_. next_ numbers temporaries across every statement of one
// expression, so each temporary name is used for only one result.
class Generator {
 public:
  explicit Generator(TMiraParser& p) : p_(p) {}

  // A leaf as it stands; anything else computed into a new temporary (numbered after the
  // temporaries of its operands, so they count up in the order the operations run).
  std::unique_ptr<TCustomParam> Operand(const Node& n) {
    if (n.type == Node::Const) return CopyConst(*n.value);
    if (n.type == Node::Var) return Ref(n.name);
    auto ops = Operands(n);
    std::string temp = NewTemp();
    AddNode(n, temp, std::move(ops));
    return Ref(temp);
  }

  // Computes a non-leaf node into dest.
  void Emit(const Node& n, const std::string& dest) { AddNode(n, dest, Operands(n)); }

  // Operands come in stored order: for an element, the array reference first and then one per
  // index; a leaf passed whole yields itself. Kids are generated first, so their operations come
  // before the operation that reads them.
  std::vector<std::unique_ptr<TCustomParam>> Operands(const Node& n) {
    std::vector<std::unique_ptr<TCustomParam>> ops;
    if (n.type == Node::Element) ops.push_back(Ref(n.name));
    if (n.IsLeaf()) ops.push_back(Operand(n));
    for (const Node& k : n.kids) ops.push_back(Operand(k));
    return ops;
  }

  // An element becomes OP_ELEMENT, a call becomes OP_FUNC with its number in the func field, a
  // binary node keeps its own code, and a leaf becomes a plain assign.
  void AddNode(const Node& n, const std::string& dest, std::vector<std::unique_ptr<TCustomParam>> ops) {
    uint8_t code = n.type == Node::Element ? uint8_t(OP_ELEMENT)
                   : n.type == Node::Func  ? uint8_t(OP_FUNC)
                   : n.type == Node::Binary ? n.code
                                            : uint8_t(OP_ASSIGN);
    Add(code, dest, n.type == Node::Func ? n.code : 0, std::move(ops));
  }

  void Add(uint8_t code, const std::string& dest, uint8_t func, std::vector<std::unique_ptr<TCustomParam>> ops) {
    TOpeData& op = p_.Add(code, dest, func);
    for (auto& o : ops) op.operands.push_back(std::move(o));
  }

  // Temporaries are named '____1', '____2' and so on.
  std::string NewTemp() { return "____" + std::to_string(next_++); }

 private:
  TMiraParser& p_;
  int next_ = 1;
};

// ---- raw form ----

std::unique_ptr<TCustomParam> RawOperand(Parser& ps) {
  // Reads one raw operand. '&"name"' is a variable reference. The literals include bool(n) and
  // real("hex"), which spell stored values that ordinary literals cannot express.
  const TToken& t = ps.Peek();
  if (ps.Accept("&")) {
    if (ps.Peek().kind != TToken::String) throw EBuildError("expected a quoted variable name after \"&\"");
    std::string name = ps.Peek().text;
    ps.Skip();
    return Ref(name);
  }
  // A leading '-' may only come before a number; anything else after it is an error.
  bool negative = ps.Accept("-");
  const TToken& n = ps.Peek();
  if (n.kind == TToken::Int) {
    ps.Skip();
    int64_t v = ParseIntText(n.text);
    if (negative) v = -v;
    if (v > 2147483647 || v < -2147483648LL) throw EBuildError("number out of range: " + n.text);
    auto c = NewParam(PT_INT);
    c->SetInt(int32_t(v));
    return c;
  }
  if (n.kind == TToken::Real) {
    ps.Skip();
    long double x = std::strtold(n.text.c_str(), nullptr);
    auto c = NewParam(PT_FLOAT);
    c->SetFloat(negative ? -x : x);
    return c;
  }
  if (negative) throw EBuildError("expected a number after \"-\"");
  if (t.kind == TToken::String) {
    ps.Skip();
    auto c = NewParam(PT_STR);
    c->SetString(t.text);
    return c;
  }
  if (ps.IsWord("true") || ps.IsWord("false")) {
    auto c = NewParam(PT_BOOL);
    c->SetBool(ps.IsWord("true"));
    ps.Skip();
    return c;
  }
  if (ps.IsWord("bool") && ps.IsPunct("(", 1)) {  // a stored byte other than 0 and 1
    ps.Skip();
    ps.Skip();
    if (ps.Peek().kind != TToken::Int) throw EBuildError("expected a byte in bool(...)");
    int64_t v = ParseIntText(ps.Peek().text);
    if (v < 0 || v > 255) throw EBuildError("bool(...) takes a byte");
    ps.Skip();
    ps.Expect(")");
    auto c = std::make_unique<TParamFlag>();
    // The byte goes straight into the flag's storage, so any value from 0 to 255 is kept as
    // written.
    c->Items()[0] = uint8_t(v);
    return c;
  }
  if (ps.IsWord("real") && ps.IsPunct("(", 1)) {  // the ten stored bytes, for values without digits
    ps.Skip();
    ps.Skip();
    const std::string& hex = ps.Peek().text;
    if (ps.Peek().kind != TToken::String || hex.size() != 20) throw EBuildError("real(...) takes 20 hexadecimal digits");
    TMemoryStream m;
    // Each pair of hex digits becomes one byte, in order, and the ten bytes are then read as an
    // extended real. A pair such as 'G1' leaves end pointing at 'G' and is rejected.
    for (size_t k = 0; k < 20; k += 2) {
      char* end = nullptr;
      std::string byte = hex.substr(k, 2);
      uint8_t b = uint8_t(std::strtoul(byte.c_str(), &end, 16));
      if (*end) throw EBuildError("real(...) takes 20 hexadecimal digits");
      m.Write(&b, 1);
    }
    m.SetPosition(0);
    ps.Skip();
    ps.Expect(")");
    auto c = NewParam(PT_FLOAT);
    c->SetFloat(StreamReadExtended(m));
    return c;
  }
  throw EBuildError("expected an operand" + ps.Near());
}

// Each operation is written as a code, a quoted destination, an optional fN, '<-', and
// comma-separated operands. Operations are separated by ';'.
std::unique_ptr<TMiraParser> CompileRaw(Parser& ps) {
  auto p = std::make_unique<TMiraParser>();
  ps.Expect("{");
  if (ps.Accept("}")) return p;
  do {
    if (ps.Peek().kind != TToken::Int) throw EBuildError("expected an operation code" + ps.Near());
    int64_t code = ParseIntText(ps.Peek().text);
    if (code < 0 || code > 255) throw EBuildError("an operation code is a byte");
    ps.Skip();
    if (ps.Peek().kind != TToken::String) throw EBuildError("expected the quoted destination" + ps.Near());
    std::string dest = ps.Peek().text;
    ps.Skip();
    uint8_t func = 0;
    // A name token such as 'f12' or 'F12' gives the function number; it is read after any code,
    // not only after a call.
    if (ps.Peek().kind == TToken::Name && (ps.Peek().text[0] == 'f' || ps.Peek().text[0] == 'F')) {
      std::string digits = ps.Peek().text.substr(1);
      char* end = nullptr;
      unsigned long v = std::strtoul(digits.c_str(), &end, 10);
      if (digits.empty() || *end || v > 255) throw EBuildError("function number f0..f255 expected");
      func = uint8_t(v);
      ps.Skip();
    }
    TOpeData& op = p->Add(uint8_t(code), dest, func);
    ps.Expect("<-");
    // An operation may have no operands when ';' or '}' comes directly after '<-'.
    if (!ps.IsPunct(";") && !ps.IsPunct("}")) {
      do op.operands.push_back(RawOperand(ps));
      while (ps.Accept(","));
    }
  } while (ps.Accept(";"));
  ps.Expect("}");
  p->Prepare();
  return p;
}

}  // namespace

std::unique_ptr<TMiraParser> CompileExpression(std::span<const TToken> tokens) {
  Parser ps(tokens);
  // A leading '{' selects the raw form, which must make up the whole input.
  if (ps.IsPunct("{")) {
    auto p = CompileRaw(ps);
    if (!ps.AtEnd()) throw EBuildError("unexpected text after the operation list" + ps.Near());
    return p;
  }
  if (ps.AtEnd()) throw EBuildError("empty expression");
  auto p = std::make_unique<TMiraParser>();
  Generator gen(*p);
  for (;;) {
    // An assignment: a name, or an element, followed by a single "=".
    Node target;
    bool assign = false;
    // Only a name directly followed by a '=' token is a plain-variable assignment. '==' is a
    // different token, so 'a == b' stays an expression.
    if (ps.Peek().kind == TToken::Name && ps.IsPunct("=", 1)) {
      target.type = Node::Var;
      target.name = NameToCp932(ps.Peek().text);
      if (target.name[0] == '@' && !IsSystemValueName(ps.Peek().text))
        throw EBuildError("unknown system value \"" + ps.Peek().text + "\"");
      ps.Skip();
      ps.Skip();
      assign = true;
    } else if (ps.Peek().kind == TToken::Name && ps.IsPunct("[", 1)) {
      size_t save = ps.Pos();
      Node n = ps.Expr();
      if (n.type == Node::Element && ps.Accept("=")) {
        target = std::move(n);
        assign = true;
      } else {
        ps = Parser(tokens);
        while (ps.Pos() < save) ps.Skip();
      }
    }
    Node value = ps.Expr();
    // A statement without a following ';' is the last one. If it is not an assignment, its value
    // is left in '____arg'.
    bool last = !ps.IsPunct(";");
    if (assign && target.type == Node::Var) {
      // A leaf or element value gets a separate assign into the variable. Any other value has its
      // final operation write the variable directly, which saves a temporary.
      if (value.IsLeaf() || value.type == Node::Element)
        gen.Add(OP_ASSIGN, target.name, 0, [&] {
          std::vector<std::unique_ptr<TCustomParam>> v;
          v.push_back(gen.Operand(value));
          return v;
        }());
      else
        gen.Emit(value, target.name);  // the operation writes the variable directly
    } else if (assign) {
      // The element target goes into a temporary through an element operation, and an assign to
      // that temporary stores into the element. The target's operations come before the value's.
      auto element = gen.Operand(target);
      std::string temp = static_cast<TParamVar&>(*element).VarName();
      std::vector<std::unique_ptr<TCustomParam>> v;
      v.push_back(gen.Operand(value));
      gen.Add(OP_ASSIGN, temp, 0, std::move(v));
    } else if (last) {
      std::vector<std::unique_ptr<TCustomParam>> v;
      v.push_back(gen.Operand(value));
      gen.Add(OP_ASSIGN, "____arg", 0, std::move(v));
    } else {
      // A middle statement that is only a constant or a variable is rejected. Anything else is
      // computed into a temporary that nothing reads.
      if (value.IsLeaf()) throw EBuildError("a statement without an assignment or a call does nothing");
      gen.Operand(value);
    }
    if (last) break;
    ps.Expect(";");
  }
  if (!ps.AtEnd()) throw EBuildError("unexpected text" + ps.Near());
  p->Prepare();
  return p;
}

}  // namespace mira::build
