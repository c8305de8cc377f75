/*
 * Turns a TPage back into the text form that BuildPage accepts, and also into JSON lines. TDumper
 * writes the settings and masks that differ from what a rebuild would produce, then each command
 * through TFieldPrinter, rebuilding While blocks and End lines from the stored levels and indices.
 * DumpPage tries the block form first, rebuilds it and compares bytes with the original, and falls
 * back to the %flat form, which is only kept if it rebuilds exactly as well. TJsonPrinter writes
 * every field, with no such check.
 */
#include "page_dumper.h"

#include <array>
#include <set>
#include <vector>

#include "args.h"
#include "build_error.h"
#include "common/cp932.h"
#include "expr_decompiler.h"
#include "json.h"
#include "lexer.h"
#include "names.h"
#include "page_builder.h"
#include "script/commands.h"

namespace mira::build {
namespace {

// A null expression and one with no operations both count as absent.
bool HasOps(const TExpr& e) { return e && e->Count() > 0; }

// A command whose line lies at most this many lines ahead is reached with blank lines; a larger
// gap is written as [line n].
constexpr int kMaxPadding = 40;
// Deeper levels get no indentation, and DumpPage does not try the block form for a page containing
// them.
constexpr int32_t kMaxIndentLevel = 64;

// A property number by its name ("PR_LEFT"), which compiles to the same constant.
std::string PropertyText(const TMiraParser& p) {
  if (p.Count() == 1 && p.Ope(0).code == 1 && p.Ope(0).dest == "____arg" && p.Ope(0).operands.size() == 1) {
    const TCustomParam& v = *p.Ope(0).operands[0];
    if (!RefName(v) && v.Kind() == PT_INT && PropertyName(v.AsInt())) return PropertyName(v.AsInt());
  }
  return ToText(p);
}

// The arguments of one command line.
class TFieldPrinter : public TRecordVisitor {
 public:
  TFieldPrinter(int32_t version, std::set<std::string> skip) : version_(version), skip_(std::move(skip)) {}
  int32_t PageVersion() const override { return version_; }
  void Int(const char* n, int32_t& v) override {
    if (!skip_.count(n)) items.push_back({n, std::to_string(v), false});
  }
  void Byte(const char* n, uint8_t& v) override {
    // kind and scope bytes are written as words when one exists and fall back to the number
    // otherwise, so kind 9 is written as 9.
    const char* word = SameText(n, "kind") ? KindWord(v) : SameText(n, "scope") ? ScopeWord(v) : nullptr;
    items.push_back({n, word ? word : std::to_string(v), false});
  }
  void Str(const char* n, std::string& v) override { items.push_back({n, QuoteCp932(v), true}); }
  void Bytes(const char* n, std::string& v) override { Str(n, v); }
  // An empty condition of a command whose left-out condition holds always is written out.
  bool explicit_empty_condition = false;
  // An empty condition is written as "{}" only for commands whose missing condition rebuilds as
  // always true, so the rebuild keeps it empty; other empty expressions are left out.
  void Expr(const char* n, TExpr& e) override {
    if (!HasOps(e)) {
      if (explicit_empty_condition && std::string_view(n) == "condition") items.push_back({n, "{}", false});
      return;
    }
    items.push_back({n, SameText(n, "property") ? PropertyText(*e) : ToText(*e), true});
    ops.push_back(std::string(n) + ": " + ToRaw(*e));
  }
  // Empty entries are written as "{}" to keep the positions of the others; an empty list is
  // omitted altogether.
  void ExprList(const char* n, TExprList& list) override {
    if (list.empty()) return;
    std::string t = "[";
    for (size_t i = 0; i < list.size(); ++i) {
      t += (i ? ", " : "") + (HasOps(list[i]) ? ToText(*list[i]) : std::string("{}"));
      if (HasOps(list[i])) ops.push_back(std::string(n) + "[" + std::to_string(i) + "]: " + ToRaw(*list[i]));
    }
    items.push_back({n, t + "]", false});
  }
  // Only properties whose mask bit is set and that have operations are written, each under its PR_
  // name.
  void Properties(const TPropertyMask& mask, TPropertyExprs& props) override {
    for (int i = 0; i < kPropertyCount; ++i) {
      if (!MaskHas(mask, i) || !HasOps(props[i])) continue;
      items.push_back({PropertyName(i), ToText(*props[i]), false});
      ops.push_back(std::string(PropertyName(i)) + ": " + ToRaw(*props[i]));
    }
  }

  struct Item {
    std::string name, text;
    bool may_lead;  // may be written first without its name
  };
  std::vector<Item> items;
  std::vector<std::string> ops;

 private:
  int32_t version_;
  std::set<std::string> skip_;
};

struct Line {
  std::string attributes;  // inside [ ]
  std::string body;
};

// Holds the output text and the count of lines written so far, which it compares with each
// command's stored line number to keep line numbers stable.
class TDumper {
 public:
  TDumper(const TPage& page, bool with_ops, bool flat) : page_(page), with_ops_(with_ops), flat_(flat) {}

  std::string Run() {
    // Settings only where they differ from a new page's, so that commands can keep their lines.
    if (page_.Version() != kMaxPageVersion) Out("%version " + std::to_string(page_.Version()));
    if (page_.PageFlag() != 1) Out("%flag " + std::to_string(page_.PageFlag()));
    Masks();
    if (flat_) Out("%flat");
    for (int32_t i = 0; i < page_.Count(); ++i) {
      if (hidden_.count(i)) continue;
      TCommand* c = page_.Command(i);
      while (!loops_.empty() && i >= loops_.back().end) loops_.pop_back();
      // WhileBlock writes the WhileInit and While as one line, so both indices are consumed here.
      if (!flat_ && WhileBlock(i)) {
        ++i;  // the While itself was written with its WhileInit
        continue;
      }
      std::set<std::string> skip;
      // Exits are written without target only when they point where the builder would point them
      // inside the innermost loop: Break to the loop's end, Continue to its WhileLoop at end - 1.
      if (!flat_ && !loops_.empty()) {
        auto* exit = dynamic_cast<TComLoopExit*>(c);
        if (exit && ((c->TypeCode() == 34 && exit->target == loops_.back().end) ||
                     (c->TypeCode() == 35 && exit->target == loops_.back().end - 1)))
          skip.insert("target");
      }
      Command(i, c->Level(), skip, {});
      // Codes 0..2 open an If body or a branch, which may need an explicit End.
      if (!flat_ && (c->TypeCode() <= 2)) MaybeEnd(i, c->Level());
    }
    return text_;
  }

 private:
  struct Loop {
    int32_t end;
  };

  // Every line written, blank lines included, advances lines_, which keeps it equal to the source
  // line number of the next line.
  void Out(const std::string& line) {
    text_ += line + "\n";
    ++lines_;
  }

  // Entries that the properties written in the commands do not explain.
  void Masks() {
    std::array<TPropertyMask, kCommandTypeCount> used{};
    for (int32_t i = 0; i < page_.Count(); ++i)
      if (auto* c = dynamic_cast<TComComponent*>(page_.Command(i)))
        for (int p = 0; p < kPropertyCount; ++p)
          if (MaskHas(page_.Mask(c->TypeCode()), p) && HasOps(c->properties[p]))
            MaskSet(used[c->TypeCode()], p);
    for (int code = 0; code < kCommandTypeCount; ++code) {
      const TPropertyMask& m = page_.Mask(uint8_t(code));
      if (m == used[size_t(code)]) continue;
      auto probe = CreateCommand(uint8_t(code), nullptr);
      std::string line = "%mask " + std::string(probe->CommandName());
      bool first = true;
      for (int p = 0; p < kMaskBytes * 8; ++p) {
        if (!MaskHas(m, p)) continue;
        line += (first ? " " : ", ") + (p < kPropertyCount ? std::string(PropertyName(p)) : std::to_string(p));
        first = false;
      }
      Out(line);
    }
  }

  // WhileInit, While ... WhileLoop as one block, when the indices are the ones the builder makes.
  bool WhileBlock(int32_t i) {
    TCommand* c = page_.Command(i);
    if (c->TypeCode() != 32 || i + 1 >= page_.Count() || page_.Command(i + 1)->TypeCode() != 31) return false;
    auto* init = static_cast<TComWhileInit*>(c);
    auto* w = static_cast<TComWhile*>(page_.Command(i + 1));
    int32_t last = w->end_index - 1;
    if (last <= i + 1 || last >= page_.Count() || page_.Command(last)->TypeCode() != 33) return false;
    auto* loop_end = static_cast<TComWhileLoop*>(page_.Command(last));
    if (loop_end->head_index != i + 1) return false;
    std::vector<std::string> extra;
    std::vector<std::string> ops;
    if (HasOps(init->init)) {
      extra.push_back("init=" + ToText(*init->init));
      ops.push_back("init: " + ToRaw(*init->init));
    }
    if (HasOps(loop_end->step)) {
      extra.push_back("step=" + ToText(*loop_end->step));
      ops.push_back("step: " + ToRaw(*loop_end->step));
    }
    hidden_.insert(last);
    Command(i + 1, w->Level(), {"end"}, extra, ops);
    loops_.push_back({w->end_index});
    // An empty body (WhileLoop directly after While) would otherwise take the next line as its
    // body, so End is written.
    if (last == i + 2) Out(Indent(w->Level()) + "End");
    return true;
  }

  // An If or Else whose body is empty needs End, or the next line would become its body.
  void MaybeEnd(int32_t i, int32_t level) {
    if (i + 1 < page_.Count()) {
      TCommand* next = page_.Command(i + 1);
      if (next->Level() > level) return;
      if (next->Level() == level && (next->TypeCode() == 1 || next->TypeCode() == 2) &&
          page_.Command(i)->TypeCode() != 2)
        return;
    }
    Out(Indent(level) + "End");
  }

  // Four spaces per level; level 0, negative or too deep levels, and every line in flat mode, get
  // none.
  std::string Indent(int32_t level) const {
    return flat_ || level <= 0 || level > kMaxIndentLevel ? "" : std::string(size_t(level) * 4, ' ');
  }

  void Command(int32_t index, int32_t level, std::set<std::string> skip, const std::vector<std::string>& extra,
               std::vector<std::string> extra_ops = {}) {
    TCommand& c = *page_.Command(index);
    // The next command's line decides whether a single text line can be written as a "|" line.
    int32_t next_line = index + 1 < page_.Count() ? page_.Command(index + 1)->Line() : -1;
    TFieldPrinter pr(page_.Version(), std::move(skip));
    pr.explicit_empty_condition = ConditionDefaultsToTrue(c.TypeCode());
    c.VisitFields(pr);
    TCommandShape shape = ShapeOf(c, page_.Version());
    // A fresh command of the same type gives the default flags, so attributes are written only
    // where the stored flags differ from them.
    auto probe = CreateCommand(c.TypeCode(), nullptr);
    probe->SetHead(0, 0, 1, 0);
    uint8_t dflt_cont = probe->ContinueFlag() == 0 ? 0 : 1;
    uint8_t dflt_disabled = probe->Disabled() ? 1 : 0;

    // Multi-line message text is written as "|" lines under the command.
    std::vector<std::string> text_lines;
    for (auto it = pr.items.begin(); it != pr.items.end(); ++it)
      if (it->name == "text" && TextLines(c, next_line == c.Line() + 2, text_lines)) {
        pr.items.erase(it);
        break;
      }
    // Blank lines put the command on its own line number when it lies a little further on.
    if (c.Line() > lines_ + 1 && c.Line() - lines_ - 1 <= kMaxPadding)
      while (lines_ + 1 < c.Line()) Out("");

    std::vector<std::string> attrs;
    if (flat_ && level != 0) attrs.push_back("level " + std::to_string(level));
    if (c.Line() != lines_ + 1) attrs.push_back("line " + std::to_string(c.Line()));
    // Plain "disabled" is written for 1 because the builder reads a bare disabled as 1.
    if (c.StoredDisabled() != dflt_disabled)
      attrs.push_back(c.StoredDisabled() == 1 ? "disabled" : "disabled " + std::to_string(c.StoredDisabled()));
    if (c.StoredContinueFlag() != dflt_cont)
      attrs.push_back(c.StoredContinueFlag() == 0 ? "stop" : "continue " + std::to_string(c.StoredContinueFlag()));

    std::string line = Indent(level);
    if (!attrs.empty()) {
      line += "[";
      for (size_t k = 0; k < attrs.size(); ++k) line += (k ? ", " : "") + attrs[k];
      line += "] ";
    }
    line += c.CommandName();
    std::vector<std::string> args;
    for (size_t k = 0; k < pr.items.size(); ++k) {
      const auto& it = pr.items[k];
      // The first value may go without its name only when it is the shape's first field, the
      // command is not type 13, and the text would not itself be read as "name=".
      bool lead = k == 0 && it.may_lead && c.TypeCode() != 13 && !shape.fields.empty() && it.name == shape.fields[0].name &&
                  !LooksNamed(it.text, shape, c.TypeCode() == 31);
      args.push_back(lead ? it.text : it.name + "=" + it.text);
    }
    for (const std::string& e : extra) args.push_back(e);
    for (size_t k = 0; k < args.size(); ++k) line += (k ? ", " : " ") + args[k];
    std::vector<std::string> ops = pr.ops;
    ops.insert(ops.end(), extra_ops.begin(), extra_ops.end());
    if (with_ops_ && !ops.empty()) {
      line += "    #";
      for (size_t k = 0; k < ops.size(); ++k) line += (k ? " | " : " ") + ops[k];
    }
    Out(line);
    // An empty text line is written as a bare "|", which Split reads back as an empty line.
    for (const std::string& t : text_lines) Out(Indent(level) + (t.empty() ? "|" : "| " + t));
  }

  // The lines of a text field with line breaks, when "|" lines give exactly its bytes.
  // One line of text only when the next command follows it as a "|" line would leave it.
  bool TextLines(TCommand& c, bool single_line, std::vector<std::string>& out) const {
    const std::string t = TextField(c, "text", page_.Version());
    if (t.find("\r\n") == std::string::npos && (!single_line || t.empty())) return false;
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
      size_t br = t.find("\r\n", start);
      std::string part = t.substr(start, br == std::string::npos ? std::string::npos : br - start);
      std::string utf8;
      if (part.find_first_of("\r\n") != std::string::npos || !TryCp932ToUtf8(part, utf8) || Utf8ToCp932(utf8) != part)
        return false;
      lines.push_back(utf8);
      if (br == std::string::npos) break;
      start = br + 2;
    }
    out = std::move(lines);
    return true;
  }

  // A value that starts with "name =" would be read as that field.
  static bool LooksNamed(const std::string& text, const TCommandShape& shape, bool is_while) {
    try {
      TTokens t = Tokenize(text);
      return StartsWithNameEquals(t) && IsArgName(shape, t[0].text, is_while);
    } catch (const EBuildError&) {
      return true;
    }
  }

  // hidden_ holds the WhileLoop indices already covered by their While line, and loops_ holds the
  // end indices of the open While blocks, innermost last.
  const TPage& page_;
  bool with_ops_, flat_;
  std::string text_;
  int lines_ = 0;
  std::set<int32_t> hidden_;
  std::vector<Loop> loops_;
};

// Any exception while building counts as a failed rebuild, as does any difference in bytes.
bool Rebuilds(const std::string& text, const TPage& page) {
  try {
    TBuiltPage b = BuildPage(text, "dump", page.FileName());
    return PageBytes(*b.page) == PageBytes(page);
  } catch (const std::exception&) {
    return false;
  }
}

// Fields as JSON members.
class TJsonPrinter : public TRecordVisitor {
 public:
  explicit TJsonPrinter(int32_t version) : version_(version) {}
  int32_t PageVersion() const override { return version_; }
  void Int(const char* n, int32_t& v) override { Add(n, std::to_string(v)); }
  void Byte(const char* n, uint8_t& v) override { Add(n, std::to_string(v)); }
  void Str(const char* n, std::string& v) override { Add(n, JsonText(v)); }
  void Bytes(const char* n, std::string& v) override { Str(n, v); }
  void Expr(const char* n, TExpr& e) override { Add(n, JsonExpression(e.get())); }
  void ExprList(const char* n, TExprList& list) override {
    std::string t = "[";
    for (size_t i = 0; i < list.size(); ++i) t += (i ? ", " : "") + JsonExpression(list[i].get());
    Add(n, t + "]");
  }
  void Properties(const TPropertyMask& mask, TPropertyExprs& props) override {
    std::string t = "{";
    bool first = true;
    for (int i = 0; i < kPropertyCount; ++i) {
      if (!MaskHas(mask, i)) continue;
      t += (first ? "" : ", ") + JsonString(PropertyName(i)) + ": " + JsonExpression(props[i].get());
      first = false;
    }
    Add("properties", t + "}");
  }
  std::string out;

 private:
  // Joins the members with commas and no trailing separator.
  void Add(const char* n, const std::string& v) { out += (out.empty() ? "" : ", ") + JsonString(n) + ": " + v; }
  int32_t version_;
};

}  // namespace

// The block form is kept only if it rebuilds to the same bytes; otherwise the flat form replaces
// it when that one rebuilds. When neither does, exact stays false and the text keeps the block
// form, if one was tried.
TPageDump DumpPage(const TPage& page, bool with_ops) {
  TPageDump d;
  // Levels from a damaged or foreign page may be anything; indentation is only tried for the
  // depths real pages have.
  bool indentable = true;
  for (int32_t i = 0; i < page.Count(); ++i)
    if (page.Command(i)->Level() < 0 || page.Command(i)->Level() > kMaxIndentLevel) indentable = false;
  if (indentable) {
    d.text = TDumper(page, with_ops, false).Run();
    d.exact = Rebuilds(d.text, page);
  }
  if (!d.exact) {
    std::string flat = TDumper(page, with_ops, true).Run();
    if (Rebuilds(flat, page)) d = {flat, true};
  }
  return d;
}

// Writes a header object with the page settings and then one JSON object per command, one per
// line.
std::string DumpPageJson(const TPage& page) {
  std::string out = "{\"page\": " + JsonText(page.FileName()) + ", \"version\": " + std::to_string(page.Version()) +
                    ", \"flag\": " + std::to_string(page.PageFlag()) + ", \"count\": " + std::to_string(page.Count()) +
                    "}\n";
  for (int32_t i = 0; i < page.Count(); ++i) {
    TCommand* c = page.Command(i);
    TJsonPrinter pr(page.Version());
    c->VisitFields(pr);
    out += "{\"index\": " + std::to_string(i) + ", \"class\": " + JsonString(c->ClassName()) +
           ", \"command\": " + JsonString(c->CommandName()) + ", \"type\": " + std::to_string(c->TypeCode()) +
           ", \"level\": " + std::to_string(c->Level()) + ", \"disabled\": " + std::to_string(c->StoredDisabled()) +
           ", \"continue\": " + std::to_string(c->StoredContinueFlag()) + ", \"line\": " + std::to_string(c->Line()) +
           ", \"fields\": {" + pr.out + "}}\n";
  }
  return out;
}

}  // namespace mira::build
