// Flip: the inactive screen becomes the active one. The selection moves chosen components of the
// active screen over first, so that they stay in view across the flip; clearOld then empties the
// screen that was left.
//
// The flip runs in phases: 0 just begun, 1 its first frame was shown, 2 running, 3 no transition
// at all (a selection with no duration). While it runs, the scene draws the transition's step of
// the time passed since phase 2 began, one step a frame; a flip whose kind has no effect
// switches the screens as soon as its phase allows.
#include <algorithm>
#include <vector>

#include "data/encodings.h"
#include "components/image.h"
#include "expr/text_funcs.h"
#include "scene/mira_base.h"
#include "scene/mira_base_list.h"
#include "script/commands.h"
#include "script/run_eval.h"

namespace mira {

namespace {

constexpr int32_t kMaxFlipKind = 31;

// The screen picture a flip shows over the old screen while the transition runs.
const std::string kCaptureName(2, kSystemNameMark);

}  // namespace

void TComFlip::Begin(TCallMan& calls) {
  phase_ = 0;
  const int32_t k = IntOr(calls, kind, 0);
  kind_ = k >= 0 && k <= kMaxFlipKind ? k : 0;
  TCustomParam* d = Evaluate(calls, duration);
  const int32_t length = d ? d->AsInt() : 0;
  const bool timed = length > 0;
  yields_ = timed;
  const bool backwards = IsTrue(calls, reverse);
  blocking_ = IsTrue(calls, block_events);
  clear_old_ = IsTrue(calls, clear_old);
  TCustomParam* m = Evaluate(calls, select_mode);
  const bool has_mode = m != nullptr;
  const int32_t mode = m ? m->AsInt() : 0;
  std::vector<std::string> lines;
  for (const TExpr& e : names)
    if (TCustomParam* v = Evaluate(calls, e))
      for (std::string& line : SplitLines(v->AsString())) lines.push_back(std::move(line));

  TMiraBaseList* scene = calls.Scene();
  if (!scene) return;
  if (has_mode) {
    if (!timed)
      phase_ = 3;
    else
      CaptureScreen(*scene);
    MoveSelected(calls, mode, lines);
  }
  if (phase_ == 3) return;
  TCustomWipe* wipe = scene->SetActiveScreen(scene->ActiveIndex(), kind_, true, backwards, 0, std::max(length, 1));
  if (!wipe) return;
  if (TCustomParam* v = Evaluate(calls, param1)) wipe->SetParam(0, v->AsInt());
  if (TCustomParam* v = Evaluate(calls, param2)) wipe->SetParam(1, v->AsInt());
  if (TCustomParam* v = Evaluate(calls, text_param)) wipe->SetMaskName(v->AsString());
  wipe->Prepare();
}

// The picture the active screen shows now, as an image on top of it, so that the screen keeps
// showing it while the components move for the transition.
void TComFlip::CaptureScreen(TMiraBaseList& scene) {
  TMiraBase* screen = scene.ActiveScreen();
  TCustomDIBX* picture = screen ? screen->GetDrawSurface() : nullptr;
  if (!picture || picture->IsEmpty()) return;
  auto* capture = scene.New<TMiraImage>();
  capture->StoreName(kCaptureName);
  capture->SetPicture(*picture);
  capture->SetParent(screen);
  capture->SetVisible(true);
}

// Mode 1 moves the listed components, mode 0 every component no list names; the flip's own
// screen picture stays.
void TComFlip::MoveSelected(TCallMan& calls, int32_t mode, const std::vector<std::string>& lines) {
  TMiraBaseList& scene = *calls.Scene();
  TMiraBase* to = scene.InactiveScreen();
  const std::vector<TMiraControl*> children = scene.ActiveScreen()->Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    TMiraControl* c = *it;
    if (c->Name() == kCaptureName) continue;
    const bool listed = std::find(lines.begin(), lines.end(), c->Name()) != lines.end();
    if ((mode == 1 && listed) || (mode == 0 && !listed)) c->SetParent(to);
  }
}

void TComFlip::Execute(TCallMan& calls, TPage*&, int32_t& pc) {
  const uint32_t clock = calls.Hooks().clock ? calls.Hooks().clock() : 0;
  switch (phase_) {
    case 0: phase_ = 1; return;
    case 1:
      start_ = clock;
      phase_ = 2;
      return;
    default: break;
  }
  // One step a frame: the transition is told the time and the scene draws it; the command
  // yields the frame meanwhile. Once its length has passed (or when there is none) the flip
  // ends.
  TMiraBaseList* scene = calls.Scene();
  TCustomWipe* wipe = scene ? scene->Transition() : nullptr;
  const int64_t elapsed = int64_t(clock - start_);
  if (phase_ == 2 && wipe && elapsed < wipe->Duration) {
    wipe->Elapsed = int32_t(elapsed);
    return;
  }
  Finish(calls);
  ++pc;
}

void TComFlip::Abort(TCallMan& calls) { Finish(calls); }

// The other screen becomes active; the old screen's picture goes, and with clearOld everything
// on the screen just left except cabinets, whose contents scripts keep on purpose.
void TComFlip::Finish(TCallMan& calls) {
  TMiraBaseList* scene = calls.Scene();
  if (!scene) return;
  scene->SetActiveScreen(scene->ActiveIndex() ^ 1, 0, true);
  for (int32_t i = 0; i < 2; ++i) {
    const std::vector<TMiraControl*> children = scene->Screen(i)->Children();
    for (TMiraControl* c : children)
      if (c->Name() == kCaptureName) scene->MarkForDeletion(c);
  }
  if (!clear_old_) return;
  const std::vector<TMiraControl*> children = scene->InactiveScreen()->Children();
  for (TMiraControl* c : children)
    if (c->GetCompoType() != LT_CABINET) scene->MarkForDeletion(c);
}

void TComFlip::SaveState(TStream& s) const {
  WriteStateTag(s);
  StreamWriteBool(s, blocking_);
  StreamWriteBool(s, clear_old_);
}

void TComFlip::LoadState(TStream& s, TCallMan& calls) {
  // The state comes back after an event handler (the transition still runs) or with a loaded
  // game, whose scene has no transition (it is not saved): that flip is done at its next step.
  if (!calls.Scene() || !calls.Scene()->Transition()) phase_ = 3;
  if (ReadStateTag(s) == 0) return;  // an untagged state carries neither flag
  if (s.Remaining() >= 1) blocking_ = StreamReadBool(s);
  if (s.Remaining() >= 1) clear_old_ = StreamReadBool(s);
}

}  // namespace mira
