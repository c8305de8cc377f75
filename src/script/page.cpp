/*
 * Loads a script page, from the file manager or from a stream, into a byte buffer kept for the
 * page's lifetime, then parses the version, flag, mask table and commands out of it. Each command
 * is read from the same buffer and also receives the buffer's base pointer. SaveToStream writes
 * that layout back, always with a full kCommandTypeCount by kMaskBytes table. Label and command
 * lookups walk the command list in order.
 */
#include "script/page.h"

#include "common/cp932.h"
#include "common/error.h"
#include "data/encodings.h"
#include "data/file_manager.h"
#include "expr/param_collection.h"
#include "script/commands.h"

namespace mira {

// Only a page given a variable store removes its block.
TPage::~TPage() {
  // The page's private variable block.
  if (vars_) vars_->DeleteVariable(std::string("\x01") + file_name_);
}

TPage::LoadResult TPage::LoadFromFile(std::string_view name, TVrFileManager& files) {
  // Clearing first lets one page object be loaded again.
  commands_.Clear();
  file_name_.assign(name);
  bytes_.Clear();
  files.LoadFile(bytes_, name);
  bytes_.SetPosition(0);
  return Parse();
}

TPage::LoadResult TPage::LoadFromStream(TStream& s, std::string_view name) {
  commands_.Clear();
  file_name_.assign(name);
  bytes_.Clear();
  int64_t size = s.Remaining();
  // From a memory stream the remaining bytes are copied straight out of its buffer and its
  // position is not moved; any other stream is read, which advances it.
  if (auto* memory = dynamic_cast<TMemoryStream*>(&s)) {
    const uint8_t* from = memory->Memory() + memory->GetPosition();
    bytes_.Bytes().assign(from, from + size);  // no zero fill before the copy
  } else {
    bytes_.SetSize(size);
    if (s.Read(bytes_.Memory(), size) != size) throw EDataError(Format("%s:ページが読めません", file_name_.c_str()));
  }
  bytes_.SetPosition(0);
  return Parse();
}

TPage::LoadResult TPage::Parse() {
  TStream& s = bytes_;
  auto damaged = [&](const std::string& what) {
    return EDataError(Format("%s:%s", file_name_.c_str(), what.c_str()));
  };
  if (s.Remaining() < 4) throw damaged("ページが壊れています");
  version_ = StreamReadInt(s);
  // An out-of-range version returns before any command is read, so the page holds no commands.
  if (version_ > kMaxPageVersion) return LoadResult::TooNew;
  if (version_ < kMinPageVersion) return LoadResult::NeedsRebuild;
  if (s.Remaining() < 9) throw damaged("ページが壊れています");
  s.Read(&page_flag_, 1);
  int32_t m = StreamReadInt(s), r = StreamReadInt(s);
  // Dividing instead of multiplying keeps m * r from overflowing: with r = 20 and 1220 bytes left,
  // m may be at most 61.
  if (m < 0 || r < 0 || (m > 0 && r > 0 && m > s.Remaining() / r)) throw damaged("マスク表が壊れています");
  for (auto& mask : masks_) mask.fill(0);
  // Entries of no bytes set nothing: their count needs no walking (and is not bounded by data).
  for (int32_t k = 0; r > 0 && k < m; ++k) {
    uint8_t entry[kMaskBytes] = {};
    // Wider entries keep their first kMaskBytes bytes and skip the rest; narrower ones stay
    // zero-filled at the end. Rows past kCommandTypeCount are read and dropped.
    int32_t keep = r < kMaskBytes ? r : kMaskBytes;
    s.Read(entry, keep);
    s.Seek(r - keep, TSeekOrigin::Current);
    if (k < kCommandTypeCount) std::copy(entry, entry + kMaskBytes, masks_[size_t(k)].begin());
  }
  if (s.Remaining() < 4) throw damaged("ページが壊れています");
  int32_t c = StreamReadInt(s);
  // Every command takes at least its type byte and its ten-byte head.
  if (c < 0 || c > s.Remaining() / 11) throw damaged("コマンド数が不正です");
  for (int32_t i = 0; i < c; ++i) {
    uint8_t type = 0;
    if (s.Read(&type, 1) != 1) throw damaged(Format("コマンド%dが壊れています", int(i)));
    std::unique_ptr<TCommand> command = CreateCommand(type, this);
    try {
      command->LoadFromStream(s, bytes_.Memory());
    } catch (const EDataError& e) {
      // The command's own error is wrapped with the file name, its index and its name.
      throw damaged(Format("コマンド%d(%s)が壊れています:%s", int(i), command->CommandName(), e.what()));
    }
    commands_.Add(std::move(command));
  }
  return LoadResult::Loaded;
}

void TPage::SaveToStream(TStream& s) const {
  StreamWriteInt(s, version_);
  s.Write(&page_flag_, 1);
  // The table is always written with the current dimensions, whatever dimensions it was read with.
  StreamWriteInt(s, kCommandTypeCount);
  StreamWriteInt(s, kMaskBytes);
  for (const TPropertyMask& mask : masks_) s.Write(mask.data(), kMaskBytes);
  StreamWriteInt(s, int32_t(commands_.Count()));
  for (const auto& c : commands_) {
    uint8_t code = c->TypeCode();
    s.Write(&code, 1);
    c->SaveToStream(s);
  }
}

// The first matching label wins; -1 means none.
int32_t TPage::FindLabel(const std::string& name) const {
  for (size_t i = 0; i < commands_.Count(); ++i)
    if (commands_[i]->IsLabel(name)) return int32_t(i);
  return -1;
}

int32_t TPage::IndexOf(const TCommand* command) const { return int32_t(commands_.IndexOf(command)); }

}  // namespace mira
