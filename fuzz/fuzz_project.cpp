// Reads a project file, and the same bytes as a second project's folder-disc list.
#include "common/error.h"
#include "script/project_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mira::TMemoryStream s;
  s.Write(data, int64_t(size));
  try {
    s.SetPosition(0);
    mira::TProjectFile p;
    p.LoadFromStream(s);
  } catch (const mira::EMiraError&) {
  }
  try {
    s.SetPosition(0);
    mira::ReadOriginalFolderDiscs(s);
  } catch (const mira::EMiraError&) {
  }
  return 0;
}
