// The captions of the saved game slots, as the save menu of a game lists them: read from
// save.dat when the project is created, updated by every save.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mira {

class TSysFuncMan;
class TVrFileCollection;

// The entry of save.dat that holds the saved game of a slot: "GAMESAVEDATA<slot>".
std::string GameEntryName(int32_t slot);
// The slot of such an entry's name (a non-negative decimal number after the prefix), -1 for any
// other name.
int32_t GameEntrySlot(const std::string& name);

class TSaveCaptions {
 public:
  // Replaces the caption of a slot, or adds the slot at the end.
  void Set(int32_t slot, const std::string& caption);
  // "" for a slot that holds no save.
  std::string Get(int32_t slot) const;
  const std::vector<std::pair<std::string, int32_t>>& Items() const { return items_; }
  void Clear() { items_.clear(); }

  // Every entry "GAMESAVEDATA<n>" (n a non-negative decimal number) of the save file gives its
  // slot and caption (read after the entry's version). An entry too damaged to hold a caption is
  // left out.
  void ReadFrom(TVrFileCollection& save);

 private:
  std::vector<std::pair<std::string, int32_t>> items_;
};

// GetSaveCaption (27) and ListSaveCaption (134), answered from `captions`, which must outlive
// the function manager's use of them.
void RegisterSaveCaptionFuncs(TSysFuncMan& man, TSaveCaptions& captions);

}  // namespace mira
