// The installer's record (install.dat): which disc of which game this is, and whether the
// installation completed. The rest is read only to reach those fields.
#pragma once
#include <cstdint>
#include <string>

#include "data/stream.h"

namespace mira {

struct TInstallData {
  int32_t version = 0;  // the three digits after "is", 0 without them
  int32_t disc_index = 0;
  std::string title;
  bool install_complete = false;

  // Raises EDataError on a truncated or damaged record.
  void LoadFromStream(TStream& s);
};

}  // namespace mira
