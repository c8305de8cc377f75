/*
 * Fills a command's fields from the tokens of its argument list, using visitors passed to the
 * command's VisitFields. TShapeCollector records which fields a command has, and ParseArgs uses
 * that to tell a named argument from a positional value that merely starts with "name =".
 * TArgAssigner then visits the fields in record order. Each field takes its named argument first,
 * otherwise the next unused positional value. Properties take any remaining named arguments whose
 * names are property names, and Finish raises for anything left over. ForEachSettingLine applies
 * the same splitting to settings files and prefixes every error with "file:line".
 */
#include "args.h"

#include "build_error.h"
#include "common/cp932.h"
#include "common/error.h"
#include "expr_compiler.h"
#include "names.h"

namespace mira::build {
namespace {

// Lists each visited field's kind and name in visiting order. Visiting the properties only sets
// has_properties; the property names are looked up later through PropertyNumber.
class TShapeCollector : public TRecordVisitor {
 public:
  TShapeCollector(TCommandShape& s, int32_t v) : s_(s), v_(v) {}
  int32_t PageVersion() const override { return v_; }
  void Int(const char* n, int32_t&) override { s_.fields.push_back({TFieldInfo::Int, n}); }
  void Byte(const char* n, uint8_t&) override { s_.fields.push_back({TFieldInfo::Byte, n}); }
  void Str(const char* n, std::string&) override { s_.fields.push_back({TFieldInfo::Str, n}); }
  void Bytes(const char* n, std::string&) override { s_.fields.push_back({TFieldInfo::Bytes, n}); }
  void Expr(const char* n, TExpr&) override { s_.fields.push_back({TFieldInfo::Expr, n}); }
  void ExprList(const char* n, TExprList&) override { s_.fields.push_back({TFieldInfo::ExprList, n}); }
  void Properties(const TPropertyMask&, TPropertyExprs&) override { s_.has_properties = true; }

 private:
  TCommandShape& s_;
  int32_t v_;
};

// Fields whose expression is naturally a statement ("x = 1"): Calc's, a loop's init and step.
bool IsStatementField(const char* name) {
  return SameText(name, "expr") || SameText(name, "init") || SameText(name, "step");
}

// Sets one integer or text field by name through the command's own field list.
class TFieldSetter : public TRecordVisitor {
 public:
  TFieldSetter(const char* name, int32_t version) : name_(name), version_(version) {}
  int32_t PageVersion() const override { return version_; }
  // Only Int fields take int_value, and only Str and Bytes fields take str_value. Every field
  // whose name matches is set. If the matching pointer is null, nothing changes.
  void Int(const char* n, int32_t& v) override {
    if (SameText(n, name_) && int_value) v = *int_value;
  }
  void Byte(const char*, uint8_t&) override {}
  void Str(const char* n, std::string& v) override {
    if (SameText(n, name_) && str_value) v = *str_value;
  }
  void Bytes(const char* n, std::string& v) override { Str(n, v); }
  void Expr(const char*, TExpr&) override {}
  void ExprList(const char*, TExprList&) override {}
  void Properties(const TPropertyMask&, TPropertyExprs&) override {}

  // These point at the caller's value and are read only during VisitFields. SetTextField and
  // SetIntField point them at their own parameters.
  const int32_t* int_value = nullptr;
  const std::string* str_value = nullptr;

 private:
  const char* name_;
  int32_t version_;
};

// Reads one text field by name.
class TFieldGetter : public TRecordVisitor {
 public:
  TFieldGetter(const char* name, int32_t version) : name_(name), version_(version) {}
  int32_t PageVersion() const override { return version_; }
  void Int(const char*, int32_t&) override {}
  void Byte(const char*, uint8_t&) override {}
  // If several text fields match, the last one visited wins. If none matches, value stays empty.
  void Str(const char* n, std::string& v) override {
    if (SameText(n, name_)) value = v;
  }
  void Bytes(const char* n, std::string& v) override { Str(n, v); }
  void Expr(const char*, TExpr&) override {}
  void ExprList(const char*, TExprList&) override {}
  void Properties(const TPropertyMask&, TPropertyExprs&) override {}
  std::string value;

 private:
  const char* name_;
  int32_t version_;
};

}  // namespace

// Returns an empty string when the command has no text field of that name at this version.
std::string TextField(TCommand& c, const char* name, int32_t version) {
  TFieldGetter get(name, version);
  c.VisitFields(get);
  return get.value;
}

void SetTextField(TCommand& c, const char* name, const std::string& value, int32_t version) {
  TFieldSetter set(name, version);
  set.str_value = &value;
  c.VisitFields(set);
}

void SetIntField(TCommand& c, const char* name, int32_t value, int32_t version) {
  TFieldSetter set(name, version);
  set.int_value = &value;
  c.VisitFields(set);
}

const TFieldInfo* TCommandShape::Find(std::string_view name) const {
  for (const TFieldInfo& f : fields)
    if (SameText(f.name, name)) return &f;
  return nullptr;
}

TCommandShape ShapeOf(TCommand& command, int32_t page_version) {
  TCommandShape s;
  TShapeCollector c(s, page_version);
  command.VisitFields(c);
  return s;
}

// For example, "label" is accepted only when the shape has both a page and a target field.
// Property names count only for commands whose visit reaches Properties.
bool IsArgName(const TCommandShape& shape, std::string_view name, bool is_while_block) {
  if (shape.Find(name)) return true;
  if (SameText(name, "label") && shape.Find("page") && shape.Find("target")) return true;
  if (is_while_block && (SameText(name, "init") || SameText(name, "step"))) return true;
  return shape.has_properties && PropertyNumber(name) >= 0;
}

bool StartsWithNameEquals(std::span<const TToken> tokens) {
  return tokens.size() >= 2 && tokens[0].kind == TToken::Name && tokens[1].kind == TToken::Punct &&
         tokens[1].text == "=";
}

// For the tokens a , f ( b , c ) , [ d ] the result is three spans: "a", "f(b,c)" and "[d]". Empty
// input gives no arguments, but a leading, doubled or trailing comma throws. The spans point into
// tokens, so that storage must outlive the result.
std::vector<std::span<const TToken>> SplitTopLevel(std::span<const TToken> tokens) {
  std::vector<std::span<const TToken>> out;
  if (tokens.empty()) return out;
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const TToken& t = tokens[i];
    if (t.kind != TToken::Punct) continue;
    if (t.text == "(" || t.text == "[" || t.text == "{") ++depth;
    else if (t.text == ")" || t.text == "]" || t.text == "}") {
      if (--depth < 0) throw EBuildError("unbalanced \"" + t.text + "\"");
    } else if (t.text == "," && depth == 0) {
      out.push_back(tokens.subspan(start, i - start));
      start = i + 1;
    }
  }
  if (depth != 0) throw EBuildError("unclosed bracket");
  out.push_back(tokens.subspan(start));
  for (const auto& a : out)
    if (a.empty()) throw EBuildError("empty argument between commas");
  return out;
}

// "name = value" is treated as named only when IsArgName accepts the name. Otherwise the whole
// span stays positional, so "x = 1" can still reach Calc's expr field as a statement.
std::vector<TArg> ParseArgs(std::span<const TToken> tokens, const TCommandShape& shape, bool is_while_block) {
  std::vector<TArg> out;
  for (std::span<const TToken> a : SplitTopLevel(tokens)) {
    TArg arg;
    if (StartsWithNameEquals(a) && IsArgName(shape, a[0].text, is_while_block)) {
      arg.name = LowerCase(a[0].text);
      arg.value = a.subspan(2);
      if (arg.value.empty()) throw EBuildError("no value for \"" + a[0].text + "\"");
    } else {
      arg.value = a;
    }
    out.push_back(arg);
  }
  return out;
}

// Accepts exactly one Int token, optionally preceded by a "-" token. The value is read from the
// first operand of the compiled list's first operation.
int32_t ParseInt(std::span<const TToken> v, const char* what) {
  bool negative = v.size() == 2 && v[0].kind == TToken::Punct && v[0].text == "-";
  if (v.size() != size_t(negative ? 2 : 1) || v.back().kind != TToken::Int)
    throw EBuildError(std::string(what) + " takes a whole number");
  // The expression compiler knows the number forms; a one-operation list gives the value.
  auto p = CompileExpression(v);
  return p->Ope(0).operands[0]->AsInt();
}

// Unlike ParseArgs, this treats every "name =" as named, whatever the name. The value after "="
// may be empty here.
std::vector<TArg> SplitArgs(std::span<const TToken> tokens) {
  std::vector<TArg> out;
  for (std::span<const TToken> a : SplitTopLevel(tokens)) {
    if (StartsWithNameEquals(a))
      out.push_back({LowerCase(a[0].text), a.subspan(2)});
    else
      out.push_back({"", a});
  }
  return out;
}

// line_no counts blank lines too, so error numbers match the file's own lines. Errors thrown by
// the callback are rewrapped the same way as the tokenizer's errors.
int ForEachSettingLine(std::string_view text, const std::string& file,
                       const std::function<void(const std::string& word, const std::vector<TArg>& args,
                                                std::string_view line)>& line) {
  int line_no = 0;
  try {
    for (std::string_view l : SourceLines(text)) {
      ++line_no;
      TTokens tokens = Tokenize(l);
      if (tokens.empty()) continue;
      if (tokens[0].kind != TToken::Name) throw EBuildError("a line starts with the name of a setting");
      line(LowerCase(tokens[0].text), SplitArgs(std::span<const TToken>(tokens).subspan(1)), l);
    }
  } catch (const EBuildError& e) {
    throw EBuildError(file + ":" + std::to_string(line_no) + ": " + e.what());
  } catch (const EMiraError& e) {  // a file a line names that cannot be read, or one too large
    throw EBuildError(file + ":" + std::to_string(line_no) + ": " + e.what());
  }
  return line_no;
}

std::string ParseString(std::span<const TToken> v, const char* what) {
  if (v.size() == 1 && v[0].kind == TToken::String) return v[0].text;
  // A bare name is also accepted as text, converted through NameToCp932.
  if (v.size() == 1 && v[0].kind == TToken::Name) return NameToCp932(v[0].text);
  throw EBuildError(std::string(what) + " takes a quoted text");
}

// used_ holds one flag per argument, in args_ order. It starts all false.
TArgAssigner::TArgAssigner(std::vector<TArg> args, int32_t version)
    : args_(std::move(args)), used_(args_.size(), false), version_(version) {}

// With fields a and b and the arguments "5, b=2", Int(a) finds no named a and takes the positional
// 5, while Int(b) takes the named b. Because positional values are consumed in visit order, they
// fill fields in record order. Two unused named arguments with the same key throw.
bool TArgAssigner::Take(const char* name, std::span<const TToken>& value) {
  std::string key = LowerCase(name);
  int found = -1;
  for (size_t i = 0; i < args_.size(); ++i)
    if (!used_[i] && args_[i].name == key) {
      if (found >= 0) throw EBuildError(std::string("\"") + name + "\" is given twice");
      found = int(i);
    }
  if (found < 0) {
    // The next value given by position.
    for (size_t i = 0; i < args_.size(); ++i)
      if (!used_[i] && args_[i].name.empty()) {
        found = int(i);
        break;
      }
  }
  if (found < 0) return false;
  used_[size_t(found)] = true;
  value = args_[size_t(found)].value;
  // "name = ..." given by position is a statement only where the field takes one; anywhere
  // else it is a misspelt field name.
  if (args_[size_t(found)].name.empty() && StartsWithNameEquals(value) && !IsStatementField(name))
    throw EBuildError("unknown field \"" + value[0].text + "\"");
  // A field is recorded as given whether its value was named or positional.
  given_.insert(key);
  return true;
}

// Only named arguments are taken here, never positional ones. A duplicate name is not checked, and
// the name is not added to given_.
bool TArgAssigner::TakeExtra(const char* name, std::span<const TToken>& value) {
  std::string key = LowerCase(name);
  for (size_t i = 0; i < args_.size(); ++i)
    if (!used_[i] && args_[i].name == key) {
      used_[i] = true;
      value = args_[i].value;
      return true;
    }
  return false;
}

void TArgAssigner::Int(const char* name, int32_t& v) {
  std::span<const TToken> t;
  if (Take(name, t)) v = ParseInt(t, name);
}

// Any byte field accepts true and false. Only the fields kind and scope look words up in their own
// tables, and a negative lookup result means an unknown word.
void TArgAssigner::Byte(const char* name, uint8_t& v) {
  std::span<const TToken> t;
  if (!Take(name, t)) return;
  if (t.size() == 1 && t[0].kind == TToken::Name) {
    int word = -1;
    if (SameText(t[0].text, "true")) word = 1;
    else if (SameText(t[0].text, "false")) word = 0;
    else if (SameText(name, "kind")) word = KindFromWord(t[0].text);
    else if (SameText(name, "scope")) word = ScopeFromWord(t[0].text);
    if (word < 0) throw EBuildError("unknown word \"" + t[0].text + "\" for " + name);
    v = uint8_t(word);
    return;
  }
  int32_t n = ParseInt(t, name);
  if (n < 0 || n > 255) throw EBuildError(std::string(name) + " takes a byte (0..255)");
  v = uint8_t(n);
}

void TArgAssigner::Str(const char* name, std::string& v) {
  std::span<const TToken> t;
  if (Take(name, t)) v = ParseString(t, name);
}

void TArgAssigner::Bytes(const char* name, std::string& v) { Str(name, v); }

void TArgAssigner::Expr(const char* name, TExpr& e) {
  std::span<const TToken> t;
  if (Take(name, t)) e = CompileExpression(t);
}

void TArgAssigner::ExprList(const char* name, TExprList& list) {
  std::span<const TToken> t;
  if (!Take(name, t)) return;
  // The list must be one bracketed span starting with a "[" punctuation token and ending with "]".
  // The list is cleared only after this check passes, so a bad value leaves it untouched.
  if (t.size() < 2 || t.front().text != "[" || t.back().text != "]" || t.front().kind != TToken::Punct)
    throw EBuildError(std::string(name) + " takes a list in [ ]");
  list.clear();
  std::span<const TToken> inner = t.subspan(1, t.size() - 2);
  // "[]" gives an empty list.
  if (inner.empty()) return;
  for (std::span<const TToken> item : SplitTopLevel(inner)) list.push_back(CompileExpression(item));
}

// Every unused named argument whose name is a property becomes that property's expression.
// Positional values never do. A property slot that is already filled makes a repeat throw.
void TArgAssigner::Properties(const TPropertyMask&, TPropertyExprs& props) {
  for (size_t i = 0; i < args_.size(); ++i) {
    if (used_[i] || args_[i].name.empty()) continue;
    int no = PropertyNumber(args_[i].name);
    if (no < 0) continue;
    if (props[no]) throw EBuildError(std::string("property ") + PropertyName(no) + " is given twice");
    used_[i] = true;
    props.Slot(no) = CompileExpression(args_[i].value);
  }
}

// Checks leftover arguments in order. An unused positional "x = 1" is reported as an unknown
// field, any other positional value as too many values, and a named one as an unknown field under
// its lower-cased name.
void TArgAssigner::Finish() const {
  for (size_t i = 0; i < args_.size(); ++i) {
    if (used_[i]) continue;
    const auto& v = args_[i].value;
    if (args_[i].name.empty() && StartsWithNameEquals(v))
      throw EBuildError("unknown field \"" + v[0].text + "\"");
    if (args_[i].name.empty()) throw EBuildError("too many values");
    throw EBuildError("unknown field \"" + args_[i].name + "\"");
  }
}

// Only these five codes get an always-true condition when the text gives none.
bool ConditionDefaultsToTrue(uint8_t code) { return code == 4 || code == 5 || code == 6 || code == 34 || code == 35; }

// Compiles "true" into each Expr field named exactly "condition". Unlike the other lookups, this
// comparison is case-sensitive.
void SetAlwaysTrueCondition(TCommand& c, int32_t version) {
  class Setter : public TRecordVisitor {
   public:
    explicit Setter(int32_t version) : version_(version) {}
    int32_t PageVersion() const override { return version_; }
    void Int(const char*, int32_t&) override {}
    void Byte(const char*, uint8_t&) override {}
    void Str(const char*, std::string&) override {}
    void Bytes(const char*, std::string&) override {}
    void Expr(const char* name, TExpr& e) override {
      if (std::string_view(name) != "condition") return;
      e = CompileExpression(Tokenize("true"));
    }
    void ExprList(const char*, TExprList&) override {}
    void Properties(const TPropertyMask&, TPropertyExprs&) override {}

   private:
    int32_t version_;
  } setter(version);
  c.VisitFields(setter);
}

}  // namespace mira::build
