// Every command class with its record fields. What each command does when run is added by the
// interpreter's code; here each class knows its type code, its names and its record.
#pragma once
#include "script/command.h"

namespace mira {

// Only pointers to it are used here (the text command's window and the creators' result), so a
// forward declaration is enough.
class TMiraObject;

// Gives a direct subclass of TCommand its type code, a class name spelled from the identifier
// itself, its script name and the base constructors. Classes that derive from another command
// class (Break, Reset and the template families) write these overrides out by hand, because the
// inherited-constructor line names TCommand and the language only allows it for a direct base.
#define MIRA_COMMAND_IDENTITY(code, cls, name)               \
  uint8_t TypeCode() const override { return code; }         \
  const char* ClassName() const override { return #cls; }    \
  const char* CommandName() const override { return name; }  \
  using TCommand::TCommand;

// ---- block structure and control flow ----

class TComIf : public TCommand {
 public:
  MIRA_COMMAND_IDENTITY(0, TComIf, "If")
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
  // Each VisitFields hands the fields to the visitor one at a time in a fixed order. The visitor
  // sees the order of these calls, not the order of the member declarations.
  void VisitFields(TRecordVisitor& v) override { v.Expr("condition", condition); }
  TExpr condition;
};

class TComElseif : public TCommand {
 public:
  MIRA_COMMAND_IDENTITY(1, TComElseif, "Elseif")
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
  void VisitFields(TRecordVisitor& v) override { v.Expr("condition", condition); }
  TExpr condition;
};

class TComElse : public TCommand {
 public:
  MIRA_COMMAND_IDENTITY(2, TComElse, "Else")
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
  // Else, WhileInit and WhileLoop override ContinueFlag to return 1, while DoEvent, GameSave and
  // GameLoad override it to return 0. Every other command keeps the base class's value.
  uint8_t ContinueFlag() const override { return 1; }
  // Else's record is only the command head.
  void VisitFields(TRecordVisitor&) override {}
};

class TComLabel : public TCommand {
 public:
  MIRA_COMMAND_IDENTITY(3, TComLabel, "Label")
  bool IsLabel(const std::string& name) const override;
  void VisitFields(TRecordVisitor& v) override { v.Str("label", label); }
  std::string label;
};

class TComJump : public TCommand {
 public:
  MIRA_COMMAND_IDENTITY(4, TComJump, "Jump")
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
  void VisitFields(TRecordVisitor& v) override {
    v.Str("page", page_file);
    // Jump names a page file and a target index, guarded by a condition; target stays 0 until the
    // record supplies it.
    v.Int("target", target);
    v.Expr("condition", condition);
  }
  std::string page_file;
  int32_t target = 0;
  TExpr condition;
};

class TComCall : public TCommand {
 public:
  MIRA_COMMAND_IDENTITY(5, TComCall, "Call")
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
  void VisitFields(TRecordVisitor& v) override {
    v.Str("page", page_file);
    v.Int("target", target);
    v.Str("result", result_var);
    v.Expr("condition", condition);
    // Call adds a result variable name and an argument list; the list is visited last, after the
    // condition.
    v.ExprList("arguments", arguments);
  }
  std::string page_file;
  int32_t target = 0;
  std::string result_var;
  TExpr condition;
  TExprList arguments;
};

class TComExit : public TCommand {
 public:
  MIRA_COMMAND_IDENTITY(6, TComExit, "Exit")
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
  void VisitFields(TRecordVisitor& v) override { v.Expr("condition", condition); }
  TExpr condition;
};

class TComWait : public TCommand {
 public:
  MIRA_COMMAND_IDENTITY(7, TComWait, "Wait")
  void Begin(TCallMan& calls) override;
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
  void SaveState(TStream& s) const override;
  void LoadState(TStream& s, TCallMan& calls) override;
  // Wait always yields a frame, while blocking follows the run state blocking_ rather than the
  // block_events expression directly.
  bool IsBlocking() const override { return blocking_; }
  bool YieldsFrame() const override { return true; }
  void VisitFields(TRecordVisitor& v) override {
    v.Expr("condition", condition);
    v.Expr("duration", duration);
    // block_events is read only from pages whose version is above 106 (107 or later), so on older
    // pages it stays default-constructed. TextIns, MovieStop and Flip use the same gate.
    if (v.PageVersion() > 106) v.Expr("block_events", block_events);
  }
  TExpr condition, duration, block_events;

 private:
  // This is run state kept apart from the record: VisitFields never reaches these members, and
  // SaveState and LoadState are the overrides declared beside them.
  int32_t remaining_ = 0;
  int32_t first_ = 1;
  bool blocking_ = false;
};

class TComWhile : public TCommand {
 public:
  MIRA_COMMAND_IDENTITY(31, TComWhile, "While")
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
  void VisitFields(TRecordVisitor& v) override {
    v.Expr("condition", condition);
    // While stores an end index and WhileLoop a head index; both are plain record integers that
    // stay 0 until read.
    v.Int("end", end_index);
  }
  TExpr condition;
  int32_t end_index = 0;
};

class TComWhileInit : public TCommand {
 public:
  MIRA_COMMAND_IDENTITY(32, TComWhileInit, "WhileInit")
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
  uint8_t ContinueFlag() const override { return 1; }
  void VisitFields(TRecordVisitor& v) override { v.Expr("init", init); }
  TExpr init;
};

class TComWhileLoop : public TCommand {
 public:
  MIRA_COMMAND_IDENTITY(33, TComWhileLoop, "WhileLoop")
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
  uint8_t ContinueFlag() const override { return 1; }
  void VisitFields(TRecordVisitor& v) override {
    v.Expr("step", step);
    v.Int("head", head_index);
  }
  TExpr step;
  int32_t head_index = 0;
};

// Break and Continue share their record: a condition and the index to go to (negative: return).
class TComLoopExit : public TCommand {
 public:
  using TCommand::TCommand;
  // This base supplies only the shared record; the type code, names and Execute come from Break
  // (34) and Continue (35).
  void VisitFields(TRecordVisitor& v) override {
    v.Expr("condition", condition);
    v.Int("target", target);
  }
  TExpr condition;
  int32_t target = 0;
};

class TComBreak : public TComLoopExit {
 public:
  // Written out by hand because the identity macro's constructor line names TCommand, which is not
  // this class's direct base.
  uint8_t TypeCode() const override { return 34; }
  const char* ClassName() const override { return "TComBreak"; }
  const char* CommandName() const override { return "Break"; }
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
  using TComLoopExit::TComLoopExit;
};

class TComContinue : public TComLoopExit {
 public:
  uint8_t TypeCode() const override { return 35; }
  const char* ClassName() const override { return "TComContinue"; }
  const char* CommandName() const override { return "Continue"; }
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
  using TComLoopExit::TComLoopExit;
};

class TComPCReset : public TCommand {
 public:
  MIRA_COMMAND_IDENTITY(40, TComPCReset, "PCReset")
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
  void VisitFields(TRecordVisitor& v) override {
    v.Str("page", page_file);
    v.Int("target", target);
    // full is a single byte in the record. Reset (41) shares the whole record by deriving from
    // PCReset and overriding only its identity and Execute.
    v.Byte("full", full);
  }
  std::string page_file;
  int32_t target = 0;
  uint8_t full = 0;
};

class TComReset : public TComPCReset {
 public:
  uint8_t TypeCode() const override { return 41; }
  const char* ClassName() const override { return "TComReset"; }
  const char* CommandName() const override { return "Reset"; }
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
  using TComPCReset::TComPCReset;
};

// Commands whose record is only the head.
template <uint8_t kCode>
class TComPlain : public TCommand {
 public:
  using TCommand::TCommand;
  // The type code is a template argument, so each code gives a distinct base class; subclasses
  // still add their class and script names and Execute.
  uint8_t TypeCode() const override { return kCode; }
  void VisitFields(TRecordVisitor&) override {}
};

class TComClrHist : public TComPlain<22> {
 public:
  using TComPlain::TComPlain;
  const char* ClassName() const override { return "TComClrHist"; }
  const char* CommandName() const override { return "ClrHist"; }
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
};

class TComTerminate : public TComPlain<45> {
 public:
  using TComPlain::TComPlain;
  const char* ClassName() const override { return "TComTerminate"; }
  const char* CommandName() const override { return "Terminate"; }
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
};

class TComDoEvent : public TComPlain<46> {
 public:
  using TComPlain::TComPlain;
  const char* ClassName() const override { return "TComDoEvent"; }
  const char* CommandName() const override { return "DoEvent"; }
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
  // DoEvent returns 0 from ContinueFlag and always yields a frame.
  uint8_t ContinueFlag() const override { return 0; }
  bool YieldsFrame() const override { return true; }
};

class TComClrRead : public TComPlain<47> {
 public:
  using TComPlain::TComPlain;
  const char* ClassName() const override { return "TComClrRead"; }
  const char* CommandName() const override { return "ClrRead"; }
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
};

class TComComment : public TCommand {
 public:
  MIRA_COMMAND_IDENTITY(27, TComComment, "Comment")
  bool Disabled() const override { return true; }
  void VisitFields(TRecordVisitor& v) override { v.Str("text", text); }
  std::string text;
};

// ---- variables and properties ----

class TComCalc : public TCommand {
 public:
  MIRA_COMMAND_IDENTITY(14, TComCalc, "Calc")
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
  void VisitFields(TRecordVisitor& v) override { v.Expr("expr", expr); }
  TExpr expr;
};

class TComVarNew : public TCommand {
 public:
  MIRA_COMMAND_IDENTITY(15, TComVarNew, "VarNew")
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
  void VisitFields(TRecordVisitor& v) override {
    v.Str("name", name);
    v.Byte("kind", kind);
    v.Expr("value", value);
    v.Byte("scope", scope);
  }
  std::string name;
  // kind starts at 1 and scope at 0 until the record is visited.
  uint8_t kind = 1;
  TExpr value;
  uint8_t scope = 0;
};

class TComVarDel : public TCommand {
 public:
  MIRA_COMMAND_IDENTITY(16, TComVarDel, "VarDel")
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
  void VisitFields(TRecordVisitor& v) override { v.Str("name", name); }
  std::string name;
};

class TComGetProp : public TCommand {
 public:
  // pc moves on first, so every early return below just skips the command. An unknown object does
  // nothing, and a property expression with no value raises an error. An empty result name, or a
  // variable that does not already exist, leaves everything unchanged, because the variable is
  // looked up rather than created.
  MIRA_COMMAND_IDENTITY(17, TComGetProp, "GetProp")
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
  void VisitFields(TRecordVisitor& v) override {
    v.Expr("component", component);
    v.Expr("property", property);
    v.Str("result", result_var);
  }
  // An empty component name is passed to FindObject as it is. ObjDel, MediaPlay, MenuClose and
  // FormatHist instead ignore an empty name.
  TExpr component, property;
  std::string result_var;
};

class TComSetProp : public TCommand {
 public:
  // SetProp uses the same object lookup and property-number rule as GetProp; a value expression
  // that yields nothing leaves the property as it was.
  MIRA_COMMAND_IDENTITY(18, TComSetProp, "SetProp")
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
  void VisitFields(TRecordVisitor& v) override {
    v.Expr("component", component);
    v.Expr("property", property);
    v.Expr("value", value);
  }
  TExpr component, property, value;
};

// Commands whose record is one expression naming a component or window.
template <uint8_t kCode>
class TComOneExpr : public TCommand {
 public:
  using TCommand::TCommand;
  // There is one instance per code (19, 26, 28, 55 and 58), each sharing this one-expression
  // record.
  uint8_t TypeCode() const override { return kCode; }
  void VisitFields(TRecordVisitor& v) override { v.Expr("component", component); }
  TExpr component;
};

class TComObjDel : public TComOneExpr<19> {
 public:
  using TComOneExpr::TComOneExpr;
  const char* ClassName() const override { return "TComObjDel"; }
  const char* CommandName() const override { return "ObjDel"; }
  // The named component is marked for deletion in the scene rather than freed on the spot.
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
};

class TComMenuClose : public TComOneExpr<26> {
 public:
  using TComOneExpr::TComOneExpr;
  const char* ClassName() const override { return "TComMenuClose"; }
  const char* CommandName() const override { return "MenuClose"; }
  // While the named component is missing, pc is left unchanged, so the same command is met again.
  // Once the component is found, pc advances even if it is not a menu, and in that case nothing
  // else happens.
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
};

class TComTextClr : public TComOneExpr<28> {
 public:
  using TComOneExpr::TComOneExpr;
  const char* ClassName() const override { return "TComTextClr"; }
  const char* CommandName() const override { return "TextClr"; }
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
};

class TComMediaPlay : public TComOneExpr<55> {
 public:
  using TComOneExpr::TComOneExpr;
  const char* ClassName() const override { return "TComMediaPlay"; }
  const char* CommandName() const override { return "MediaPlay"; }
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
};

class TComEntryHist : public TComOneExpr<58> {
 public:
  using TComOneExpr::TComOneExpr;
  const char* ClassName() const override { return "TComEntryHist"; }
  // The script name FormatHist differs from the class name. Execute copies six integer properties
  // of the named window (font height, font border, font shadow, width, height and line spacing)
  // into the variables' hist_format, then into the message history's format.
  const char* CommandName() const override { return "FormatHist"; }
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
};

class TComPropMotion : public TCommand {
 public:
  MIRA_COMMAND_IDENTITY(57, TComPropMotion, "PropMotion")
  void VisitFields(TRecordVisitor& v) override {
    v.Expr("name", name);
    v.Expr("target", target);
    v.Expr("property", property);
    v.Expr("to_value", to_value);
    v.Expr("duration", duration);
    v.Expr("motion_type", motion_type);
    // paused is read only for page versions above 107 and is visited last.
    if (v.PageVersion() > 107) v.Expr("paused", paused);
  }
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
  TExpr name, target, property, to_value, duration, motion_type, paused;
};

// ---- messages, media, history, saves ----

class TComTextIns : public TCommand {
 public:
  MIRA_COMMAND_IDENTITY(20, TComTextIns, "TextIns")
  void Begin(TCallMan& calls) override;
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
  void SaveState(TStream& s) const override;
  void LoadState(TStream& s, TCallMan& calls) override;
  bool IsBlocking() const override { return blocking_; }
  // Yielding follows the run state wait_, not the wait expression itself.
  bool YieldsFrame() const override { return wait_; }
  void VisitFields(TRecordVisitor& v) override {
    // text is read with Bytes, which keeps the raw markup bytes, where other string fields use
    // Str.
    v.Bytes("text", text);
    v.Expr("window", window);
    v.Expr("read_mark", read_mark);
    v.Expr("wait", wait);
    if (v.PageVersion() > 106) v.Expr("block_events", block_events);
  }
  std::string text;  // message markup, CP932
  TExpr window, read_mark, wait, block_events;

 private:
  TMiraObject* window_ = nullptr;
  bool wait_ = false, blocking_ = false;
};

class TComMovieStop : public TCommand {
 public:
  MIRA_COMMAND_IDENTITY(21, TComMovieStop, "MovieStop")
  void Begin(TCallMan& calls) override;
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
  void SaveState(TStream& s) const override;
  void LoadState(TStream& s, TCallMan& calls) override;
  bool IsBlocking() const override { return blocking_; }
  // Both frame yielding and blocking follow run state, not the record.
  bool YieldsFrame() const override { return waiting_; }
  void VisitFields(TRecordVisitor& v) override {
    v.Expr("component", component);
    v.Expr("fade", fade);
    v.Expr("wait", wait);
    if (v.PageVersion() > 106) v.Expr("block_events", block_events);
  }
  TExpr component, fade, wait, block_events;

 private:
  std::string target_;  // the fading component's (renamed) name; "" when none
  bool waiting_ = false;
  bool blocking_ = false;
};

class TComCallHist : public TCommand {
 public:
  MIRA_COMMAND_IDENTITY(29, TComCallHist, "CallHist")
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
  void VisitFields(TRecordVisitor& v) override {
    v.Expr("window", window);
    v.Expr("first", first);
    v.Expr("count", count);
    v.Expr("flag", flag);
  }
  TExpr window, first, count, flag;
};

class TComGameSave : public TCommand {
 public:
  MIRA_COMMAND_IDENTITY(38, TComGameSave, "GameSave")
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
  uint8_t ContinueFlag() const override { return 0; }
  void VisitFields(TRecordVisitor& v) override {
    v.Expr("slot", slot);
    v.Str("text", text);
    // value is read only from pages above version 104, so older pages keep 0; caption follows it
    // in record order either way.
    if (v.PageVersion() > 104) v.Int("value", value);
    v.Expr("caption", caption);
  }
  TExpr slot;
  std::string text;
  int32_t value = 0;
  TExpr caption;
};

class TComGameLoad : public TCommand {
 public:
  MIRA_COMMAND_IDENTITY(39, TComGameLoad, "GameLoad")
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
  uint8_t ContinueFlag() const override { return 0; }
  void VisitFields(TRecordVisitor& v) override { v.Expr("slot", slot); }
  TExpr slot;
};

class TComFlip : public TCommand {
 public:
  MIRA_COMMAND_IDENTITY(13, TComFlip, "Flip")
  void Begin(TCallMan& calls) override;
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
  void SaveState(TStream& s) const override;
  void LoadState(TStream& s, TCallMan& calls) override;
  // Flip is the only command here that overrides Abort.
  void Abort(TCallMan& calls) override;
  bool IsBlocking() const override { return blocking_; }
  bool YieldsFrame() const override { return yields_; }
  void VisitFields(TRecordVisitor& v) override {
    v.Expr("kind", kind);
    v.Expr("duration", duration);
    v.Expr("reverse", reverse);
    v.Expr("select_mode", select_mode);
    v.ExprList("names", names);
    v.Expr("clear_old", clear_old);
    v.Expr("param1", param1);
    v.Expr("param2", param2);
    // Two version gates apply: text_param is read from version 101 and block_events from 107. Both
    // stay default-constructed on older pages.
    if (v.PageVersion() > 100) v.Expr("text_param", text_param);
    if (v.PageVersion() > 106) v.Expr("block_events", block_events);
  }
  TExpr kind, duration, reverse, select_mode;
  TExprList names;
  TExpr clear_old, param1, param2, text_param, block_events;

 private:
  void CaptureScreen(TMiraBaseList& scene);
  void MoveSelected(TCallMan& calls, int32_t mode, const std::vector<std::string>& lines);
  void Finish(TCallMan& calls);
  int32_t phase_ = 0;  // 0 begun, 1 first frame shown, 2 running, 3 no transition
  int32_t kind_ = 0;
  uint32_t start_ = 0;  // game clock when the transition began to run
  bool blocking_ = false;
  bool clear_old_ = false;
  bool yields_ = false;
};

// ---- component creators ----

class TComComponent : public TCommand {
 public:
  using TCommand::TCommand;
  void VisitFields(TRecordVisitor& v) override;
  // The expression of a property, or nullptr when the record has none.
  TMiraParser* Property(int number) const {
    // For example, number -1 or kPropertyCount gives nullptr. Code that indexes properties
    // directly with a PR_ constant skips this check.
    return number >= 0 && number < kPropertyCount ? properties[number].get() : nullptr;
  }
  // Creators: pc + 1, then CreateComponent.
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
  // Creates the component of this command's kind and applies its initial properties; nullptr
  // when the kind has no class in this player. A property that cannot be set frees the new
  // component again and raises (so that a retry does not leave half-made copies behind).
  TMiraObject* CreateComponent(TCallMan& calls);
  // These are indexed by property number. CreateComponent walks them in PropertyApplyOrder,
  // skipping empty entries and the read-only and emission-point ones. A name that evaluates to
  // empty keeps the automatic name, and a parent naming no control falls back to the active
  // screen. PR_LEFT first lets the control measure itself, and an expression with no value sets a
  // creation default, for example zoom 256, alpha 255, or visible on.
  TPropertyExprs properties;
};

// Visual components.
class TComControl : public TComComponent {
 public:
  using TComComponent::TComComponent;
};

// Base defaults to TComControl; Timer and Sound take TComComponent instead.
template <uint8_t kCode, typename Base = TComControl>
class TComCreator : public Base {
 public:
  using Base::Base;
  // CreatorKind maps this code to the kind of object made. A creator whose code has no entry there
  // makes nothing, because CreateComponent then returns nullptr.
  uint8_t TypeCode() const override { return kCode; }
};

// Defines a complete creator class from a code, a class identifier, a script name and a base. It
// is undefined right after the list so the macro name stays local.
#define MIRA_CREATOR(code, cls, name, base)                       \
  class cls : public TComCreator<code, base> {                    \
   public:                                                        \
    using TComCreator::TComCreator;                               \
    const char* ClassName() const override { return #cls; }       \
    const char* CommandName() const override { return name; }     \
  };

MIRA_CREATOR(8, TComBoxNew, "BoxNew", TComControl)
// ImgNew also gives the new image set its own copy of the PR_DELAY expression, which the set
// evaluates itself at its last frame.
class TComImgNew : public TComCreator<9, TComControl> {
 public:
  using TComCreator::TComCreator;
  const char* ClassName() const override { return "TComImgNew"; }
  const char* CommandName() const override { return "ImgNew"; }
  // Copies PR_DELAY into a fresh parser with AssignFrom, but only when creation gave an image set
  // and the record has that expression.
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
};
MIRA_CREATOR(10, TComMesNew, "MesNew", TComControl)
MIRA_CREATOR(11, TComTimer, "Timer", TComComponent)
// Movie also starts the new video: fading in when it has a fade time, else at once.
class TComMovie : public TComCreator<12, TComControl> {
 public:
  using TComCreator::TComCreator;
  const char* ClassName() const override { return "TComMovie"; }
  const char* CommandName() const override { return "Movie"; }
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
};
MIRA_CREATOR(23, TComCinema, "Cinema", TComControl)
MIRA_CREATOR(24, TComCaption, "Caption", TComControl)
MIRA_CREATOR(25, TComMenu, "Menu", TComControl)
MIRA_CREATOR(30, TComBtnNew, "Button", TComControl)
// ParticleNew also gives the new emitter its own copies of the expressions of PR_APPEARX,
// PR_APPEARY and PR_DELAY, which the emitter evaluates for every particle.
class TComParticleNew : public TComCreator<36, TComControl> {
 public:
  using TComCreator::TComCreator;
  const char* ClassName() const override { return "TComParticleNew"; }
  const char* CommandName() const override { return "ParticleNew"; }
  // Each of the three expressions is copied separately, and one the record lacks is passed as
  // nullptr. Nothing is passed when creation did not give a particle emitter.
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
};
MIRA_CREATOR(37, TComFireNew, "FireNew", TComControl)
// Sound also starts the new sound: fading in when it has a fade time, else at once.
class TComSound : public TComCreator<42, TComComponent> {
 public:
  using TComCreator::TComCreator;
  const char* ClassName() const override { return "TComSound"; }
  const char* CommandName() const override { return "Sound"; }
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
};
MIRA_CREATOR(43, TComEditNew, "EditNew", TComControl)
MIRA_CREATOR(44, TComMemoNew, "MemoNew", TComControl)
MIRA_CREATOR(48, TComMapImgNew, "MapImgNew", TComControl)
MIRA_CREATOR(49, TComWaveNew, "WaveNew", TComControl)
MIRA_CREATOR(50, TComTileNew, "TileNew", TComControl)
MIRA_CREATOR(51, TComSliderNew, "SliderNew", TComControl)
MIRA_CREATOR(52, TComScrollbarNew, "ScrollbarNew", TComControl)
MIRA_CREATOR(53, TComGaugeNew, "GaugeNew", TComControl)
MIRA_CREATOR(54, TComCGCaption, "CGCaption", TComControl)
MIRA_CREATOR(56, TComPrevMenuNew, "PrevMenuNew", TComControl)
#undef MIRA_CREATOR

// SaveCabinet and LoadCabinet: component properties (only the name is used), then the selection.
class TComCabinet : public TComComponent {
 public:
  using TComComponent::TComComponent;
  // The base properties are visited first, then mode and names. Of those properties, Execute
  // evaluates only PR_NAME.
  void VisitFields(TRecordVisitor& v) override {
    TComComponent::VisitFields(v);
    v.Expr("mode", mode);
    v.ExprList("names", names);
  }
  // With mode false only children whose name appears in names move; with mode true every other
  // child moves. For example, with names {"a","b"}, false moves a and b, and true moves all
  // children except a and b. Name expressions that yield nothing are dropped.
  TExpr mode;
  TExprList names;
};

class TComCabinetSave : public TComCabinet {
 public:
  using TComCabinet::TComCabinet;
  uint8_t TypeCode() const override { return 59; }
  const char* ClassName() const override { return "TComCabinetSave"; }
  const char* CommandName() const override { return "SaveCabinet"; }
  // Save looks up a cabinet by name, and an empty name never matches. Otherwise it creates one,
  // names it when a name was given and parents it to screen 0. It then moves the selected children
  // of the inactive screen into the cabinet, last child first. A cabinet left empty is marked for
  // deletion.
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
};

class TComCabinetLoad : public TComCabinet {
 public:
  using TComCabinet::TComCabinet;
  uint8_t TypeCode() const override { return 60; }
  const char* ClassName() const override { return "TComCabinetLoad"; }
  const char* CommandName() const override { return "LoadCabinet"; }
  // Load does nothing without an existing cabinet of that name. It moves the selected children
  // back to the inactive screen, last child first, and marks the cabinet for deletion once it is
  // empty.
  void Execute(TCallMan& calls, TPage*& page, int32_t& pc) override;
};

#undef MIRA_COMMAND_IDENTITY

// Creates the command for a type byte (only its low seven bits count); raises "不正なコマンド"
// for a code outside 0..60.
std::unique_ptr<TCommand> CreateCommand(uint8_t type_byte, TPage* page);

}  // namespace mira
