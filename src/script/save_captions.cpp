/*
 * Keeps the caption of each saved game slot, fills it from the save archive's GAMESAVEDATA
 * entries, and answers two script system functions from it. RegisterSaveCaptionFuncs stores the
 * caption list in a file-level pointer that both functions read, so until it is called they see no
 * captions. Entry names map to slots through GameEntryName and GameEntrySlot. Set keeps one
 * caption per slot, in the order slots were first seen.
 */
#include "script/save_captions.h"

#include "common/error.h"
#include "data/encodings.h"
#include "data/vf_archive.h"
#include "expr/param.h"
#include "expr/sys_func_man.h"

namespace mira {

namespace {

constexpr const char* kGameEntry = "GAMESAVEDATA";
// The length of kGameEntry ("GAMESAVEDATA" has 12 characters); the two must match for
// GameEntrySlot's prefix test.
constexpr size_t kGameEntryLength = 12;

TSaveCaptions* g_captions = nullptr;

void FnGetSaveCaption(TSysCall& c) { c.dest.SetString(g_captions && c.Has(0) ? g_captions->Get(c.Int(0)) : ""); }

// (var captions [, var slots]) -> count: the captions (and their slots) as arrays.
void FnListSaveCaption(TSysCall& c) {
  // The empty temporary lives as long as the reference bound to it, so `items` is valid in both
  // cases.
  const auto& items = g_captions ? g_captions->Items() : std::vector<std::pair<std::string, int32_t>>();
  const int32_t n = int32_t(items.size());
  TCustomParam& captions = c.WholeOr(0, "ListSaveCaption");
  TCustomParam* slots = c.Has(1) ? &c.WholeOr(1, "ListSaveCaption") : nullptr;
  // An array needs at least one element; with no captions the outputs become the scalars "" and 0
  // instead.
  if (n > 0) {
    captions.SetDims({n});
    if (slots) slots->SetDims({n});
    for (int32_t i = 0; i < n; ++i) {
      captions.SetStrAt(i, items[size_t(i)].first);
      if (slots) slots->SetIntAt(i, items[size_t(i)].second);
    }
  } else {
    captions.MakeScalar();
    captions.SetString("");
    if (slots) {
      slots->MakeScalar();
      slots->SetInt(0);
    }
  }
  c.dest.SetInt(n);
}

}  // namespace

std::string GameEntryName(int32_t slot) { return kGameEntry + std::to_string(slot); }

int32_t GameEntrySlot(const std::string& name) {
  // The name must be longer than the prefix: "GAMESAVEDATA" alone gives -1, "GAMESAVEDATA12" gives
  // 12.
  if (name.size() <= kGameEntryLength || name.compare(0, kGameEntryLength, kGameEntry) != 0) return -1;
  int64_t n = 0;
  for (size_t i = kGameEntryLength; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return -1;
    n = n * 10 + (name[i] - '0');
    // `n` stays at most INT32_MAX before each multiply, so the int64 arithmetic cannot overflow
    // and too long a number gives -1.
    if (n > INT32_MAX) return -1;
  }
  return int32_t(n);
}

void TSaveCaptions::Set(int32_t slot, const std::string& caption) {
  for (auto& item : items_)
    if (item.second == slot) {
      item.first = caption;
      return;
    }
  items_.emplace_back(caption, slot);
}

std::string TSaveCaptions::Get(int32_t slot) const {
  for (const auto& item : items_)
    if (item.second == slot) return item.first;
  return {};
}

void TSaveCaptions::ReadFrom(TVrFileCollection& save) {
  for (int32_t i = 0; i < save.Count(); ++i) {
    TVrFile* entry = save.Item(i);
    int32_t slot = entry ? GameEntrySlot(entry->Name()) : -1;
    if (slot < 0) continue;
    try {
      TMemoryStream data;
      save.ReadEntry(*entry, data);
      data.SetPosition(0);
      // Eight bytes are needed for the version and the caption length.
      if (data.Remaining() < 8) continue;
      StreamReadInt(data);  // the save version
      int32_t length = StreamReadInt(data);
      // The length must be non-negative and fit in what is left of the entry, or the entry is
      // skipped.
      if (length < 0 || length > data.Remaining()) continue;
      std::string caption(size_t(length), '\0');
      data.Read(caption.data(), length);
      // A later entry for the same slot replaces the caption an earlier one gave.
      Set(slot, caption);
    } catch (const EMiraError&) {
      // an entry that cannot be read holds no caption to list
    }
  }
}

void RegisterSaveCaptionFuncs(TSysFuncMan& man, TSaveCaptions& captions) {
  g_captions = &captions;
  man.Register(27, {"GetSaveCaption", PT_STR, FnGetSaveCaption});
  man.Register(134, {"ListSaveCaption", PT_INT, FnListSaveCaption});
}

}  // namespace mira
