// One script page (*.msb): its flag, the property-mask table that says which component
// properties the records of each command type carry, and its commands.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/obj_list.h"
#include "data/stream.h"
#include "script/command.h"

namespace mira {

class TParamCollection;
class TVrFileManager;

constexpr int32_t kMinPageVersion = 103;
constexpr int32_t kMaxPageVersion = 109;

class TPage {
 public:
  enum class LoadResult { Loaded, TooNew, NeedsRebuild };

  // vars: the variable store whose page-private block is deleted with the page (may be null).
  explicit TPage(TParamCollection* vars = nullptr) : vars_(vars) {}
  ~TPage();
  TPage(const TPage&) = delete;
  TPage& operator=(const TPage&) = delete;

  // Loads the page through the file manager. A page newer than the player stays empty
  // (TooNew); one of version 102 or older is refused (NeedsRebuild: the caller shows
  // RebuildMessage() and ends the game). Damaged data raises EDataError naming the file and the
  // command; an unknown command code raises "不正なコマンド".
  LoadResult LoadFromFile(std::string_view name, TVrFileManager& files);
  LoadResult LoadFromStream(TStream& s, std::string_view name);
  // Writes the page as the game builder makes it (version, flag, a 61 x 20 byte mask table).
  void SaveToStream(TStream& s) const;
  std::string RebuildMessage() const { return file_name_ + "\r\nリビルドしてください"; }

  int32_t FindLabel(const std::string& name) const;
  int32_t IndexOf(const TCommand* command) const;
  int32_t Count() const { return int32_t(commands_.Count()); }
  TCommand* Command(int32_t i) const { return commands_[size_t(i)]; }
  TCommand* Add(std::unique_ptr<TCommand> c) { return commands_.Add(std::move(c)); }

  const std::string& FileName() const { return file_name_; }
  void SetFileName(std::string_view name) { file_name_.assign(name); }
  int32_t Version() const { return version_; }
  void SetVersion(int32_t v) { version_ = v; }
  uint8_t PageFlag() const { return page_flag_; }
  void SetPageFlag(uint8_t f) { page_flag_ = f; }
  const TPropertyMask& Mask(uint8_t type_code) const { return masks_[type_code % kCommandTypeCount]; }
  TPropertyMask& Mask(uint8_t type_code) { return masks_[type_code % kCommandTypeCount]; }

 private:
  TParamCollection* vars_;
  uint8_t page_flag_ = 1;
  TObjList<TCommand> commands_;
  std::string file_name_;
  std::array<TPropertyMask, kCommandTypeCount> masks_{};
  int32_t version_ = kMaxPageVersion;
  // The file's bytes: the commands' expressions are kept in stored form within them.
  TMemoryStream bytes_;

  LoadResult Parse();
};

}  // namespace mira
