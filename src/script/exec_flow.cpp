// What the control-flow commands do: blocks by level, loops by stored indices, jumps, calls,
// returns and resets.
#include "common/error.h"
#include "data/file_manager.h"
#include "expr/mira_parser.h"
#include "script/call_man.h"
#include "script/commands.h"
#include "script/page.h"
#include "script/run_eval.h"

namespace mira {

TCustomParam* Evaluate(TCallMan& calls, const TExpr& e) {
  TMiraParser* p = e.get();
  if (!p) return nullptr;
  p->Evaluate(calls.Sys());
  return p->Result();
}

namespace {

// After a false If: skip deeper commands; stop at a shallower one; at the same level an Elseif
// that holds or an Else opens its block, anything else runs next.
void SkipToBranch(TCallMan& calls, TPage* page, int32_t& pc, int32_t level) {
  for (; pc < page->Count(); ++pc) {
    TCommand* c = page->Command(pc);
    if (c->Level() > level) continue;
    if (c->Level() < level) return;
    if (auto* elseif = dynamic_cast<TComElseif*>(c)) {
      if (IsTrue(calls, elseif->condition)) {
        ++pc;
        return;
      }
      continue;
    }
    if (dynamic_cast<TComElse*>(c)) ++pc;
    return;
  }
}

// An Elseif or Else reached after its previous block ran: skip its own block.
void SkipBlock(TPage* page, int32_t& pc, int32_t level) {
  for (++pc; pc < page->Count() && page->Command(pc)->Level() > level;) ++pc;
}

}  // namespace

void TComIf::Execute(TCallMan& calls, TPage*& page, int32_t& pc) {
  ++pc;
  if (!IsTrue(calls, condition)) SkipToBranch(calls, page, pc, level_);
}

void TComElseif::Execute(TCallMan&, TPage*& page, int32_t& pc) { SkipBlock(page, pc, level_); }
void TComElse::Execute(TCallMan&, TPage*& page, int32_t& pc) { SkipBlock(page, pc, level_); }

void TComWhileInit::Execute(TCallMan& calls, TPage*&, int32_t& pc) {
  Evaluate(calls, init);
  ++pc;
}

void TComWhile::Execute(TCallMan& calls, TPage*&, int32_t& pc) {
  ++pc;
  if (!IsTrue(calls, condition)) pc = end_index;
}

void TComWhileLoop::Execute(TCallMan& calls, TPage*&, int32_t& pc) {
  pc = head_index;
  Evaluate(calls, step);
}

void TComBreak::Execute(TCallMan& calls, TPage*& page, int32_t& pc) {
  if (!IsTrue(calls, condition)) {
    ++pc;
  } else if (target < 0) {
    page = nullptr;
  } else {
    pc = target;
  }
}

void TComContinue::Execute(TCallMan& calls, TPage*& page, int32_t& pc) {
  ++pc;
  if (!IsTrue(calls, condition)) return;
  if (target < 0)
    page = nullptr;
  else
    pc = target;
}

void TComExit::Execute(TCallMan& calls, TPage*& page, int32_t& pc) {
  if (IsTrue(calls, condition))
    page = nullptr;
  else
    ++pc;
}

void TComJump::Execute(TCallMan& calls, TPage*& page, int32_t& pc) {
  ++pc;
  if (!IsTrue(calls, condition) || !calls.Files().EnsureAvailable(page_file)) return;
  if (TPage* to = calls.GetPage(page_file)) {
    page = to;
    pc = target;
  }
}

void TComCall::Execute(TCallMan& calls, TPage*& page, int32_t& pc) {
  ++pc;
  if (!IsTrue(calls, condition) || !calls.Files().EnsureAvailable(page_file)) return;
  std::vector<std::string> args;
  for (const TExpr& a : arguments)
    if (TCustomParam* v = Evaluate(calls, a)) args.push_back(v->AsString());
  TPage* called = nullptr;
  try {
    // Loaded before anything is pushed: a page that cannot load must not grow the stack on
    // every retry. It ends the game, as a missing start page does.
    called = calls.GetPage(page_file);
  } catch (const EMiraError& e) {
    if (calls.Hooks().show_error) calls.Hooks().show_error(e.what());
    if (calls.Hooks().terminate) calls.Hooks().terminate();
    return;
  }
  if (!called) return;
  calls.CallPage(called, target, result_var, std::move(args), pc);
  page = called;
  pc = target;
}

void TComPCReset::Execute(TCallMan& calls, TPage*& page, int32_t& pc) {
  calls.PCReset(page_file, target, full != 0);
  page = calls.CurrentPage();
  pc = calls.PC();
}

void TComReset::Execute(TCallMan& calls, TPage*& page, int32_t& pc) {
  calls.Reset(page_file, target);
  page = calls.CurrentPage();
  pc = calls.PC();
}

void TComTerminate::Execute(TCallMan& calls, TPage*&, int32_t&) {
  if (calls.Hooks().terminate) calls.Hooks().terminate();
}

void TComDoEvent::Execute(TCallMan&, TPage*&, int32_t& pc) { ++pc; }

}  // namespace mira
