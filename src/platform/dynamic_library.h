// Libraries loaded by name at run time (dlopen/dlsym): optional companions of the player that
// are used when they lie beside the program and missed by nobody when they do not.
#pragma once
#include <string>

namespace mira::platform {

class DynamicLibrary {
 public:
  DynamicLibrary() = default;
  ~DynamicLibrary() { Close(); }
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // Loads the library at a host path; false (with the loader's reason) when it is missing or is
  // not a library this process can load.
  bool Open(const std::string& host_path, std::string& why);
  bool IsOpen() const { return handle_ != nullptr; }
  // The address of an exported name, nullptr when the library does not export it.
  void* Symbol(const char* name) const;
  void Close();

 private:
  void* handle_ = nullptr;
};

}  // namespace mira::platform
