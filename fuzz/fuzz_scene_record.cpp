// Loads a scene record from arbitrary bytes (the first byte picks the save version 100..139),
// then runs a frame over what was loaded and saves it again. Boxes stand for the control kinds
// without a class here, so that nested records, event targets and the focus are reached; the
// value controls (sliders, scroll bars, gauges), text entries, buttons, menus and preview menus
// are the real ones, with their own records, presses, drags, clicks and keys (and, for the
// entries, typed and composed text and their picture over the presented one); so are the effects
// (particles, fire, waves), which emit, burn and ripple over the frames run. A preview menu's
// record that names "m.prv" finds a layout of three buttons.
#include "common/error.h"
#include <unistd.h>

#include <cstdlib>

#include "components/effects_register.h"
#include "components/prev_menu_layout.h"
#include "components/register.h"
#include "components/text_entry_host.h"
#include "components/rime_collection.h"
#include "data/file_manager.h"
#include "data/stream.h"
#include "graphics/dibx.h"
#include "scene/mira_base_list.h"

namespace {

class TFuzzBox : public mira::TMiraControl {
 public:
  using TMiraControl::TMiraControl;
  uint8_t GetCompoType() const override { return mira::LT_BOX; }
  void Draw() override {
    if (mira::TCustomDIBX* s = GetSurface()) s->FillRect(GetBoundsRect(), uint32_t(Color()));
    TMiraControl::Draw();
  }
};

// A game folder that holds only the layout "m.prv": buttons A, B and C in a row.
mira::TVrFileManager& Files() {
  static mira::TVrFileManager files;
  static const bool made = [] {
    char pattern[] = "/tmp/fuzz_scene_record.XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (!folder) std::abort();
    mira::TPrevMenuLayout layout;
    layout.Width = 8, layout.Height = 4;
    for (int i = 0; i < 3; ++i) {
      mira::TPrevMenuButton b;
      b.X = i * 3, b.Name = std::string(1, char('A' + i)), b.Image = "n.rim", b.ClickImage = "c.rim";
      b.HoverOverlay = "o.rim", b.ClickOverlay = "o.rim", b.OverlayX = 1, b.OverlayY = 2;
      layout.Buttons.push_back(b);
    }
    mira::TMemoryStream m;
    mira::WritePrevMenuLayout(m, layout);
    m.SaveToFile(std::string(folder) + "/m.prv");
    files.SetFolder(folder);
    return true;
  }();
  (void)made;
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  mira::TMiraBaseList::RegisterKind(mira::LT_BOX,
                                    [](mira::TMiraBaseList& s) -> mira::TMiraObject* { return s.New<TFuzzBox>(); });
  mira::RegisterValueControls();
  // Picture names from the record find nothing: the controls take the placeholder picture.
  mira::RimeCollection().SetFiles(Files());
  mira::RegisterChoiceComponents();
  mira::RegisterEffectComponents();
  const int32_t version = 100 + data[0] % 40;
  mira::TMemoryStream in;
  in.Write(data + 1, int64_t(size - 1));
  in.SetPosition(0);
  mira::TMiraBaseList scene(8, 8);
  try {
    scene.LoadFromStream(in, version);
  } catch (const mira::EMiraError&) {
    return 0;
  }
  scene.MouseMove(3, 3);
  scene.MouseDown(true);
  scene.KeyDown(40);
  mira::TTextEntryHost& entries = mira::TextEntries();
  entries.MouseDown(scene, 3, 3, true);
  entries.MouseMove(6, 2);
  entries.MouseUp(true);
  entries.Compose(scene, "\xE3\x81\x82");
  entries.Text(scene, "a\xE3\x81\x84\xF0\x9F\x98\x80");
  for (int32_t vk : {37, 16, 36, 8, 46, 13, 38, 35, 17, 65, 67, 86, 88})
    entries.KeyDown(scene, vk);
  entries.Step(400);
  entries.KeyUp(16);
  entries.KeyUp(17);
  mira::TDIBX picture;
  picture.SetSize(8, 8, 32);
  entries.Draw(scene, picture, mira::Rect(0, 0, 8, 8));
  entries.TakeDirty();
  scene.InputStep(16);
  scene.Update(16);
  scene.MouseMove(6, 2);
  scene.KeyDown(39);
  scene.InputStep(16);
  scene.MouseUp(true);
  scene.InputStep(400);
  scene.Update(16);
  scene.Draw();
  scene.MouseUp(true);
  scene.KeyDown(13);
  scene.InputStep(16);
  scene.Update(16);
  mira::TMemoryStream out;
  scene.SaveToStream(out);
  return 0;
}
