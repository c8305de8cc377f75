// Finds a resource in a Windows program file, so that a game's original program file that
// carries its archive in a resource can be played. Only the lookup is needed: the resource's
// bytes are then read as a window onto the file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace mira::platform {

struct PeResourceLocation {
  int64_t offset = 0;  // in the program file
  int64_t size = 0;
};

// Looks up resource `name` of type `type` (names compare ignoring ASCII case; "#123" names the
// number 123) in the program file at host path `host_path`, taking the first language. False when
// the file is no program file, is damaged, or has no such resource.
bool FindPeResource(const std::string& host_path, std::string_view name, std::string_view type,
                    PeResourceLocation& out);

}  // namespace mira::platform
