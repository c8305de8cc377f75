// The optional logging library: libMiraLog.so beside the program. When it is there the player
// starts its log "dbglog.txt" in the program's folder (MiraLogInit), hands it every trace line
// (MiraLogWrite, one zero-terminated UTF-8 line without its line break) and ends it at exit
// (MiraLogFinal). Without it nothing is logged and nothing is said.
#pragma once
#include <string>

#include "platform/dynamic_library.h"

namespace mira {

class TMiraLog {
 public:
  static constexpr const char* kLibraryName = "libMiraLog.so";
  static constexpr const char* kLogName = "dbglog.txt";

  TMiraLog() = default;
  ~TMiraLog();  // MiraLogFinal, then the library is unloaded
  TMiraLog(const TMiraLog&) = delete;
  TMiraLog& operator=(const TMiraLog&) = delete;

  // Looks for the library in `program_folder` (ending in "/"); true when it was loaded. An entry
  // the library lacks is never called.
  bool Load(const std::string& program_folder);
  bool Loaded() const { return library_.IsOpen(); }
  // One trace line as the interpreter makes it (CP932).
  void Write(const std::string& line);

 private:
  using TLogInit = void (*)(const char* file_name);
  using TLogWrite = void (*)(const char* line);
  using TLogFinal = void (*)();

  platform::DynamicLibrary library_;
  TLogWrite write_ = nullptr;
  TLogFinal final_ = nullptr;
};

}  // namespace mira
