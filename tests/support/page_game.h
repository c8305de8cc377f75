// A game of whole pages written in the game builder's text form, run through the interpreter
// frame by frame on a small scene, without a window. Tests give the pages and read the variables,
// the trace and the errors shown.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/file_manager.h"
#include "expr/param_collection.h"
#include "expr/sys_func_man.h"
#include "page_builder.h"
#include "scene/mira_base.h"
#include "scene/mira_base_list.h"
#include "script/call_man.h"
#include "script/call_values.h"
#include "script/page.h"
#include "support/temp_dir.h"

namespace mira::test {

using Pages = std::map<std::string, std::string>;

class PageGame {
 public:
  explicit PageGame(const Pages& pages) {
    files.SetFolder(dir.Path());
    sys.SetFiles(files);
    std::vector<build::TBuiltPage> built;
    for (const auto& [name, text] : pages) built.push_back(build::BuildPage(text, name, name));
    std::vector<build::TBuiltPage*> all;
    for (auto& b : built) all.push_back(&b);
    build::ResolveLabels(all);
    for (auto& b : built) dir.Write(b.page->FileName(), build::PageBytes(*b.page));
    TRunHooks hooks;
    hooks.terminate = [this] { terminated = true; };
    hooks.terminated = [this] { return terminated; };
    hooks.clock = [this] { return clock; };
    hooks.frame_time = [this] { return frame_ms; };
    hooks.trace = [this](const std::string& line) { trace.push_back(line); };
    hooks.show_error = [this](const std::string& e) { errors.push_back(e); };
    calls = std::make_unique<TCallMan>(files, vars, sys, &scene, hooks);
    RegisterCallValues(vars, *calls);
  }

  void Start() { calls->StartPage("start.msb"); }
  // Frames as the frame loop runs them: the script, then (when asked for) the scene's update.
  void Frames(int n) {
    for (int i = 0; i < n && !terminated; ++i) {
      calls->RunFrame();
      if (update_scene) scene.Update(frame_ms);
      clock += uint32_t(frame_ms);
    }
  }
  int32_t Int(const std::string& name) const {
    TParamCollectionItem* v = vars.Find(name);
    return v ? v->Value()->AsInt() : -999;
  }
  std::string Str(const std::string& name) const {
    TParamCollectionItem* v = vars.Find(name);
    return v ? v->Value()->AsString() : "<none>";
  }
  // Posts an event of the target (the active screen when none) with the arguments "7" and "8".
  void Post(const std::string& handler, TMiraObject* target = nullptr) {
    scene.EventQueue.PostEvent(target ? target : scene.ActiveScreen(), handler, {"7", "8"}, 1);
  }

  TempDir dir;
  TVrFileManager files;
  TParamCollection vars;
  TSysFuncMan sys{vars};
  TMiraBaseList scene{64, 48};
  std::unique_ptr<TCallMan> calls;
  bool terminated = false;
  bool update_scene = false;
  uint32_t clock = 0;
  int32_t frame_ms = 16;
  std::vector<std::string> trace, errors;
};

}  // namespace mira::test
