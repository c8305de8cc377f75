/*
 * Compiles the UTF-8 text form of one page into a TPage. Run splits the text into statements, each
 * a command line with its "|" continuation lines, and passes each to Statement. Statement reads
 * settings and attributes, creates the command, assigns its arguments and keeps a stack of open If
 * and While blocks. Blocks close by indentation or by End words through CloseTop, which emits the
 * loop's closing command and patches its indices. Label targets are only recorded here;
 * ResolveLabels sets them once all pages of the build exist.
 */
#include "page_builder.h"

#include "args.h"
#include "build_error.h"
#include "common/cp932.h"
#include "data/stream.h"
#include "expr_compiler.h"
#include "lexer.h"
#include "names.h"
#include "script/commands.h"

namespace mira::build {
namespace {

// One command line: the source line number of the command, its indentation width, its tokens and
// any "|" text lines after it, already converted to CP932.
struct Stmt {
  int line = 0;
  int indent = 0;
  TTokens tokens;
  std::vector<std::string> more_text;  // "|" lines that follow
};

// An open If or While block. mode stays Unknown until the first body line: a deeper body gives
// Indent, which closes on dedent, and a body at the header's indentation gives EndMarked, which
// needs an End. level is the header's level, and body commands get level + 1. For While, loop and
// loop_index name the While command, end_given keeps a written end= from being overwritten, and
// breaks and continues collect exits whose target CloseTop fills.
struct Block {
  enum Mode { Unknown, Indent, EndMarked } mode = Unknown;
  bool is_while = false;
  int header_indent = 0;
  int header_line = 0;
  int32_t level = 0;
  bool seen_else = false;
  TComWhile* loop = nullptr;
  int32_t loop_index = 0;
  bool end_given = false;
  int32_t loop_line = 0;
  TExpr step;
  std::vector<TComLoopExit*> breaks, continues;
};

// The leading "[ ... ]" of a line; each has_ flag says whether its value overrides the one the
// builder computes.
struct Attributes {
  bool has_level = false, has_line = false, has_disabled = false, has_continue = false;
  int32_t level = 0, line = 0;
  uint8_t disabled = 0, continue_flag = 1;
};

class TPageCompiler {
 public:
  TPageCompiler(const std::string& file, const std::string& page_name) : file_(file) {
    out_.page = std::make_unique<TPage>();
    out_.page->SetFileName(page_name);
  }

  // Errors from Statement carry no location, so they are rethrown with "file:line" in front.
  TBuiltPage Run(std::string_view text) {
    std::vector<Stmt> stmts = Split(text);
    for (Stmt& s : stmts) {
      line_ = s.line;
      try {
        Statement(s);
      } catch (const EBuildError& e) {
        throw EBuildError(Where() + ": " + e.what());
      }
    }
    // At the end of the text, indentation blocks and undecided blocks close implicitly, but a
    // block that needs End is an error reported at its header line.
    while (!stack_.empty()) {
      if (stack_.back().mode == Block::EndMarked) {
        line_ = stack_.back().header_line;
        throw EBuildError(Where() + ": this " + std::string(stack_.back().is_while ? "While" : "If") +
                          " block has no End");
      }
      CloseTop();
    }
    // Runs after every command exists, so the masks cover each property any component command
    // sets.
    FillMasks();
    return std::move(out_);
  }

 private:
  std::string Where() const { return file_ + ":" + std::to_string(line_); }
  TPage& Page() { return *out_.page; }

  // A tab advances to the next multiple of 4, so two spaces and a tab give indentation 4 and four
  // spaces and a tab give 8. Blank and "#" lines are skipped but still counted, so statement line
  // numbers match the source file.
  std::vector<Stmt> Split(std::string_view text) {
    std::vector<Stmt> out;
    int number = 0;
    for (std::string_view raw : SourceLines(text)) {
      ++number;
      int indent = 0;
      size_t i = 0;
      for (; i < raw.size() && (raw[i] == ' ' || raw[i] == '\t'); ++i) indent = raw[i] == '\t' ? (indent / 4 + 1) * 4 : indent + 1;
      std::string_view rest = raw.substr(i);
      if (rest.empty() || rest[0] == '#') continue;
      // Set here so that Where() names this line if the line raises.
      line_ = number;
      // A "|" line belongs to the latest statement whatever its indentation; one space after the
      // bar is dropped, so "| a" and "|a" give the same text.
      if (rest[0] == '|') {
        if (out.empty()) throw EBuildError(Where() + ": a \"|\" text line needs a command before it");
        rest.remove_prefix(1);
        if (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
        out.back().more_text.push_back(Utf8ToCp932(rest));
        continue;
      }
      Stmt s;
      s.line = number;
      s.indent = indent;
      try {
        s.tokens = Tokenize(rest);
      } catch (const EBuildError& e) {
        throw EBuildError(Where() + ": " + e.what());
      }
      // A line that tokenizes to nothing gives no statement, so a following "|" line attaches to
      // the command before it.
      if (!s.tokens.empty()) out.push_back(std::move(s));
    }
    return out;
  }

  // Page settings apply only before the first command, because started_ is set by the first
  // command line.
  void Directive(std::span<const TToken> t) {
    if (started_) throw EBuildError("page settings (%...) come before the first command");
    if (t.empty() || t[0].kind != TToken::Name) throw EBuildError("expected a setting name after \"%\"");
    const std::string& name = t[0].text;
    std::span<const TToken> rest = t.subspan(1);
    if (SameText(name, "version")) {
      int32_t v = ParseInt(rest, "%version");
      if (v < kMinPageVersion || v > kMaxPageVersion) throw EBuildError("%version must be 103..109");
      Page().SetVersion(v);
    } else if (SameText(name, "flag")) {
      int32_t v = ParseInt(rest, "%flag");
      if (v < 0 || v > 255) throw EBuildError("%flag takes a byte");
      Page().SetPageFlag(uint8_t(v));
    } else if (SameText(name, "flat")) {
      if (!rest.empty()) throw EBuildError("%flat takes no value");
      flat_ = true;
    } else if (SameText(name, "mask")) {
      if (rest.empty() || rest[0].kind != TToken::Name) throw EBuildError("%mask names a command");
      int code = CommandCode(rest[0].text);
      if (code < 0) throw EBuildError("unknown command \"" + rest[0].text + "\"");
      auto probe = CreateCommand(uint8_t(code), nullptr);
      if (!ShapeOf(*probe, Page().Version()).has_properties)
        throw EBuildError(rest[0].text + " has no component properties");
      // "%mask Cmd" with no list only checks the command; each listed item is a property name in
      // full or short form, or a plain number below kMaskBytes * 8, which may lie past the named
      // properties, and each sets one more bit.
      if (rest.size() == 1) return;
      for (std::span<const TToken> p : SplitTopLevel(rest.subspan(1))) {
        int no = -1;
        if (p.size() == 1 && p[0].kind == TToken::Name) no = PropertyNumber(p[0].text);
        else if (p.size() == 1 && p[0].kind == TToken::Int) no = ParseInt(p, "a property number");
        if (no < 0 || no >= kMaskBytes * 8) throw EBuildError("unknown property in %mask");
        MaskSet(Page().Mask(uint8_t(code)), no);
      }
    } else {
      throw EBuildError("unknown page setting %" + name);
    }
  }

  // Consumes a leading "[ ... ]" by narrowing t past the first "]", so brackets do not nest; "[]"
  // is accepted and changes nothing.
  Attributes ParseAttributes(std::span<const TToken>& t) {
    Attributes a;
    if (t.empty() || t[0].kind != TToken::Punct || t[0].text != "[") return a;
    size_t close = 1;
    while (close < t.size() && !(t[close].kind == TToken::Punct && t[close].text == "]")) ++close;
    if (close == t.size()) throw EBuildError("\"[\" without \"]\"");
    std::span<const TToken> inner = t.subspan(1, close - 1);
    t = t.subspan(close + 1);
    if (inner.empty()) return a;
    for (std::span<const TToken> item : SplitTopLevel(inner)) {
      if (item[0].kind != TToken::Name) throw EBuildError("expected an attribute name in [ ]");
      const std::string& n = item[0].text;
      std::span<const TToken> v = item.subspan(1);
      // A bare attribute gets dflt, so "[disabled]" stores 1 and "[disabled 3]" stores 3; values
      // outside 0..255 raise.
      auto byte = [&](uint8_t dflt) -> uint8_t {
        if (v.empty()) return dflt;
        int32_t x = ParseInt(v, n.c_str());
        if (x < 0 || x > 255) throw EBuildError(n + " takes a byte");
        return uint8_t(x);
      };
      if (SameText(n, "level")) a.has_level = true, a.level = ParseInt(v, "level");
      else if (SameText(n, "line")) a.has_line = true, a.line = ParseInt(v, "line");
      else if (SameText(n, "disabled")) a.has_disabled = true, a.disabled = byte(1);
      else if (SameText(n, "continue")) a.has_continue = true, a.continue_flag = byte(1);
      else if (SameText(n, "stop") && v.empty()) a.has_continue = true, a.continue_flag = 0;
      else throw EBuildError("unknown attribute \"" + n + "\"");
    }
    return a;
  }

  // Top-level commands are at level 0; inside a block they are one deeper than the innermost
  // header.
  int32_t CurrentLevel() const { return stack_.empty() ? 0 : stack_.back().level + 1; }

  // Closes the blocks that a line at this indentation leaves.
  void CloseByIndent(int indent, bool is_branch) {
    while (!stack_.empty()) {
      Block& b = stack_.back();
      if (b.mode == Block::EndMarked || indent > b.header_indent) break;
      if (indent == b.header_indent && is_branch && !b.is_while) break;
      if (indent == b.header_indent && b.mode == Block::Unknown && !is_branch) break;
      CloseTop();
    }
  }

  // If blocks only leave the stack. A While block appends its WhileLoop at body level, pointing
  // back at the While, and patches the indices. Example: WhileInit at 4, While at 5 and a body at
  // 6..7 give the WhileLoop 8 and after 9, so While's end becomes 9, breaks target 9 and continues
  // target 8.
  void CloseTop() {
    Block b = std::move(stack_.back());
    stack_.pop_back();
    if (!b.is_while) return;
    auto loop_end = CreateCommand(33, &Page());
    auto* wl = static_cast<TComWhileLoop*>(loop_end.get());
    wl->step = std::move(b.step);
    wl->head_index = b.loop_index;
    wl->SetHead(b.level + 1, 0, 1, b.loop_line);
    int32_t loop_end_index = Page().Count();
    Page().Add(std::move(loop_end));
    int32_t after = Page().Count();
    if (!b.end_given) b.loop->end_index = after;
    for (TComLoopExit* c : b.breaks) c->target = after;
    for (TComLoopExit* c : b.continues) c->target = loop_end_index;
  }

  // First closes indentation blocks deeper than the End line. EndIf then closes open While blocks
  // above the nearest If, and EndWhile closes If blocks above the nearest While, but meeting an
  // End-marked block of the other kind raises. Plain End closes just the innermost block left.
  void End(const std::string& word, int indent) {
    while (!stack_.empty() && stack_.back().mode != Block::EndMarked && stack_.back().header_indent > indent) CloseTop();
    bool want_if = SameText(word, "EndIf"), want_while = SameText(word, "EndWhile");
    while (!stack_.empty() && ((want_if && stack_.back().is_while) || (want_while && !stack_.back().is_while))) {
      if (stack_.back().mode == Block::EndMarked)
        throw EBuildError(word + " here, but the block opened at line " + std::to_string(stack_.back().header_line) +
                          " is still open");
      CloseTop();
    }
    if (stack_.empty()) throw EBuildError(word + " without an open block");
    CloseTop();
  }

  // Handles one statement: settings, attributes, block bookkeeping, argument assignment, head
  // flags, and the special work for While, If and loop exits.
  void Statement(Stmt& s) {
    std::span<const TToken> t(s.tokens);
    // Setting lines return before started_ is set, so several settings may follow each other.
    if (t[0].kind == TToken::Punct && t[0].text == "%") return Directive(t.subspan(1));
    Attributes attr = ParseAttributes(t);
    if (t.empty() || t[0].kind != TToken::Name) throw EBuildError("expected a command name");
    std::string word = t[0].text;
    std::span<const TToken> rest = t.subspan(1);
    started_ = true;
    if (SameText(word, "End") || SameText(word, "EndIf") || SameText(word, "EndWhile")) {
      if (flat_) throw EBuildError(word + " has no meaning in a %flat page");
      if (!rest.empty()) throw EBuildError(word + " takes nothing after it");
      return End(word, s.indent);
    }
    int code = CommandCode(word);
    if (code < 0) throw EBuildError("unknown command \"" + word + "\"");
    // Codes 1 and 2 continue an If (code 2 is the Else, as seen_else shows), 31 is While, and 32
    // and 33 are the WhileInit and WhileLoop that the builder itself emits around a While outside
    // %flat.
    bool is_branch = code == 1 || code == 2;
    bool is_while = !flat_ && code == 31;
    if (!flat_ && (code == 32 || code == 33))
      throw EBuildError(word + " is written as part of a While block (While cond, init=..., step=...)");

    int32_t level = 0;
    Block* branch_of = nullptr;
    if (!flat_) {
      // Blocks are closed before the level is taken, so a dedented line gets the level of the
      // block it lands in.
      CloseByIndent(s.indent, is_branch);
      if (is_branch) {
        if (stack_.empty() || stack_.back().is_while) throw EBuildError(word + " without its If");
        branch_of = &stack_.back();
        // In an indentation block the branch must match the If's indentation; in an End-marked
        // block any indentation is accepted.
        if (branch_of->mode == Block::Indent && s.indent != branch_of->header_indent)
          throw EBuildError(word + " must line up with its If");
        if (branch_of->seen_else) throw EBuildError(word + " after Else");
        if (code == 2) branch_of->seen_else = true;
        // A branch sits at the If's own level, not the body level.
        level = branch_of->level;
      } else {
        // The first body line decides how the block ends.
        if (!stack_.empty() && stack_.back().mode == Block::Unknown)
          stack_.back().mode = s.indent > stack_.back().header_indent ? Block::Indent : Block::EndMarked;
        level = CurrentLevel();
      }
    }
    // An explicit [level n] replaces the computed level for this command only; the block stack is
    // unchanged.
    if (attr.has_level) level = attr.level;

    std::unique_ptr<TCommand> cmd = CreateCommand(uint8_t(code), &Page());
    TCommandShape shape = ShapeOf(*cmd, Page().Version());
    // The extra arguments are taken out before VisitFields so the fields never see them; label=
    // exists only for commands with both page and target fields, and init= and step= only for
    // While.
    TArgAssigner as(ParseArgs(rest, shape, is_while), Page().Version());
    std::span<const TToken> label, init, step;
    bool has_label = shape.Find("page") && shape.Find("target") && as.TakeExtra("label", label);
    bool has_init = is_while && as.TakeExtra("init", init);
    bool has_step = is_while && as.TakeExtra("step", step);
    cmd->VisitFields(as);
    as.Finish();
    // When no condition is written for such a command, an always-true condition is stored instead
    // of leaving it empty.
    if (ConditionDefaultsToTrue(uint8_t(code)) && !as.Given().count("condition"))
      SetAlwaysTrueCondition(*cmd, Page().Version());
    if (!s.more_text.empty()) {
      const TFieldInfo* f = shape.Find("text");
      if (!f || (f->kind != TFieldInfo::Str && f->kind != TFieldInfo::Bytes))
        throw EBuildError(word + " takes no \"|\" text lines");
      if (as.Given().count("text")) throw EBuildError("text is given both as a value and as \"|\" lines");
      std::string joined;
      // Lines are joined with CRLF: "a" and "b" give "a\r\nb".
      for (size_t i = 0; i < s.more_text.size(); ++i) joined += (i ? "\r\n" : "") + s.more_text[i];
      SetTextField(*cmd, "text", joined, Page().Version());
    }
    if (has_label) {
      if (as.Given().count("target")) throw EBuildError("give either target= or label=, not both");
      // The page field is read as text; ResolveLabels treats an empty page as the command's own
      // page, and Where() is kept for its error messages.
      out_.labels.push_back({cmd.get(), TextField(*cmd, "page", Page().Version()), ParseString(label, "label"), Where()});
    }

    // The head: continue flag on unless the command never continues, disabled only for comments.
    uint8_t disabled = 0, cont = 1;
    // This first head uses neutral values so that ContinueFlag and Disabled can be read as the
    // command type's own defaults before attributes override them.
    cmd->SetHead(level, 0, 1, s.line);
    if (cmd->ContinueFlag() == 0) cont = 0;
    if (cmd->Disabled()) disabled = 1;
    if (attr.has_disabled) disabled = attr.disabled;
    if (attr.has_continue) cont = attr.continue_flag;
    int32_t line = attr.has_line ? attr.line : s.line;
    cmd->SetHead(level, disabled, cont, line);

    // A Break or Continue without target= binds to the innermost enclosing While, whose CloseTop
    // later fills the target.
    if (!flat_ && (code == 34 || code == 35) && !as.Given().count("target")) {
      Block* loop = nullptr;
      for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
        if (it->is_while) {
          loop = &*it;
          break;
        }
      if (!loop) throw EBuildError(word + " outside a While block needs target=");
      (code == 34 ? loop->breaks : loop->continues).push_back(static_cast<TComLoopExit*>(cmd.get()));
    }

    // While is stored as WhileInit and then While, both at the header level and line; the
    // WhileLoop follows when the block closes.
    if (is_while) {
      auto init_cmd = CreateCommand(32, &Page());
      auto* wi = static_cast<TComWhileInit*>(init_cmd.get());
      if (has_init) wi->init = CompileExpression(init);
      wi->SetHead(level, 0, 1, line);
      Page().Add(std::move(init_cmd));
      Block b;
      b.is_while = true;
      b.header_indent = s.indent;
      b.header_line = s.line;
      b.level = level;
      b.loop = static_cast<TComWhile*>(cmd.get());
      // Taken before Add, so this is the index the While itself receives.
      b.loop_index = Page().Count();
      b.end_given = as.Given().count("end") != 0;
      b.loop_line = line;
      if (has_step) b.step = CompileExpression(step);
      Page().Add(std::move(cmd));
      stack_.push_back(std::move(b));
      return;
    }
    Page().Add(std::move(cmd));
    // Code 0 opens an If block; its branches reuse that block instead of pushing one.
    if (!flat_ && code == 0) {
      Block b;
      b.header_indent = s.indent;
      b.header_line = s.line;
      b.level = level;
      stack_.push_back(std::move(b));
    }
  }

  // Adds a mask bit, per command type, for each property a component command carries a non-null
  // expression for; bits set by %mask stay set.
  void FillMasks() {
    for (int32_t i = 0; i < Page().Count(); ++i) {
      auto* c = dynamic_cast<TComComponent*>(Page().Command(i));
      if (!c) continue;
      for (const auto& [p, e] : c->properties)
        if (e) MaskSet(Page().Mask(c->TypeCode()), p);
    }
  }

  // file_ and line_ form the "file:line" of errors; flat_ comes from %flat, started_ turns on at
  // the first command, and stack_ holds open blocks innermost last.
  std::string file_;
  int line_ = 0;
  bool flat_ = false;
  bool started_ = false;
  std::vector<Block> stack_;
  TBuiltPage out_;
};

}  // namespace

TBuiltPage BuildPage(std::string_view text, const std::string& file, const std::string& page_name) {
  return TPageCompiler(file, page_name).Run(text);
}

// A label with an empty page resolves in the page that holds the command; otherwise the first page
// in the list whose file name matches case-insensitively is used. The found index is written into
// the command's target field, using the target page's version.
void ResolveLabels(std::vector<TBuiltPage*> pages) {
  for (TBuiltPage* from : pages) {
    for (const TLabelTarget& ref : from->labels) {
      const TPage* target = nullptr;
      if (ref.page.empty()) target = from->page.get();
      for (TBuiltPage* p : pages)
        if (!target && SameText(p->page->FileName(), ref.page)) target = p->page.get();
      if (!target)
        throw EBuildError(ref.where + ": the page \"" + Cp932ToUtf8(ref.page) + "\" is not part of this build, so label=" +
                          Cp932ToUtf8(ref.label) + " cannot be found; give target= instead");
      int32_t index = target->FindLabel(ref.label);
      if (index < 0)
        throw EBuildError(ref.where + ": no label \"" + Cp932ToUtf8(ref.label) + "\" in " +
                          Cp932ToUtf8(target->FileName()));
      SetIntField(*ref.command, "target", index, target->Version());
    }
  }
}

// Serializes the page into memory and copies the bytes out, so two pages can be compared byte for
// byte.
std::string PageBytes(const TPage& page) {
  TMemoryStream m;
  page.SaveToStream(m);
  return std::string(reinterpret_cast<const char*>(m.Memory()), size_t(m.GetSize()));
}

}  // namespace mira::build
