// What one control holds of a cached picture: a view of each frame (with the control's own
// brightness applied on a private copy) and, for lists that animate themselves, the frame shown
// and the time left on it.
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "components/rime_collection.h"

namespace mira {

class TMiraImageData {
 public:
  explicit TMiraImageData(TRimeItemFrame* frame) : frame_(frame) {}
  TRimeItemFrame& Frame() const { return *frame_; }
  int32_t Brightness() const { return brightness_; }
  // 0 shows the cached surface; otherwise a copy brightened (b > 0) or darkened (b < 0) by b
  // on every channel, keyed pixels kept transparent.
  void SetBrightness(int32_t b);
  TDIBX* Surface() const { return tinted_ ? tinted_.get() : &frame_->Surface; }
  TDIBX* Mask() const { return frame_->Mask.get(); }

 private:
  TRimeItemFrame* frame_;
  int32_t brightness_ = 0;
  std::unique_ptr<TDIBX> tinted_;
};

class TMiraImageList {
 public:
  explicit TMiraImageList(const void* owner) : owner_(owner) {}
  ~TMiraImageList() { Clear(); }
  TMiraImageList(const TMiraImageList&) = delete;
  TMiraImageList& operator=(const TMiraImageList&) = delete;

  // Takes the cache item of file (a damaged file raises and leaves the list empty), shows frame 0.
  void Load(std::string_view file, bool trimmed, bool masked);
  // Lets the cache item go.
  void Clear();

  int32_t Count() const { return int32_t(data_.size()); }
  TMiraImageData& Data(int32_t i) { return *data_[size_t(i)]; }
  TRimeItem* Item() const { return item_; }
  int32_t Delay(int32_t i) const { return data_[size_t(i)]->Frame().Delay; }

  int32_t CurrentIndex = 0;
  int32_t Remaining = 0;  // ms left on the current frame
  void Select(int32_t i);
  // Moves on by frame_ms; true when the frame changed.
  bool Advance(int32_t frame_ms);

 private:
  const void* owner_;
  TRimeItem* item_ = nullptr;
  std::vector<std::unique_ptr<TMiraImageData>> data_;
};

}  // namespace mira
