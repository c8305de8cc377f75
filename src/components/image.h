// A single still picture that owns a copy of its file's first frame, so that the cache can let
// the file go at once: films place these.
#pragma once
#include <string>

#include "components/custom_image.h"

namespace mira {

class TMiraImage : public TMiraCustomImage {
 public:
  using TMiraCustomImage::TMiraCustomImage;

  const std::string& Source() const { return source_; }
  void SetSource(const std::string& s);
  // Holds a copy of a picture that is no file's (the screen captured before a transition).
  void SetPicture(TCustomDIBX& picture);
  int32_t Brightness() const { return brightness_; }
  // Held to 0..255; 255 shows the picture unchanged.
  void SetBrightness(int32_t b);

  int32_t GetIntProp(int32_t index) const override;
  void SetIntProp(int32_t index, int32_t value) override;
  std::string GetStrProp(int32_t index) const override;
  void SetStrProp(int32_t index, const std::string& value) override;
  void SaveToStream(TStream& s) const override;
  void LoadFromStream(TStream& s, int32_t version) override;

 protected:
  bool HasSource() const override { return !source_.empty() || captured_; }

 private:
  // Copies frame 0 of the source into the own surface (and mask); with resize the size follows.
  void CopyPicture(bool resize);

  std::string source_;
  bool captured_ = false;
  int32_t brightness_ = 255;
};

}  // namespace mira
