// The project file (mira.mpb): the game's global settings, its initial variables and the
// folder-disc list. Read by the player, written by the game builder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "data/encodings.h"
#include "data/stream.h"

namespace mira {

constexpr int32_t kMaxProjectVersion = 109;

struct TInitialVariable {
  uint8_t kind = 1;  // 1 integer, 2 real, 3 boolean, 4 string; others carry no value
  std::string name;
  int32_t int_value = 0;
  long double float_value = 0;
  uint8_t bool_value = 0;
  std::string str_value;
};

struct TProjectFile {
  int32_t version = kMaxProjectVersion;
  std::string title;
  int32_t screen_width = 640, screen_height = 480;
  int32_t full_width = 640, full_height = 480;
  std::string start_page;
  std::string cd_registry_key;
  int32_t image_key = 0;
  bool status_save = true;       // read from version 104 on
  bool sleep = false;            // read from version 106 on
  std::string streaming_extensions = ".wav.wma.ogg.mid";  // read from version 109 on
  std::string disc_prompt, quit_text;
  std::vector<TInitialVariable> variables;
  std::vector<TFolderDisc> folder_discs;

  // Reads every field in file order; the version must already be known to be <= 109. Damaged
  // data raises EDataError.
  void LoadFromStream(TStream& s);
  void SaveToStream(TStream& s) const;
};

// The folder-disc list of /original_mira.mpb: the fields before it are skipped. A version above
// 109 gives an empty list.
std::vector<TFolderDisc> ReadOriginalFolderDiscs(TStream& s);

}  // namespace mira
