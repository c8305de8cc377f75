// Wait: holds the program for a time, or while its condition holds.
#include "data/encodings.h"
#include "script/commands.h"
#include "script/run_eval.h"

namespace mira {

void TComWait::Begin(TCallMan& calls) {
  remaining_ = IntOr(calls, duration, 0);
  first_ = 1;
  blocking_ = IsTrue(calls, block_events);
}

void TComWait::Execute(TCallMan& calls, TPage*&, int32_t& pc) {
  TCustomParam* c = Evaluate(calls, condition);
  if (c && !c->AsBool()) {
    ++pc;
    return;
  }
  if (remaining_ != 0) {
    if (first_) {
      first_ = 0;  // the frame the wait starts in does not count
    } else {
      remaining_ -= calls.Hooks().frame_time ? calls.Hooks().frame_time() : 0;
      if (remaining_ <= 0) {
        ++pc;
        return;
      }
    }
  }
  calls.SetContinueFlag(0);
}

void TComWait::SaveState(TStream& s) const {
  WriteStateTag(s);
  StreamWriteInt(s, remaining_);
  StreamWriteInt(s, first_);
  StreamWriteBool(s, blocking_);
}

void TComWait::LoadState(TStream& s, TCallMan&) {
  int32_t version = ReadStateTag(s);
  if (s.Remaining() < 8) return;
  remaining_ = StreamReadInt(s);
  first_ = StreamReadInt(s);
  if (version >= 100 && s.Remaining() >= 1) blocking_ = StreamReadBool(s);
}

}  // namespace mira
