// Looks up resources and the icon in a Windows program file made of arbitrary bytes (held in an
// in-memory file, since the lookup reads the file by its path).
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "platform/pe_resources.h"
#include "platform/program_icon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int fd = memfd_create("program", 0);
  if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size)) return 0;
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  mira::platform::PeResourceLocation where;
  if (mira::platform::FindPeResource(path, "DUMMY", "BINTYPE", where) &&
      (where.offset < 0 || where.size < 0 || where.offset + where.size > int64_t(size)))
    __builtin_trap();  // a resource must lie inside the file
  mira::platform::CursorImage icon;
  mira::platform::ReadProgramIcon(path, icon);
  return 0;
}
