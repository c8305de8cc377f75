// Loads a message window's record from arbitrary bytes (the first byte picks the save version
// 100..139), then runs frames, mouse and drawing over it and saves it again.
#include "common/error.h"
#include "components/message_window.h"
#include "data/stream.h"
#include "scene/mira_base.h"
#include "scene/mira_base_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int32_t version = 100 + data[0] % 40;
  mira::TMemoryStream in;
  in.Write(data + 1, int64_t(size - 1));
  in.SetPosition(0);
  mira::TMiraBaseList scene(64, 48);
  mira::TMiraMes* m = scene.New<mira::TMiraMes>();
  try {
    m->LoadFromStream(in, version);
  } catch (const mira::EMiraError&) {
    return 0;
  }
  m->SetParent(scene.ActiveScreen());
  for (int i = 0; i < 3; ++i) {
    scene.EventQueue.Clear();
    m->Update(16);
  }
  m->MouseMove();
  m->LButtonDown();
  m->HitTest({3, 3}, 0xFF);
  scene.Draw();
  mira::TMemoryStream out;
  m->SaveToStream(out);
  return 0;
}
