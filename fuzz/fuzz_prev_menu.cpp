// Reads a preview-menu layout from arbitrary bytes: what reads must write and read back the same.
// Then a menu is made from the bytes as a game file and driven by the mouse and the keys, and its
// record is saved and loaded into a second scene.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/error.h"
#include "components/prev_menu.h"
#include "components/prev_menu_layout.h"
#include "components/register.h"
#include "components/rime_collection.h"
#include "data/file_manager.h"
#include "data/stream.h"
#include "scene/mira_base.h"
#include "scene/mira_base_list.h"

namespace {

// One folder for the run, holding the layout of the input being tried.
const std::string& Folder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/fuzz_prev_menu.XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) std::abort();
    return std::string(made);
  }();
  return folder;
}

void CheckRoundTrip(const uint8_t* data, size_t size) {
  mira::TMemoryStream in;
  in.Write(data, int64_t(size));
  in.SetPosition(0);
  mira::TPrevMenuLayout layout;
  try {
    if (!mira::ReadPrevMenuLayout(in, layout)) return;
  } catch (const mira::EMiraError&) {
    return;
  }
  mira::TMemoryStream out;
  mira::WritePrevMenuLayout(out, layout);
  out.SetPosition(0);
  mira::TPrevMenuLayout again;
  if (!mira::ReadPrevMenuLayout(out, again) || !(again == layout)) std::abort();
}

void Drive(mira::TMiraBaseList& scene) {
  const int points[][2] = {{2, 2}, {12, 3}, {30, 9}, {1, 40}};
  for (const auto& p : points) {
    scene.MouseMove(p[0], p[1]);
    scene.InputStep(16);
    scene.Update(16);
  }
  scene.MouseDown(true);
  scene.InputStep(16);
  scene.MouseUp(true);
  for (int vk : {39, 37, 40, 13}) {
    scene.KeyDown(vk);
    scene.InputStep(16);
    scene.KeyUp(vk);
    scene.Update(60);
  }
  scene.Draw();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckRoundTrip(data, size);
  const std::string file = Folder() + "/m.prv";
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);

  mira::RegisterChoiceComponents();
  mira::TVrFileManager files;  // a new one each time: the last input's bytes are not cached
  files.SetFolder(Folder());
  mira::RimeCollection().SetFiles(files);
  {
    mira::TMiraBaseList scene(64, 48);
    auto* m = scene.New<mira::TMiraPrevMenu>();
    m->SetName("pm");
    m->SetParent(scene.ActiveScreen());
    m->SetStrProp(mira::PR_SOURCE, "m.prv");
    scene.SetFocus(m);
    Drive(scene);
    mira::TMemoryStream record;
    scene.SaveToStream(record);
    record.SetPosition(0);
    mira::TMiraBaseList loaded(64, 48);
    try {
      loaded.LoadFromStream(record, 128);
    } catch (const mira::EMiraError&) {
      std::abort();  // what the player wrote it must read
    }
    Drive(loaded);
  }
  mira::RimeCollection().Clear();
  static mira::TVrFileManager none;
  mira::RimeCollection().SetFiles(none);
  return 0;
}
