// Reads a film from arbitrary bytes and, when it is read, plays some of its frames in a scene.
#include "cinema/film_manager.h"
#include "common/error.h"
#include "components/register.h"
#include "scene/mira_base_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace mira;
  static const bool registered = (RegisterImageComponents(), true);
  (void)registered;
  TFilmFile film;
  try {
    film = ReadFilmFile(data, size);
  } catch (const EMiraError&) {
    return 0;
  }
  TMiraBaseList scene(64, 48);
  TFilmManager m;
  m.SetTargetScene(&scene);
  m.Load(std::move(film), "dir\\film.mmt");
  const int32_t length = m.Length();
  for (int32_t frame : {0, length / 3, length / 2, length - 1, length, -1}) m.SetFrame(frame);
  m.Clear();
  return 0;
}
