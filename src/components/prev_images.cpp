#include "components/prev_images.h"

#include "common/error.h"
#include "components/prev_menu.h"

namespace mira {

TMiraPrevImages::TMiraPrevImages(TMiraBaseList* scene, TMiraPrevMenu* menu) : TMiraImages(scene), menu_(menu) {}

TMiraPrevImages::~TMiraPrevImages() {
  if (menu_) menu_->ImageGone(this);
}

void TMiraPrevImages::Show(const std::string& file, bool repeat) {
  once_ = false;
  SetIndex(-1);
  TMiraImages::SetFlagProp(PR_REPEAT, false);  // no restart from the flag: the frame is set below
  try {
    if (file != Source()) SetSource(file);
  } catch (const EMiraError&) {
    // A damaged picture shows nothing; once shown, it has ended at once.
  }
  if (FrameCount() > 0) SetIndex(0);
  TMiraImages::SetFlagProp(PR_REPEAT, repeat);
  once_ = !repeat;
}

bool TMiraPrevImages::Update(int32_t frame_ms) {
  TMiraImages::Update(frame_ms);
  // A picture without frames has ended as soon as it was shown.
  const bool ended = !ValidIndex() || (Index() == FrameCount() - 1 && Remaining() < 1);
  if (once_ && ended) {
    once_ = false;
    if (menu_) menu_->ImageEnded(this);
  }
  return false;  // the menu decides when its pictures go
}

}  // namespace mira
