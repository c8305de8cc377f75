// Loads a scene record from arbitrary bytes (the first byte picks the save version 100..139),
// then runs a frame over what was loaded and saves it again. Boxes stand for the control kinds
// without a class here, so that nested records, event targets and the focus are reached; the
// value controls (sliders, scroll bars, gauges), buttons and menus are the real ones, with their
// own records, presses, drags, clicks and keys; so are the effects (particles, fire, waves),
// which emit, burn and ripple over the frames run.
#include "common/error.h"
#include "components/effects_register.h"
#include "components/register.h"
#include "components/rime_collection.h"
#include "data/file_manager.h"
#include "data/stream.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  mira::TMiraBaseList::RegisterKind(mira::LT_BOX,
                                    [](mira::TMiraBaseList& s) -> mira::TMiraObject* { return s.New<TFuzzBox>(); });
  mira::RegisterValueControls();
  // Picture names from the record find nothing: the controls take the placeholder picture.
  static mira::TVrFileManager no_files;
  mira::RimeCollection().SetFiles(no_files);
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
