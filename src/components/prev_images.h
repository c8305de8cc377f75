// The picture of one preview-menu button, or of its overlay: an image set that shows one file
// either over and over or once, and tells its menu when a once-shown picture has ended. The menu
// makes these children itself (system names, never saved) and forwards all input to itself.
#pragma once
#include <string>

#include "components/custom_images.h"

namespace mira {

class TMiraPrevMenu;

class TMiraPrevImages : public TMiraImages {
 public:
  TMiraPrevImages(TMiraBaseList* scene, TMiraPrevMenu* menu);
  ~TMiraPrevImages() override;
  // An internal picture holder: no kind of its own, so no parent ever writes it.
  uint8_t GetCompoType() const override { return LT_NONE; }

  // Shows file from its first frame; repeat false plays it once, then the menu hears of its end.
  void Show(const std::string& file, bool repeat);
  bool PlaysOnce() const { return once_; }
  // The menu goes away before its children do.
  void ForgetMenu() { menu_ = nullptr; }

  bool Update(int32_t frame_ms) override;
  // The frames an image set would show for file (layered images only).
  static void LoadInto(TMiraImageList& list, const std::string& file) { LoadFrames(list, file); }

 private:
  TMiraPrevMenu* menu_;
  bool once_ = false;  // shown once and its end not told yet
};

}  // namespace mira
