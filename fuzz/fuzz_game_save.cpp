// Loads a saved game entry and a status entry from arbitrary bytes into a running (empty) game:
// every part (scene, history, interpreter, variables, tables, read marks) reads what it can and
// damaged data ends in EDataError, never in a crash.
#include "common/error.h"
#include "components/message_history.h"
#include "components/read_marks.h"
#include "components/rime_collection.h"
#include "data/file_manager.h"
#include "expr/param_collection.h"
#include "expr/sys_func_man.h"
#include "scene/mira_base_list.h"
#include "script/call_man.h"
#include "script/game_save.h"
#include "script/project.h"
#include "tables/db_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace mira;
  TVrFileManager files;
  files.SetFolder("/nonexistent-fuzz-folder/");
  TParamCollection vars;
  TSysFuncMan sys(vars);
  TMiraBaseList scene(64, 48);
  TDBManager tables;
  TMiraNewHistory history;
  TMiraReadList read_marks;
  TCallMan calls(files, vars, sys, &scene, TRunHooks());
  TProject project(files, vars);
  TGameSaver saver("/nonexistent-fuzz-folder/", project,
                   TGameSaveParts{scene, history, calls, vars, tables, read_marks, RimeCollection()});
  TMemoryStream s;
  s.Write(data, int64_t(size));
  for (int pass = 0; pass < 2; ++pass) {
    s.SetPosition(0);
    try {
      if (pass == 0)
        saver.LoadGameEntry(s);
      else
        saver.LoadStatusEntry(s);
    } catch (const EMiraError&) {
    }
  }
  return 0;
}
