#include "platform/dynamic_library.h"

#include <dlfcn.h>

namespace mira::platform {

bool DynamicLibrary::Open(const std::string& host_path, std::string& why) {
  Close();
  // Bound now, so that a library with unresolved names fails here and not in the middle of a run.
  // Never unmapped: libraries it pulls in (the decoders' own dependencies) set up process-wide
  // state in their constructors that stays referenced until the process ends, so closing only
  // drops our handle.
  handle_ = ::dlopen(host_path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle_) {
    const char* error = ::dlerror();
    why = error ? error : "cannot load " + host_path;
    return false;
  }
  return true;
}

void* DynamicLibrary::Symbol(const char* name) const { return handle_ ? ::dlsym(handle_, name) : nullptr; }

void DynamicLibrary::Close() {
  if (handle_) ::dlclose(handle_);
  handle_ = nullptr;
}

}  // namespace mira::platform
