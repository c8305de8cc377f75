// The interpreter: the current page and program counter, a cache of loaded pages, the call
// stack, and the nesting of event handlers. Once per frame RunFrame runs commands until the
// script gives up the frame; components never call it, they post events into the scene's queue
// and the interpreter starts their handlers between two commands.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/stream.h"
#include "expr/param.h"

namespace mira {

class TCommand;
class TMiraBaseList;
class TMiraObject;
class TPage;
class TParamCollection;
class TSysFuncMan;
class TVrFileManager;

// One frame of the call stack: where to return to and the caller's state.
// The handler text of an event: a page file and an optional label after the last ":" that
// follows the last "." and "\" (a trail byte is never a ":"). The file's last three characters
// become "msb".
void SplitEventHandler(const std::string& text, std::string& file, std::string& label);

struct TStackFrame {
  std::string page_name;
  int32_t return_index = 0;
  uint8_t started = 0;
  std::string result_var;  // empty: none
  std::vector<std::string> args;
  TMiraObject* event_object = nullptr;
  uint8_t continue_flag = 0;
  std::unique_ptr<TMemoryStream> state;         // the caller's current command's run-time state
  std::unique_ptr<TCustomParam> return_slot;  // of the called page's result kind
};

// What commands and the interpreter need of the rest of the player.
struct TRunHooks {
  std::function<void()> terminate;        // set the terminate flag and ask the window to close
  std::function<bool()> terminated;       // the terminate flag
  std::function<uint32_t()> clock;        // the game clock, ms
  std::function<int32_t()> frame_time;    // the last frame's length, ms
  std::function<void(const std::string&)> trace;  // trace lines; empty: no trace
  // A page that cannot be loaded: show the message once (the game then ends).
  std::function<void(const std::string&)> show_error;
  // Requests of GameSave (slot, text, value, caption) and GameLoad (slot).
  std::function<void(int32_t, const std::string&, int32_t, const std::string&)> request_save;
  std::function<void(int32_t)> request_load;
  // Reset: the scene, the data tables and the message history (the variables are reset here).
  std::function<void()> reset_game;
};

class TCallMan {
 public:
  static constexpr size_t kPageCacheSize = 10;

  TCallMan(TVrFileManager& files, TParamCollection& vars, TSysFuncMan& sys, TMiraBaseList* scene, TRunHooks hooks);
  ~TCallMan();

  TParamCollection& Vars() { return vars_; }
  TSysFuncMan& Sys() { return sys_; }
  TVrFileManager& Files() { return files_; }
  TMiraBaseList* Scene() { return scene_; }
  const TRunHooks& Hooks() const { return hooks_; }

  // Starts a page from its first command with an empty stack; pending started events go.
  // Raises the page's load error.
  void StartPage(const std::string& name, int32_t pc = 0);
  // Runs commands for one frame.
  void RunFrame();
  // One command of the current page: 0, 1 (returned into the main program), -1 (returned into
  // a handler) or 2 (yielded the frame).
  int32_t Step();
  // Starts the next waiting event's handler: 1 started, 0 none, -1 the handler's page is missing.
  int32_t TryEvent(int32_t level);

  // The page of that name from the cache, loaded when missing (moved to the front). Raises the
  // page's load error; nullptr for a page that needs rebuilding (its message was shown and the
  // game ends).
  TPage* GetPage(const std::string& name);
  int32_t CachedCount() const { return int32_t(cache_.size()); }
  bool IsCached(const std::string& name) const;

  // Commands' access to the run state.
  TPage* CurrentPage() const { return page_; }
  int32_t PC() const { return pc_; }
  TCommand* CurrentCommand() const;
  uint8_t ContinueFlag() const { return continue_flag_; }
  void SetContinueFlag(uint8_t f) { continue_flag_ = f; }
  int32_t Mode() const { return mode_; }
  int32_t StackCount() const { return int32_t(stack_.size()); }

  // Call: pushes the caller's frame and switches to the called page.
  void CallPage(TPage* called, int32_t target, const std::string& result_var, std::vector<std::string> args,
                int32_t return_index);
  // After a game load: a frame that returns to the current position is pushed (when there is a
  // current page), then the page runs from `index` (0 when not above 0). Raises the page's error.
  void ResumeAt(const std::string& page, int32_t index);
  // PCReset and Reset.
  void PCReset(const std::string& page, int32_t target, bool full);
  void Reset(const std::string& page, int32_t target);

  // @ParamCount, @ParamStr, @Sender, @Result.
  int32_t ArgCount() const { return int32_t(args_.size()); }
  std::string Arg(int32_t i) const { return i >= 0 && i < ArgCount() ? args_[size_t(i)] : std::string(); }
  std::string SenderName() const;
  TCustomParam* ReturnSlot() const;

  // The interpreter's part of a game save. Raises EDataError on damaged data.
  void SaveToStream(TStream& s) const;
  void LoadFromStream(TStream& s, int32_t version);

 private:
  bool Return();
  std::unique_ptr<TStackFrame> CallerFrame() const;
  void PushFrame(std::unique_ptr<TStackFrame> frame);
  std::unique_ptr<TStackFrame> PopFrame();
  void ClearStack();
  std::string ObjectName(TMiraObject* o) const;
  TMiraObject* FindObject(const std::string& name) const;
  void Trace(const std::string& line);

  TVrFileManager& files_;
  TParamCollection& vars_;
  TSysFuncMan& sys_;
  TMiraBaseList* scene_;
  TRunHooks hooks_;

  std::vector<std::unique_ptr<TPage>> cache_;  // most recently used first
  TPage* page_ = nullptr;
  int32_t pc_ = 0;
  uint8_t continue_flag_ = 0;
  uint8_t started_ = 0;
  std::vector<std::string> args_;
  int32_t mode_ = 0;
  TMiraObject* event_object_ = nullptr;
  int32_t event_level_ = 2;
  std::vector<std::unique_ptr<TStackFrame>> stack_;
  std::unique_ptr<TStackFrame> spare_;  // the frame most recently popped
  const TCommand* last_traced_ = nullptr;
};

}  // namespace mira
