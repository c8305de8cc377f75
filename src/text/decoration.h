// Character decorations shared by the glyphs that look alike. A text of thousands of characters
// usually has a handful of distinct looks, so glyphs point at a shared record and the renderer
// compares neighbours by pointer.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace mira {

struct TDecorate {
  int32_t Color = -1;        // -1: the word's colour
  int32_t BorderColor = -1;  // -1: the word's border colour
  int32_t ShadowColor = -1;  // -1: the word's shadow colour
  int32_t Size = 0;          // 0: the word's FontHeight
  uint8_t Style = 0;         // 1 bold, 2 italic, 4 underline, 8 strike-through
  bool NoBreak = false;
  int32_t Border = -1;  // negative: the word's Border
  std::string FontName;
  std::string Ruby;
  int32_t Shadow = -1;  // negative: the word's Shadow

  // How many glyphs use this record, and whether the list has let it go; kept by TDecorateList.
  int32_t RefCount = 0;
  bool Removed = false;

  bool SameLook(const TDecorate& o) const {
    return Color == o.Color && BorderColor == o.BorderColor && ShadowColor == o.ShadowColor && Size == o.Size &&
           Style == o.Style && NoBreak == o.NoBreak && Border == o.Border && Shadow == o.Shadow &&
           FontName == o.FontName && Ruby == o.Ruby;
  }
};

class TDecorateList {
 public:
  TDecorateList() = default;
  TDecorateList(const TDecorateList&) = delete;
  TDecorateList& operator=(const TDecorateList&) = delete;

  // The record with this look (an existing one when there is one) with its count raised.
  TDecorate* Acquire(const TDecorate& Look);
  // A glyph stops using d; at count 0 the record goes.
  void Release(TDecorate* d);
  // Copy on write: the record a glyph that used d uses after changing its look to Look.
  TDecorate* Change(TDecorate* d, const TDecorate& Look);
  // A record appended as stored, without matching (a glyph stream keeps its own order); count 0.
  TDecorate* AppendStored(const TDecorate& Look);
  // Removes records no glyph uses (after a stream's glyphs have been counted).
  void DropUnused();
  void Clear();

  // The live records in order; indexes are positions in this list.
  const std::vector<TDecorate*>& Items();
  int32_t IndexOf(const TDecorate* d);
  int32_t Count() { return int32_t(Items().size()); }

 private:
  static std::string Key(const TDecorate& d);

  std::vector<std::unique_ptr<TDecorate>> store_;  // may hold dead records until compacted
  std::vector<TDecorate*> live_;
  std::unordered_map<const TDecorate*, int32_t> index_;
  std::unordered_map<std::string, TDecorate*> by_look_;
  size_t dead_ = 0;
  bool dirty_ = true;
};

}  // namespace mira
