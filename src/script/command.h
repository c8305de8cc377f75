// The base of every script command: the common record head (level, disabled, continue flag,
// line) and the operations the interpreter calls. Each command class describes its record's
// fields through VisitFields.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "data/stream.h"
#include "script/record_visitor.h"

namespace mira {

class TCallMan;
class TMiraBaseList;
class TPage;

class TCommand {
 public:
  explicit TCommand(TPage* page) : page_(page) {}
  virtual ~TCommand() = default;
  TCommand(const TCommand&) = delete;
  TCommand& operator=(const TCommand&) = delete;

  virtual uint8_t TypeCode() const = 0;
  // The class name ("TComIf") and the command's name in scripts ("If").
  virtual const char* ClassName() const = 0;
  virtual const char* CommandName() const = 0;
  virtual uint8_t ContinueFlag() const { return continue_flag_; }
  virtual bool Disabled() const { return disabled_ != 0; }
  virtual void SetDisabled(bool b) { disabled_ = b ? 1 : 0; }
  virtual bool IsBlocking() const { return false; }
  virtual bool IsLabel(const std::string& /*name*/) const { return false; }
  virtual bool YieldsFrame() const { return false; }

  // Running. Begin: once when the command becomes current, before its first Execute. Execute:
  // does the work and sets the next page and program counter (page := nullptr returns from the
  // page). SaveState/LoadState: the run-time state while the command is current. Abort: a
  // reset unwinds the frame whose current command this is.
  virtual void Begin(TCallMan&) {}
  virtual void Execute(TCallMan&, TPage*& /*page*/, int32_t& pc) { ++pc; }
  virtual void SaveState(TStream&) const {}
  virtual void LoadState(TStream&, TCallMan&) {}
  virtual void Abort(TCallMan&) {}

  // Reads the head, then the fields. `bytes`: the stream's whole content, kept by the page, so
  // that expressions stay in stored form until first used (see TRecordReader).
  void LoadFromStream(TStream& s, const uint8_t* bytes = nullptr);
  // Writes the head and the fields (the game builder; pages are never written by the player).
  void SaveToStream(TStream& s) const;
  // The record's fields after the head, in file order.
  virtual void VisitFields(TRecordVisitor& v) = 0;

  TPage* Page() const { return page_; }
  int32_t Level() const { return level_; }
  int32_t Line() const { return line_; }
  uint8_t StoredContinueFlag() const { return continue_flag_; }
  uint8_t StoredDisabled() const { return disabled_; }
  void SetHead(int32_t level, uint8_t disabled, uint8_t continue_flag, int32_t line) {
    level_ = level;
    disabled_ = disabled;
    continue_flag_ = continue_flag;
    line_ = line;
  }

 protected:
  TPage* page_;
  uint8_t continue_flag_ = 0;
  uint8_t disabled_ = 0;
  int32_t line_ = 0;
  int32_t level_ = 0;
};

// Run-time state records begin with "mira" and three digits; the player writes "mira100".
// Returns the version, or 0 (with the position restored) when the tag is missing.
int32_t ReadStateTag(TStream& s);
void WriteStateTag(TStream& s);

}  // namespace mira
