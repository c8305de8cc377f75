/*
 * Runs scripts one command at a time over a cache of loaded pages, keeping the current page, the
 * program counter and a stack of caller frames whose count is mirrored into the variable store's
 * depth. RunFrame drives Step and TryEvent through four modes: the main program, a first-level
 * event handler, a search for nested events after a command yields, and nested handlers. Each
 * started handler's queue entry is stamped with its level and removed by that mark when the
 * handler returns. Calls, event starts and resumes each push a frame that Return later pops,
 * restoring the caller and, where it was saved, its interrupted command's state. SaveToStream and
 * LoadFromStream write and read this whole state in one fixed order.
 */
#include "script/call_man.h"

#include <algorithm>

#include "common/cp932.h"
#include "common/error.h"
#include "data/encodings.h"
#include "data/file_manager.h"
#include "data/stream_check.h"
#include "expr/param_collection.h"
#include "platform/message_box.h"
#include "scene/mira_base_list.h"
#include "scene/mira_object.h"
#include "script/command.h"
#include "script/page.h"

namespace mira {

// Example: "ev\main.msc:Start" gives file "ev\main.msb" and label "Start". In "a:b.msc" the colon
// comes before the dot, so the whole text is the file ("a:b.msb") and the label is empty.
void SplitEventHandler(const std::string& text, std::string& file, std::string& label) {
  size_t dot = LastDelimiter(text, '.'), slash = LastDelimiter(text, '\\'), colon = LastDelimiter(text, ':');
  // A missing dot or backslash counts as position 0 here.
  size_t after = std::max(dot == std::string::npos ? 0 : dot, slash == std::string::npos ? 0 : slash);
  if (colon != std::string::npos && (dot == std::string::npos || colon > dot) &&
      (slash == std::string::npos || colon > slash) && colon >= after) {
    file = text.substr(0, colon);
    label = text.substr(colon + 1);
  } else {
    file = text;
    label.clear();
  }
  // Any file name of three or more characters has its last three replaced, whatever they were;
  // shorter names stay as they are.
  if (file.size() >= 3) file.replace(file.size() - 3, 3, "msb");
}

TCallMan::TCallMan(TVrFileManager& files, TParamCollection& vars, TSysFuncMan& sys, TMiraBaseList* scene,
                   TRunHooks hooks)
    : files_(files), vars_(vars), sys_(sys), scene_(scene), hooks_(std::move(hooks)) {}

// page_ only points into the cache, so it is cleared before the frames and the cached pages are
// destroyed.
TCallMan::~TCallMan() {
  page_ = nullptr;
  stack_.clear();
  cache_.clear();
}

TCommand* TCallMan::CurrentCommand() const {
  // Null when there is no page, or when the program counter is outside it, as after the last
  // command.
  return page_ && pc_ >= 0 && pc_ < page_->Count() ? page_->Command(pc_) : nullptr;
}

bool TCallMan::IsCached(const std::string& name) const {
  return std::any_of(cache_.begin(), cache_.end(), [&](const auto& p) { return p->FileName() == name; });
}

TPage* TCallMan::GetPage(const std::string& name) {
  for (size_t i = 0; i < cache_.size(); ++i) {
    if (cache_[i]->FileName() != name) continue;
    // A hit is rotated to the front and the entries before it shift back by one, so the cache
    // stays ordered by last use.
    std::rotate(cache_.begin(), cache_.begin() + ptrdiff_t(i), cache_.begin() + ptrdiff_t(i) + 1);
    return cache_.front().get();
  }
  auto page = std::make_unique<TPage>(&vars_);
  // If loading throws, the new page is freed before insertion and the cache stays as it was. A
  // page that needs rebuilding is never cached.
  if (page->LoadFromFile(name, files_) == TPage::LoadResult::NeedsRebuild) {
    platform::ShowMessageBox("警告", page->RebuildMessage(), platform::MbButtons::Ok, platform::MbIcon::Warning);
    if (hooks_.terminate) hooks_.terminate();
    return nullptr;
  }
  // The new page goes first, and the trimming loop stops above index 0, so it is never dropped.
  // Example: with 11 pages and the current one at index 10, index 10 is kept and index 9 is
  // erased.
  cache_.insert(cache_.begin(), std::move(page));
  // Drop the least recently used pages beyond the limit, but never the current one.
  for (size_t i = cache_.size(); cache_.size() > kPageCacheSize && i-- > 1;)
    if (cache_[i].get() != page_) cache_.erase(cache_.begin() + ptrdiff_t(i));
  return cache_.front().get();
}

void TCallMan::Trace(const std::string& line) {
  if (hooks_.trace) hooks_.trace(line);
}

std::string TCallMan::ObjectName(TMiraObject* o) const {
  // An unregistered or null object is written as an empty name, and FindObject turns an empty name
  // back into null.
  return o && o->IsRegistered() ? o->Name() : std::string();
}

TMiraObject* TCallMan::FindObject(const std::string& name) const {
  return name.empty() || !scene_ ? nullptr : scene_->FindObject(name);
}

std::string TCallMan::SenderName() const { return ObjectName(event_object_); }

// This is the innermost frame's slot, which CallPage fills with the called page's result kind. It
// is null at the bottom level and for frames pushed by an event start or a resume.
TCustomParam* TCallMan::ReturnSlot() const { return stack_.empty() ? nullptr : stack_.back()->return_slot.get(); }

// A frame that returns to the current position just as it is (the command there already
// started or not), as an event handler or a resumed save leaves it.
std::unique_ptr<TStackFrame> TCallMan::CallerFrame() const {
  auto frame = std::make_unique<TStackFrame>();
  frame->page_name = page_ ? page_->FileName() : std::string();
  frame->return_index = pc_;
  frame->started = started_;
  frame->continue_flag = continue_flag_;
  frame->args = args_;
  frame->event_object = event_object_;
  return frame;
}

void TCallMan::PushFrame(std::unique_ptr<TStackFrame> frame) {
  stack_.push_back(std::move(frame));
  // Every push and pop sets the variable store's depth to the new stack size.
  vars_.SetDepth(StackCount());
}

std::unique_ptr<TStackFrame> TCallMan::PopFrame() {
  // An empty stack throws EMiraError instead of popping.
  if (stack_.empty()) throw EMiraError("スタックエラー");
  std::unique_ptr<TStackFrame> f = std::move(stack_.back());
  stack_.pop_back();
  vars_.SetDepth(StackCount());
  return f;
}

void TCallMan::ClearStack() {
  stack_.clear();
  vars_.SetDepth(0);
}

// The page is fetched first, so a thrown load error changes nothing. A page that needs rebuilding
// leaves page_ null, and Step then does nothing.
void TCallMan::StartPage(const std::string& name, int32_t pc) {
  TPage* page = GetPage(name);
  page_ = page;
  pc_ = pc;
  started_ = 0;
  args_.clear();
  mode_ = 0;
  ClearStack();
  event_object_ = nullptr;
  if (scene_)
    for (int32_t mark = 1; mark <= event_level_; ++mark) scene_->EventQueue.RemoveEventsWithMark(mark);
  event_level_ = 2;
}

void TCallMan::CallPage(TPage* called, int32_t target, const std::string& result_var, std::vector<std::string> args,
                        int32_t return_index) {
  // The frame keeps the caller's arguments and event object. Its started stays 0, so the command
  // at return_index gets a fresh Begin when control comes back.
  auto frame = std::make_unique<TStackFrame>();
  frame->page_name = page_ ? page_->FileName() : std::string();
  frame->return_index = return_index;
  frame->result_var = result_var;
  frame->continue_flag = continue_flag_;
  frame->event_object = event_object_;
  frame->args = std::move(args_);
  // The slot has the called page's result kind; @Result writes into it and Return copies it out.
  frame->return_slot = NewParam(called->PageFlag());
  PushFrame(std::move(frame));
  // The caller's arguments were moved into the frame above, and only then are the new ones moved
  // in.
  args_ = std::move(args);
  page_ = called;
  pc_ = target;
  started_ = 0;
}

// Leaves the current page: back into the caller, or, on the bottom level, the program stays
// where it is with the continue flag cleared. True when a frame was popped.
bool TCallMan::Return() {
  // At the bottom level there is no caller, so page and counter stay. The cleared continue flag
  // lets RunFrame end the frame while in mode 0.
  if (stack_.empty()) {
    continue_flag_ = 0;
    return false;
  }
  // The called page's variables at the current depth are deleted before the pop lowers the depth.
  vars_.DeleteDepth(vars_.Depth());
  std::unique_ptr<TStackFrame> f = PopFrame();
  if (!f->result_var.empty() && f->return_slot) {
    // The result is copied with conversion into the caller's named variable; a name that no longer
    // resolves is skipped.
    if (TParamCollectionItem* v = vars_.Find(f->result_var)) v->Value()->CopyConverted(*f->return_slot);
  }
  // The caller's page may have left the cache meanwhile, so it is fetched by name and reloaded if
  // needed.
  page_ = f->page_name.empty() ? nullptr : GetPage(f->page_name);
  pc_ = f->return_index;
  started_ = f->started;
  continue_flag_ = f->continue_flag;
  args_ = f->args;
  event_object_ = f->event_object;
  // A frame pushed while its command was running carries that command's saved state. The state is
  // rewound and handed back, so the command continues from where the event interrupted it.
  if (f->state && page_ && pc_ >= 0 && pc_ < page_->Count()) {
    f->state->SetPosition(0);
    page_->Command(pc_)->LoadState(*f->state, *this);
  }
  // The popped frame is kept so Step can tell from its event object where control returned, and so
  // a save can record it.
  spare_ = std::move(f);
  return true;
}

int32_t TCallMan::Step() {
  // Nothing runs without a page, whether none was started or the page needed rebuilding.
  if (!page_) return 0;
  bool yield = false;
  bool returned = false;
  // Running past the last command returns from the page.
  if (pc_ < 0 || pc_ >= page_->Count()) {
    returned = Return();
  } else {
    TCommand* cmd = page_->Command(pc_);
    // Only the first step on a command is traced, so a command that stays current across steps is
    // listed once.
    if (hooks_.trace && cmd != last_traced_) {
      last_traced_ = cmd;
      uint32_t clock = hooks_.clock ? hooks_.clock() : 0;
      Trace(Format("%.8x : %s(%d)", clock, page_->FileName().c_str(), int(cmd->Line())));
    }
    // Execute works on copies, and the real position changes only after it returns. An EMiraError
    // therefore leaves the command current.
    TPage* page = page_;
    int32_t pc = pc_;
    try {
      if (!started_) {
        // A disabled command is skipped without Begin, and the skip uses up the whole step.
        if (cmd->Disabled()) {
          ++pc_;
          return 0;
        }
        cmd->Begin(*this);
        // started_ records that Begin ran. Frames and saves carry it, so a resumed command is not
        // begun twice.
        started_ = 1;
      }
      // The continue flag and the yield are read from the command on every step, not only after
      // Begin.
      continue_flag_ = cmd->ContinueFlag();
      yield = cmd->YieldsFrame();
      cmd->Execute(*this, page, pc);
    } catch (const EMiraError&) {
      return yield ? 2 : 0;  // the command stays current and runs again in a later step
    }
    // Any move to another position clears started_ so the next command gets Begin; staying on the
    // same command keeps it set.
    if (page && (page != page_ || pc != pc_)) started_ = 0;
    if (page) {
      page_ = page;
      pc_ = pc;
    } else {
      // A null page from Execute means the command left the page.
      returned = Return();
    }
  }
  // A yield takes priority over a return. When a page returns into the main program, the popped
  // frame has no event object and the result is 1. When it returns into a handler, the frame holds
  // the handler's object and the result is -1.
  if (yield) return 2;
  if (!returned) return 0;
  return spare_->event_object ? -1 : 1;
}

int32_t TCallMan::TryEvent(int32_t level) {
  TCommand* current = CurrentCommand();
  // No handler may interrupt a blocking command once it has begun.
  if (started_ && current && current->IsBlocking()) return 0;
  if (!scene_) return 0;
  TTimerData* entry = scene_->EventQueue.NextEventToRun();
  if (!entry) return 0;
  std::string file, label;
  SplitEventHandler(entry->Handler, file, label);
  // If the handler's file is not available, the game is ended and -1 tells RunFrame to stop.
  if (!files_.EnsureAvailable(file)) {
    if (hooks_.terminate) hooks_.terminate();
    return -1;
  }
  TPage* handler = nullptr;
  try {
    handler = GetPage(file);  // loaded before anything is pushed
  } catch (const EMiraError& e) {
    if (hooks_.show_error) hooks_.show_error(e.what());
    if (hooks_.terminate) hooks_.terminate();
    return -1;
  }
  // A null page means it needed rebuilding; GetPage has already shown the message and ended the
  // game.
  if (!handler) return -1;

  std::unique_ptr<TStackFrame> frame = CallerFrame();
  // The frame returns to the current position as it stands. A command that has already begun has
  // its state saved here, and Return feeds that state back to LoadState.
  if (started_ && current) {
    frame->state = std::make_unique<TMemoryStream>();
    current->SaveState(*frame->state);
  }
  PushFrame(std::move(frame));

  page_ = handler;
  int32_t at = label.empty() ? 0 : handler->FindLabel(label);
  // With no label, or a label that is not found, the handler starts at its first command.
  pc_ = at < 0 ? 0 : at;
  if (hooks_.trace) {
    uint32_t clock = hooks_.clock ? hooks_.clock() : 0;
    int line = pc_ < handler->Count() ? handler->Command(pc_)->Line() : 0;
    Trace(Format("%.8x : <Event>%s(%d)", clock, file.c_str(), line));
  }
  started_ = 0;
  // The entry stays queued with the level as its mark. It is not taken again, and that mark
  // removes it once the handler returns.
  entry->RunMark = level;
  args_ = entry->Args;
  event_object_ = entry->Target;
  // Mode 1 is set here; for nested handlers RunFrame replaces it with 3.
  mode_ = 1;
  return 1;
}

void TCallMan::RunFrame() {
  // The terminate flag is checked before every step, so a closing game stops mid-frame.
  auto terminated = [&] { return hooks_.terminated && hooks_.terminated(); };
  while (!terminated()) {
    const TPage* page_before = page_;
    const int32_t pc_before = pc_;
    const uint8_t started_before = started_;
    bool stepped = false;
    // In mode 0 a waiting event comes before the next command, and its handler starts with mark 1.
    if (mode_ == 0) {
      int32_t r = TryEvent(1);
      if (r == -1) break;
      if (r == 1) continue;
      Step();
      stepped = true;
    } else if (mode_ == 1) {
      int32_t s = Step();
      stepped = true;
      // Back in the main program, the level-1 entries are removed and the continue flag is forced
      // on so the loop goes on.
      if (s == 1) {
        if (scene_) scene_->EventQueue.RemoveEventsWithMark(1);
        mode_ = 0;
        continue_flag_ = 1;
      } else if (s == 2) {
        event_level_ = 2;
        mode_ = 2;
        break;
      } else if (mode_ != 1) {
        continue_flag_ = 1;  // the command changed the mode (a reset)
      }
    } else if (mode_ == 2) {
      int32_t r = TryEvent(event_level_);
      if (r == -1) break;
      // With no waiting event, control goes back to the nested handler if any level above 2 is
      // open, else to the level-1 handler. Example: event_level_ 2 with an empty queue gives mode
      // 1.
      if (r == 0) {
        mode_ = event_level_ > 2 ? 3 : 1;
      } else {
        // The new handler was marked with the level before this increment, so one nested start
        // moves 2 to 3.
        ++event_level_;
        mode_ = 3;
      }
      continue;
    } else {
      int32_t s = Step();
      stepped = true;
      // A return closes the innermost nested level and removes its entries. Example: event_level_
      // 3 drops to 2, the mark-2 entries go, and mode 2 looks for the next event.
      if (s == 1 || s == -1) {
        --event_level_;
        if (scene_) scene_->EventQueue.RemoveEventsWithMark(event_level_);
        if (event_level_ <= 2) mode_ = 2;
      } else if (s == 2) {
        mode_ = 2;
        break;
      }
    }
    // Only the main program stops on a cleared continue flag; handlers run on until they yield or
    // return.
    if (!continue_flag_ && mode_ == 0) break;
    // A command that stays current (waiting, or failing) runs again in the next frame rather
    // than again and again in this one, while nothing it waits for can change.
    if (stepped && started_before && started_ && page_ == page_before && pc_ == pc_before) break;
  }
}

void TCallMan::ResumeAt(const std::string& page_name, int32_t index) {
  // The page is fetched before anything changes, so a page that needs rebuilding leaves the run
  // state as it was.
  TPage* page = GetPage(page_name);
  if (!page) return;
  // The current position becomes a frame, so when the resumed page returns, control goes back
  // there.
  if (page_) PushFrame(CallerFrame());
  page_ = page;
  pc_ = index > 0 ? index : 0;
  started_ = 0;
}

void TCallMan::PCReset(const std::string& page_name, int32_t target, bool full) {
  // The variables of the current depth are deleted for both kinds of reset.
  vars_.DeleteDepth(vars_.Depth());
  if (full) {
    // A full reset clears each frame's depth from the top down. A main-program frame whose command
    // had begun gets Abort on that command, and uncached pages are not loaded just for this.
    for (int32_t i = StackCount(); i-- > 0;) {
      vars_.DeleteDepth(i);
      TStackFrame& f = *stack_[size_t(i)];
      if (!f.event_object && f.started) {
        if (TPage* p = IsCached(f.page_name) ? GetPage(f.page_name) : nullptr)
          if (f.return_index >= 0 && f.return_index < p->Count()) p->Command(f.return_index)->Abort(*this);
      }
    }
    // The whole queue goes, running entries included, before StartPage empties the stack.
    if (scene_) scene_->EventQueue.Clear();
    StartPage(page_name, target);
    return;
  }
  // Frames below the first event frame belong to the main program.
  int32_t from = -1;
  for (int32_t i = 0; i < StackCount(); ++i)
    if (stack_[size_t(i)]->event_object) {
      from = i;
      break;
    }
  // Inside a handler that made no calls, no frame has an event object, so the search starts above
  // the whole stack.
  if (from < 0 && event_object_) from = StackCount();
  bool rewritten = false;
  // The nearest frame below from without an event object returns into the main program, and it is
  // redirected to the target. Example: for a stack of main call, event start and call in handler,
  // from is 2 and frame 1 is rewritten.
  for (int32_t i = std::min(from, StackCount()) - 1; i >= 0 && from >= 0; --i) {
    TStackFrame& f = *stack_[size_t(i)];
    if (f.event_object) continue;
    f.page_name = page_name;
    f.return_index = target;
    f.result_var.clear();
    f.args.clear();
    f.state.reset();
    // The old state is dropped and started is 0, so the target command begins afresh.
    f.started = 0;
    vars_.DeleteDepth(i);  // the caller that frame returns to ran at depth i
    rewritten = true;
    break;
  }
  if (rewritten) {
    ++pc_;
    started_ = 0;
  } else {
    // In the main program the jump happens at once; a page that needs rebuilding leaves the
    // position unchanged.
    TPage* page = GetPage(page_name);
    if (page) {
      page_ = page;
      pc_ = target;
      started_ = 0;
    }
  }
  // Every started entry goes, including those of handlers still on the stack.
  if (scene_) scene_->EventQueue.RemoveStartedEvents();
}

void TCallMan::Reset(const std::string& page_name, int32_t target) {
  // The hook resets the rest of the game, and the variables and queue are reset here before the
  // page starts.
  if (hooks_.reset_game) hooks_.reset_game();
  vars_.ResetGame();
  if (scene_) scene_->EventQueue.Clear();
  StartPage(page_name, target);
}

void TCallMan::SaveToStream(TStream& s) const {
  // A frame is written as page name, return index, started, continue flag, a zero int, arguments,
  // event object name, then the state length and bytes, then the slot kind and value (kind 0 means
  // no slot).
  auto write_frame = [&](const TStackFrame& f) {
    StreamWriteStr(s, f.page_name);
    StreamWriteInt(s, f.return_index);
    s.Write(&f.started, 1);
    s.Write(&f.continue_flag, 1);
    StreamWriteInt(s, 0);  // reserved: the result variable is not carried across a save
    StreamWriteStrArray(s, f.args);
    StreamWriteStr(s, ObjectName(f.event_object));
    int32_t n = f.state ? int32_t(f.state->GetSize()) : 0;
    StreamWriteInt(s, n);
    if (n > 0) s.Write(f.state->Memory(), n);
    uint8_t kind = f.return_slot ? f.return_slot->Kind() : 0;
    s.Write(&kind, 1);
    if (kind) f.return_slot->SaveToStream(s);
  };
  // The top level is written as page, pc, continue flag then started (the reverse of a frame's
  // order), mode, event object, arguments, the spare frame, frame count, frames, event level, and
  // last the current command's state if it has begun.
  StreamWriteStr(s, page_ ? page_->FileName() : std::string());
  StreamWriteInt(s, pc_);
  s.Write(&continue_flag_, 1);
  s.Write(&started_, 1);
  StreamWriteInt(s, mode_);
  StreamWriteStr(s, ObjectName(event_object_));
  StreamWriteStrArray(s, args_);
  const TStackFrame none;
  // When no frame has been popped, an empty default frame is written, so the layout does not vary.
  write_frame(spare_ ? *spare_ : none);
  StreamWriteInt(s, StackCount());
  for (const auto& f : stack_) write_frame(*f);
  StreamWriteInt(s, event_level_);
  // The state is written last, straight into the same stream, and LoadFromStream reads it back
  // after everything else.
  if (TCommand* c = CurrentCommand(); c && started_) c->SaveState(s);
}

void TCallMan::LoadFromStream(TStream& s, int32_t version) {
  // Reads a frame in write_frame's order; the zero int is read and ignored.
  auto read_frame = [&]() {
    auto f = std::make_unique<TStackFrame>();
    f->page_name = CheckedReadStr(s);
    f->return_index = CheckedReadInt(s);
    f->started = CheckedReadByte(s);
    f->continue_flag = CheckedReadByte(s);
    CheckedReadInt(s);
    f->args = CheckedReadStrArray(s);
    // Objects are looked up by name in the current scene; an empty name gives null.
    f->event_object = FindObject(CheckedReadStr(s));
    int32_t n = CheckedReadInt(s);
    // The state length must fit in the bytes left, so a damaged length fails before a buffer is
    // sized from it.
    if (n < 0 || n > s.Remaining()) throw EDataError("セーブデータが壊れています");
    if (n > 0) {
      f->state = std::make_unique<TMemoryStream>();
      f->state->SetSize(n);
      s.Read(f->state->Memory(), n);
    }
    uint8_t kind = CheckedReadByte(s);
    if (kind) {
      // Slot kinds above PT_STR are rejected as damaged.
      if (kind > PT_STR) throw EDataError("セーブデータが壊れています");
      f->return_slot = NewParam(kind);
      f->return_slot->LoadFromStream(s);
    }
    return f;
  };
  // Everything is read into locals and checked first; the interpreter's fields are assigned only
  // after the last check passes.
  std::string page_name = CheckedReadStr(s);
  int32_t pc = CheckedReadInt(s);
  uint8_t cont = CheckedReadByte(s), started = CheckedReadByte(s);
  int32_t mode = CheckedReadInt(s);
  TMiraObject* event_object = FindObject(CheckedReadStr(s));
  std::vector<std::string> args = CheckedReadStrArray(s);
  std::unique_ptr<TStackFrame> spare = read_frame();
  int32_t count = CheckedReadInt(s);
  // Each frame is taken to need at least 27 bytes, so a count the remaining data cannot hold is
  // rejected before any frame is read.
  if (count < 0 || count > s.Remaining() / 27) throw EDataError("セーブデータが壊れています");
  std::vector<std::unique_ptr<TStackFrame>> frames;
  for (int32_t i = 0; i < count; ++i) frames.push_back(read_frame());
  // Saves of version 115 or older carry no event level and get level 2.
  int32_t level = version > 115 ? CheckedReadInt(s) : 2;
  if (mode < 0 || mode > 3) throw EDataError("セーブデータが壊れています");

  // A load error raised here comes after all the checks but before any field below is assigned.
  page_ = page_name.empty() ? nullptr : GetPage(page_name);
  pc_ = pc;
  continue_flag_ = cont;
  started_ = started;
  mode_ = mode;
  event_object_ = event_object;
  args_ = std::move(args);
  spare_ = std::move(spare);
  stack_ = std::move(frames);
  vars_.SetDepth(StackCount());  // the locals of a save made inside a call stay visible
  event_level_ = level;
  // The command reads its state from the bytes after the event level, in the same order the save
  // wrote them.
  if (TCommand* c = CurrentCommand(); c && started_) c->LoadState(s, *this);
}

}  // namespace mira
