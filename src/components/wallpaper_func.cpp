/*
 * Registers system function 125 with a function manager and keeps, for each manager, the scene and
 * host setup the call needs in a process-wide list. A call finds its binding by the manager it
 * came through. It builds a bitmap either from a named image's first frame, taken from the shared
 * frame cache, or from the active screen. It then writes the bitmap over the wallpaper file in the
 * setup's folder and lets the setup's show callback decide the result.
 */
#include "components/wallpaper_func.h"

#include <string_view>
#include <utility>
#include <vector>

#include "common/error.h"
#include "components/rime_collection.h"
#include "data/file_manager.h"
#include "expr/sys_func_man.h"
#include "platform/safe_save.h"
#include "scene/mira_base.h"
#include "scene/mira_base_list.h"

namespace mira {
namespace {

constexpr int32_t kSetWallPaper = 125;
constexpr const char* kWallpaperFile = "mirawall.bmp";

struct TWallpaperBinding {
  const TSysFuncMan* man;
  TMiraBaseList* scene;
  TWallpaperSetup setup;
};

// A function-local static, so the list exists on first use whatever order files are initialised
// in.
std::vector<TWallpaperBinding>& Bindings() {
  static std::vector<TWallpaperBinding> bindings;
  return bindings;
}

// Matched by the manager's address; a call through a manager whose binding was removed ends in the
// error below.
const TWallpaperBinding& BindingOf(const TSysCall& c) {
  for (const TWallpaperBinding& b : Bindings())
    if (b.man == &c.man) return b;
  throw EMiraError("内部エラー");
}

// The bitmap of the image's first frame; empty when the game has no such file or it cannot
// be read as a picture.
std::vector<uint8_t> ImageBitmap(TSysCall& c, const std::string& name) {
  if (!c.man.Files().EnsureAvailable(name)) return {};
  TRimeCollection& cache = RimeCollection();
  const int user = 0;  // any address unique to this call serves as the cache's user
  TRimeItem* item = nullptr;
  try {
    item = cache.Acquire(&user, name, false, false);
  } catch (const EMiraError&) {
    return {};  // a damaged picture gives no wallpaper
  }
  std::vector<uint8_t> bytes;
  if (item->Count() > 0) bytes = item->Frame(0).Surface.SaveToMemory();
  // Released even when the item had no frames, so every successful Acquire is paired with a
  // Release.
  cache.Release(item, &user);
  return bytes;
}

std::vector<uint8_t> ScreenBitmap(TMiraBaseList& scene) {
  TCustomDIBX* surface = scene.ActiveScreen()->GetSurface();
  if (!surface || surface->IsEmpty()) return {};
  return surface->SaveToMemory();
}

void FnSetWallPaper(TSysCall& c) {
  // Set first so that every early return below reports false.
  c.dest.SetBool(false);
  const TWallpaperBinding& b = BindingOf(c);
  const std::string name = c.Str(0);
  const int32_t style = c.Has(1) ? c.Int(1) : 0;
  const std::vector<uint8_t> bmp = name.empty() ? ScreenBitmap(*b.scene) : ImageBitmap(c, name);
  // A missing or unreadable image, an empty screen or no folder all write nothing.
  if (bmp.empty() || b.setup.folder.empty()) return;
  platform::CreateFolders(b.setup.folder);
  const std::string path = b.setup.folder + kWallpaperFile;
  std::string error;
  // The whole bitmap replaces the file's contents; on failure the error text is dropped and the
  // result stays false.
  if (!platform::ReplaceFileContents(path, std::string_view(reinterpret_cast<const char*>(bmp.data()), bmp.size()),
                                     error))
    return;
  // Without a show callback the file is still written, but the call returns false.
  if (b.setup.show) c.dest.SetBool(b.setup.show(path, style));
}

}  // namespace

void RegisterWallpaperFunc(TSysFuncMan& man, TMiraBaseList& scene, TWallpaperSetup setup) {
  // Drops any earlier binding for this manager first, so BindingOf finds exactly one.
  UnregisterWallpaperFunc(man);
  Bindings().push_back({&man, &scene, std::move(setup)});
  man.Register(kSetWallPaper, {"SetWallPaper", PT_BOOL, FnSetWallPaper});
}

void UnregisterWallpaperFunc(TSysFuncMan& man) {
  std::erase_if(Bindings(), [&](const TWallpaperBinding& b) { return b.man == &man; });
}

}  // namespace mira
