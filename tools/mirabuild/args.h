// The argument list of a command line: "value, name=value, ..." split at top-level commas, and
// the visitor that fills a command's fields from it by field name (or in field order for the
// values given without a name). Every command is filled through its VisitFields, so no command
// needs code of its own here.
#pragma once
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "lexer.h"
#include "script/command.h"

namespace mira::build {

struct TArg {
  std::string name;  // lower case; empty for a value given by position
  std::span<const TToken> value;
};

// Splits tokens at the commas outside (), [] and {}.
std::vector<std::span<const TToken>> SplitTopLevel(std::span<const TToken> tokens);

// True when the tokens begin "name =": an argument given by name (or a statement).
bool StartsWithNameEquals(std::span<const TToken> tokens);

// The arguments of a settings line: "name=value" given by name (lower-cased), others by position.
std::vector<TArg> SplitArgs(std::span<const TToken> tokens);

// Runs line over every line of a settings text (".rimt", ".prvt") that holds something: its first
// word, lower-cased, its arguments and the whole line. Errors, the builder's and those of the
// files a line reads, come out as "file:N: message". Returns the number of lines, so that a
// mistake found after the last one (something missing) can name the line where it would go.
int ForEachSettingLine(std::string_view text, const std::string& file,
                       const std::function<void(const std::string& word, const std::vector<TArg>& args,
                                                std::string_view line)>& line);

// The names and kinds of a command's fields, in record order.
struct TFieldInfo {
  enum Kind { Int, Byte, Str, Bytes, Expr, ExprList } kind;
  std::string name;
};
struct TCommandShape {
  std::vector<TFieldInfo> fields;
  bool has_properties = false;
  const TFieldInfo* Find(std::string_view name) const;
};
TCommandShape ShapeOf(TCommand& command, int32_t page_version);

// Names the builder takes besides the fields: "label" for commands with a page and a target,
// "init" and "step" for While blocks.
bool IsArgName(const TCommandShape& shape, std::string_view name, bool is_while_block);

// Splits an argument list into named and positional values.
std::vector<TArg> ParseArgs(std::span<const TToken> tokens, const TCommandShape& shape, bool is_while_block);

// Fills the command's fields from the arguments; takes out the builder's own names first (the
// caller reads them from `extra`). Raises EBuildError for an unknown name, a value of the wrong
// form, a field given twice or a value left over.
class TArgAssigner : public TRecordVisitor {
 public:
  TArgAssigner(std::vector<TArg> args, int32_t version);
  int32_t PageVersion() const override { return version_; }
  void Int(const char* name, int32_t& v) override;
  void Byte(const char* name, uint8_t& v) override;
  void Str(const char* name, std::string& v) override;
  void Bytes(const char* name, std::string& v) override;
  void Expr(const char* name, TExpr& e) override;
  void ExprList(const char* name, TExprList& list) override;
  void Properties(const TPropertyMask& mask, TPropertyExprs& props) override;

  // Removes and returns a named argument the builder handles itself.
  bool TakeExtra(const char* name, std::span<const TToken>& value);
  // The fields that were given in the text.
  const std::set<std::string>& Given() const { return given_; }
  // Raises for arguments nobody took.
  void Finish() const;

 private:
  bool Take(const char* name, std::span<const TToken>& value);
  std::vector<TArg> args_;
  std::vector<bool> used_;
  std::set<std::string> given_;
  int32_t version_;
};

// Jump, Call, Exit, Break and Continue act only when their condition holds. One that the text
// leaves out holds always, as its author means; "condition={}" stores an empty one (never holds).
bool ConditionDefaultsToTrue(uint8_t code);
void SetAlwaysTrueCondition(TCommand& c, int32_t version);

// One text or integer field of a command, by name.
std::string TextField(TCommand& c, const char* name, int32_t version);
void SetTextField(TCommand& c, const char* name, const std::string& value, int32_t version);
void SetIntField(TCommand& c, const char* name, int32_t value, int32_t version);

// Single values.
int32_t ParseInt(std::span<const TToken> v, const char* what);
std::string ParseString(std::span<const TToken> v, const char* what);

}  // namespace mira::build
