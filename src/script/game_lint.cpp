/*
 * Checks a game for faults the player would otherwise meet only at run time: the project file,
 * expressions that cannot be compiled, jump, call and reset targets outside their page or on a
 * missing page, and constant file, font and event-handler names that do not resolve. TLinter loads
 * each page at most once into pages_, so CheckPage, CheckTarget and CheckName share pages. Every
 * finding passes through Problem, which drops any whose LintLine text was already reported. Names
 * computed at run time cannot be checked and go to not_checked. LintGame runs a fresh TLinter each
 * time.
 */
#include "script/game_lint.h"

#include <map>
#include <memory>
#include <set>
#include <string_view>

#include "common/cp932.h"
#include "common/error.h"
#include "data/file_manager.h"
#include "data/stream.h"
#include "data/vf_archive.h"
#include "expr/mira_parser.h"
#include "platform/host_files.h"
#include "scene/property_table.h"
#include "script/call_man.h"
#include "script/commands.h"
#include "script/page.h"
#include "script/project_file.h"

namespace mira {

namespace {

constexpr uint8_t kAssign = 1;  // the operation that copies its one operand

// The compiled expression, or nullptr when it has none or cannot be compiled (reported apart).
const TMiraParser* Compiled(const TExpr& e) {
  // get() can throw when the expression does not compile; that error is swallowed here because
  // TExprCompiler reports it.
  try {
    return e.get();
  } catch (const EMiraError&) {
    return nullptr;
  }
}

// The constant text of an expression that is nothing but a constant (a name written out in the
// command), or false when the expression computes its value at run time.
bool ConstantText(const TExpr& e, std::string& text) {
  const TMiraParser* p = Compiled(e);
  // A constant is exactly one kAssign operation with one operand of a real kind; any other shape
  // counts as computed at run time.
  if (!p || p->Count() != 1) return false;
  const TOpeData& op = p->Ope(0);
  if (op.code != kAssign || op.operands.size() != 1 || op.operands[0]->Kind() == PT_NONE) return false;
  text = op.operands[0]->AsString();
  return true;
}

bool ConstantInt(const TExpr& e, int32_t& value) {
  std::string text;
  if (!ConstantText(e, text)) return false;
  // The shape was proved by ConstantText, so the same operand is read again as an integer.
  value = Compiled(e)->Ope(0).operands[0]->AsInt();
  return true;
}

enum class TNameKind { None, File, Handler, Font };

// What a string property names: a file, an event handler (a page and maybe a label), a face.
TNameKind PropertyNameKind(int32_t property) {
  if (property < 0 || property >= kPropCount) return TNameKind::None;
  const TPropInfo& info = PropInfo(property);
  if (info.type != TPropType::String) return TNameKind::None;
  const std::string_view name = info.constant;
  // Classification goes by the constant's name and in this order: a name starting with PR_ON is a
  // handler even if it also contains SOURCE.
  if (name.starts_with("PR_ON")) return TNameKind::Handler;
  if (name == "PR_FONTNAME") return TNameKind::Font;
  if (name.find("SOURCE") != std::string_view::npos || name == "PR_CURSOR") return TNameKind::File;
  return TNameKind::None;
}

// Compiles every expression of a record; the first that cannot be compiled is reported.
class TExprCompiler final : public TRecordVisitor {
 public:
  explicit TExprCompiler(int32_t version) : version_(version) {}
  int32_t PageVersion() const override { return version_; }
  void Int(const char*, int32_t&) override {}
  void Byte(const char*, uint8_t&) override {}
  void Str(const char*, std::string&) override {}
  void Bytes(const char*, std::string&) override {}
  void Expr(const char* name, TExpr& e) override { Compile(name, e); }
  void ExprList(const char* name, TExprList& list) override {
    for (TExpr& e : list) Compile(name, e);
  }
  void Properties(const TPropertyMask&, TPropertyExprs& props) override {
    // Property expressions are reported under their property constant's name.
    for (auto& [number, e] : props) Compile(PropInfo(number).constant, e);
  }
  std::vector<std::string> errors;

 private:
  void Compile(const char* name, const TExpr& e) {
    try {
      e.get();
    } catch (const EMiraError& x) {
      errors.push_back(std::string("expression ") + name + " cannot be compiled: " + x.what());
    }
  }
  int32_t version_;
};

class TLinter {
 public:
  TLinter(TVrFileManager& files, const std::function<bool(const std::string&)>& font_installed)
      : files_(files), font_installed_(font_installed) {}

  TLintReport Run() {
    CheckProject();
    for (const std::string& name : PageNames()) CheckPage(name);
    return std::move(report_);
  }

 private:
  void Problem(const std::string& page, int32_t index, const std::string& command, const std::string& what) {
    TLintFinding f{page, index, command, what};
    // Duplicates are judged by the formatted line, so the same fault found twice for one command
    // appears once.
    if (seen_.insert(LintLine(f)).second) report_.problems.push_back(std::move(f));
  }

  void CheckProject() {
    TMemoryStream s;
    try {
      files_.LoadFile(s, "mira.mpb");
      if (s.GetSize() == 0) return Problem("mira.mpb", -1, "", "the project file is empty");
      // The first integer is read as the version only to refuse a newer file; the stream is
      // rewound so LoadFromStream reads it whole.
      if (StreamReadInt(s) > kMaxProjectVersion) return Problem("mira.mpb", -1, "", "the project file is too new");
      s.SetPosition(0);
      project_.LoadFromStream(s);
    } catch (const EMiraError& e) {
      return Problem("mira.mpb", -1, "", std::string("the project file cannot be read: ") + e.what());
    }
    // The start page is checked only when the project file loaded.
    if (!files_.Exists(project_.start_page))
      Problem("mira.mpb", -1, "", "the start page \"" + project_.start_page + "\" is missing");
  }

  // Every page file of the game folder and of the archives, each name once.
  std::vector<std::string> PageNames() {
    // Keyed lower-cased, so names differing only in case count once; emplace keeps the first form
    // found, folder before archives, and the output comes sorted by key.
    std::map<std::string, std::string> names;  // lower-cased -> as found
    auto add = [&](const std::string& name) {
      // More than four characters, so a bare ".msb" is not a page.
      if (name.size() > 4 && SameText(std::string_view(name).substr(name.size() - 4), ".msb"))
        names.emplace(LowerCase(name), name);
    };
    if (!files_.Folder().empty())
      for (const std::string& host : platform::ListFiles(files_.Folder())) {
        std::string game;
        // Host names are UTF-8 or raw CP932; the game names them in CP932.
        game = TryCp932ToUtf8(host, game) && game == host ? host : Utf8ToCp932(host);
        // An empty conversion falls back to the host name.
        add(game.empty() ? host : game);
      }
    for (int32_t a = 0; a < files_.ArchiveCount(); ++a) {
      TVrFileCollection* archive = files_.Archive(a);
      for (int32_t i = 0; i < archive->EntryCount(); ++i) add(archive->Item(i)->Name());
    }
    std::vector<std::string> out;
    for (auto& [key, name] : names) out.push_back(name);
    return out;
  }

  // The page of that name, loaded once; nullptr (reported once) when it cannot be loaded.
  TPage* Page(const std::string& name) {
    const std::string key = LowerCase(name);
    auto it = pages_.find(key);
    if (it != pages_.end()) return it->second.get();
    auto page = std::make_unique<TPage>();
    try {
      switch (page->LoadFromFile(name, files_)) {
        case TPage::LoadResult::Loaded: break;
        case TPage::LoadResult::TooNew: Problem(name, -1, "", "the page is too new for this player"); page.reset(); break;
        case TPage::LoadResult::NeedsRebuild: Problem(name, -1, "", "the page must be rebuilt"); page.reset(); break;
      }
    } catch (const EMiraError& e) {
      Problem(name, -1, "", std::string("the page cannot be read: ") + e.what());
      page.reset();
    }
    // A failed load is stored as nullptr too, so later lookups of that page neither reload it nor
    // report it again.
    return (pages_[key] = std::move(page)).get();
  }

  void CheckPage(const std::string& name) {
    TPage* page = Page(name);
    if (!page) return;
    // Only pages that load are counted and walked.
    ++report_.pages;
    for (int32_t i = 0; i < page->Count(); ++i) CheckCommand(*page, name, i);
  }

  void CheckCommand(TPage& page, const std::string& name, int32_t i) {
    TCommand* c = page.Command(i);
    ++report_.commands;
    // A fresh compiler per command, given the page's version, keeps each error with the command it
    // belongs to.
    TExprCompiler compiler(page.Version());
    c->VisitFields(compiler);
    for (const std::string& e : compiler.errors) Problem(name, i, c->CommandName(), e);
    const TPlace at{name, i, c->CommandName()};
    if (auto* jump = dynamic_cast<TComJump*>(c)) return CheckTarget(at, jump->page_file, jump->target);
    if (auto* call = dynamic_cast<TComCall*>(c)) return CheckTarget(at, call->page_file, call->target);
    if (auto* reset = dynamic_cast<TComPCReset*>(c)) return CheckTarget(at, reset->page_file, reset->target);
    if (auto* flip = dynamic_cast<TComFlip*>(c)) return CheckName(at, "mask image", TNameKind::File, flip->text_param);
    if (auto* set = dynamic_cast<TComSetProp*>(c)) {
      int32_t property = -1;
      // Only a property index written as a constant can be classified; a computed index leaves the
      // value unchecked.
      if (ConstantInt(set->property, property) && PropertyNameKind(property) != TNameKind::None)
        CheckName(at, PropInfo(property).constant, PropertyNameKind(property), set->value);
      return;
    }
    if (auto* creator = dynamic_cast<TComComponent*>(c))
      for (const auto& [number, e] : creator->properties)
        if (PropertyNameKind(number) != TNameKind::None) CheckName(at, PropInfo(number).constant, PropertyNameKind(number), e);
  }

  // page is a reference, so a TPlace must not outlive the name it was built from.
  struct TPlace {
    const std::string& page;
    int32_t index;
    const char* command;
  };

  // A jump, call or reset to an index of a page (an empty name: the page itself).
  void CheckTarget(const TPlace& at, const std::string& file, int32_t target) {
    const std::string name = file.empty() ? at.page : file;
    // Existence is checked before loading, so a missing page is reported once here rather than
    // also as unreadable.
    if (!files_.Exists(name)) return Problem(at.page, at.index, at.command, "page \"" + name + "\" is missing");
    TPage* to = Page(name);
    // A target may equal Count: on a page of 10 commands, targets 0 to 10 pass and 11 is reported.
    if (to && (target < 0 || target > to->Count()))
      Problem(at.page, at.index, at.command,
              "target " + std::to_string(target) + " is outside page \"" + name + "\" (" + std::to_string(to->Count()) +
                  " commands)");
  }

  void CheckName(const TPlace& at, const char* field, TNameKind kind, const TExpr& e) {
    const TMiraParser* p = Compiled(e);
    if (!p || p->Count() == 0) return;  // a field left empty names nothing (or did not compile)
    std::string text;
    if (!ConstantText(e, text)) {
      // A computed name is recorded as not checked, not as a problem.
      report_.not_checked.push_back({at.page, at.index, at.command, field});
      return;
    }
    if (text.empty()) return;  // names nothing
    switch (kind) {
      case TNameKind::File:
        if (!files_.Exists(text)) Problem(at.page, at.index, at.command, std::string(field) + " \"" + text + "\" is missing");
        break;
      case TNameKind::Font:
        // Without a font callback, face names are not checked.
        if (font_installed_ && !font_installed_(text))
          Problem(at.page, at.index, at.command, std::string(field) + " \"" + text + "\" is not installed");
        break;
      case TNameKind::Handler: {
        std::string file, label;
        // The handler text splits into a page file and an optional label; the label is looked up
        // only when the page loads.
        SplitEventHandler(text, file, label);
        if (!files_.Exists(file)) {
          Problem(at.page, at.index, at.command, std::string(field) + " page \"" + file + "\" is missing");
        } else if (TPage* page = Page(file); page && !label.empty() && page->FindLabel(label) < 0) {
          Problem(at.page, at.index, at.command,
                  std::string(field) + " label \"" + label + "\" is missing in \"" + file + "\"");
        }
        break;
      }
      case TNameKind::None: break;
    }
  }

  TVrFileManager& files_;
  const std::function<bool(const std::string&)>& font_installed_;
  TProjectFile project_;
  std::map<std::string, std::unique_ptr<TPage>> pages_;
  std::set<std::string> seen_;
  TLintReport report_;
};

}  // namespace

TLintReport LintGame(TVrFileManager& files, const std::function<bool(const std::string&)>& font_installed) {
  return TLinter(files, font_installed).Run();
}

std::string LintLine(const TLintFinding& f) {
  std::string place = f.page;
  // An index below zero marks a whole-file finding and drops index and command, as in "mira.mpb:
  // the project file is empty"; otherwise "page:3 Jump: what".
  if (f.index >= 0) place += ":" + std::to_string(f.index) + " " + f.command;
  return place + ": " + f.what;
}

}  // namespace mira
