// Files of the game through the virtual file manager, and addresses handed to the desktop.
#include "common/cp932.h"
#include "common/error.h"
#include "data/file_manager.h"
#include "expr/param_collection.h"
#include "expr/sys_func_man.h"
#include "expr/text_funcs.h"
#include "platform/shell_open.h"

namespace mira {

namespace {

void FnFileExists(TSysCall& c) { c.dest.SetBool(c.man.Files().Exists(c.Str(0))); }

// The lines go into a as a one-dimensional array; a file without lines leaves a as it was.
void FnLoadTextFile(TSysCall& c) {
  TCustomParam& a = c.WholeOr(0, "LoadTextFile");
  std::string name = c.Str(1);
  TVrFileManager& files = c.man.Files();
  c.dest.SetBool(false);
  if (!files.EnsureAvailable(name)) return;
  TMemoryStream data;
  files.LoadFile(data, name);
  std::vector<std::string> lines = SplitLines(data.View());
  if (lines.empty()) return;
  CheckElementCount(int64_t(lines.size()));
  auto out = NewParam(a.ValueKind());
  if (!out) return;
  out->SetDims({int32_t(lines.size())});
  for (size_t k = 0; k < lines.size(); ++k) out->SetStrAt(int32_t(k), lines[k]);
  a.CopyMem(*out);
  c.dest.SetBool(true);
}

// Only web and ftp addresses: a script must not start programs or open local files.
void FnOpenUrl(TSysCall& c) {
  std::string url = c.Str(0);
  if (url.rfind("http", 0) == 0 || url.rfind("ftp", 0) == 0) platform::ShellOpen(Cp932ToUtf8(url));
}

}  // namespace

void RegisterFileFuncs(TSysFuncMan& m) {
  m.Register(71, {"FileExists", PT_BOOL, FnFileExists});
  m.Register(72, {"LoadTextFile", PT_BOOL, FnLoadTextFile});
  m.Register(135, {"OpenUrl", PT_INT, FnOpenUrl});
}

}  // namespace mira
