// A program that is not the player: loads libmira.so by name, initialises it without a sound
// device of its own (so the library opens one: SDL's, or silence when there is no sound card),
// and plays an Ogg sound to its end. Exit code 0 when all went as it should.
#include <dlfcn.h>

#include <cstdio>
#include <string>
#include <thread>

#include "medialib/mira_exports.h"
#include "medialib/sound_files.h"

namespace {

int Fail(const char* what) {
  std::fprintf(stderr, "medialib_load: %s\n", what);
  return 1;
}

template <typename F>
F Bind(void* library, const char* name) {
  return reinterpret_cast<F>(dlsym(library, name));
}

}  // namespace

int main() {
  using namespace mira::test;
  // As the player loads it: never unmapped, since the decoders' own dependencies keep state of
  // their constructors until the process ends.
  void* library = dlopen("libmira.so", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!library) return Fail(dlerror());
  auto version = Bind<decltype(&miraVersion)>(library, "miraVersion");
  auto init = Bind<decltype(&miraInit)>(library, "miraInit");
  auto final_ = Bind<decltype(&miraFinal)>(library, "miraFinal");
  auto use_thread = Bind<decltype(&miraOggmanSetUseThread)>(library, "miraOggmanSetUseThread");
  auto add = Bind<decltype(&miraOggmanAdd)>(library, "miraOggmanAdd");
  auto del = Bind<decltype(&miraOggmanDel)>(library, "miraOggmanDel");
  auto play = Bind<decltype(&miraOggPlay)>(library, "miraOggPlay");
  auto is_end = Bind<decltype(&miraOggIsEnd)>(library, "miraOggIsEnd");
  auto position = Bind<decltype(&miraOggGetPosition)>(library, "miraOggGetPosition");
  if (!version || !init || !final_ || !use_thread || !add || !del || !play || !is_end || !position) {
    return Fail("an export is missing");
  }
  if (version() != 108) return Fail("wrong version");

  void* no_device = nullptr;
  void* window = nullptr;  // no main window: nothing is posted
  uint32_t panel = 2;
  if (init(&window, &panel, nullptr, &no_device, StreamSize, StreamRead, StreamPosition, StreamSeek, nullptr, nullptr,
           0) != 1) {
    return Fail("miraInit failed");
  }
  use_thread(1);
  MemoryStream sound{MakeOgg(Tone(4 * 44100 / 10, 2, 44100, 660), 2, 44100)};  // 0.4 s
  uint32_t h = add(&sound, 1);
  if (h == 0 || play(h) != 1) return Fail("the sound does not play");
  // The device takes the sound at its own pace: it ends after about 400 ms, not at once, and
  // not never. (A busy machine may make it later, never sooner.)
  const auto start = std::chrono::steady_clock::now();
  auto elapsed_ms = [&] {
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
  };
  int max_position = 0;
  while (is_end(h) == 0 && elapsed_ms() < 10000) {
    max_position = std::max(max_position, position(h));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const int waited = elapsed_ms();
  if (is_end(h) == 0) return Fail("the sound never ended");
  if (waited < 300) return Fail("the sound ended before it was heard");
  del(h);
  final_();
  dlclose(library);
  std::printf("medialib_load: played 400 ms in %d ms (last position %d ms)\n", waited, max_position);
  return 0;
}
