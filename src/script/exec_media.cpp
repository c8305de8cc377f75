// What the media and time-driven component commands do: Sound and Movie create and start a
// sound or a video, MovieStop stops one (at once, or fading out while the script may wait),
// PropMotion creates a property motion and sets its fields from its expressions.
#include "common/error.h"
#include "components/prop_motion.h"
#include "components/sound.h"
#include "components/video.h"
#include "data/encodings.h"
#include "data/file_manager.h"
#include "scene/mira_base_list.h"
#include "script/commands.h"
#include "script/run_eval.h"

namespace mira {

void TComSound::Execute(TCallMan& calls, TPage*&, int32_t& pc) {
  ++pc;
  auto* sound = dynamic_cast<TMiraSound*>(CreateComponent(calls));
  if (!sound) return;
  // A nonzero PR_DELAY starts the sound in kFadingIn instead of kPlaying; StopVideo and MovieStop
  // store their fade-out length in the same property.
  sound->SetPlayState(sound->GetIntProp(PR_DELAY) != 0 ? TMiraSound::kFadingIn : TMiraSound::kPlaying);
}

void TComMovie::Execute(TCallMan& calls, TPage*&, int32_t& pc) {
  ++pc;
  // pc has already moved on, so a creation that yields nullptr or a component that is not a video
  // still lets the script continue.
  auto* video = dynamic_cast<TMiraVideo*>(CreateComponent(calls));
  if (!video) return;
  video->SetPlayState(video->GetIntProp(PR_DELAY) != 0 ? TMiraVideo::kFadingIn : TMiraVideo::kPlaying);
}

namespace {

// A video stops as a sound does, except that stopping at once closes it and keeps the control.
bool StopVideo(TCallMan& calls, TMiraBaseList& scene, TMiraVideo& video, int32_t fade_ms) {
  // A fade of zero or less stops the video at once; it stays in the scene (a sound stopped at once
  // is also marked for deletion), and false tells the caller there is nothing to wait for.
  if (fade_ms <= 0) {
    video.SetPlayState(TMiraVideo::kStopped);
    return false;
  }
  const uint8_t state = video.GetPlayState();
  // A fade starts only for a video whose source file exists and that is playing or fading in;
  // otherwise nothing changes and there is no target.
  if (!calls.Files().Exists(video.GetStrProp(PR_SOURCE)) ||
      (state != TMiraVideo::kPlaying && state != TMiraVideo::kFadingIn))
    return false;
  video.SetIntProp(PR_DELAY, fade_ms);
  video.SetPlayState(TMiraVideo::kFadingOut);
  // True only while the video is still a live scene member, so MovieStop can wait on its name.
  return scene.IsRegistered(&video) && !scene.IsMarkedForDeletion(&video);
}

}  // namespace

void TComMovieStop::Begin(TCallMan& calls) {
  blocking_ = IsTrue(calls, block_events);
  waiting_ = false;
  target_.clear();
  TMiraBaseList* scene = calls.Scene();
  // Without a scene no name is read or looked up, which also keeps the scene dereferences below
  // from being reached.
  const std::string name = scene ? StrOr(calls, component, std::string()) : std::string();
  TMiraObject* object = name.empty() ? nullptr : scene->FindObject(name);
  auto* sound = dynamic_cast<TMiraSound*>(object);
  if (auto* video = dynamic_cast<TMiraVideo*>(object)) {
    if (StopVideo(calls, *scene, *video, IntOr(calls, fade, 0))) target_ = video->Name();
  } else if (sound) {
    const int32_t fade_ms = IntOr(calls, fade, 0);
    if (fade_ms > 0) {
      const std::string source = sound->GetStrProp(PR_SOURCE);
      // A source starting with CD_ counts as available without a file check; any other must exist
      // in the file manager.
      const bool available = source.rfind("CD_", 0) == 0 || calls.Files().Exists(source);
      const uint8_t state = sound->GetPlayState();
      if (available && (state == TMiraSound::kPlaying || state == TMiraSound::kFadingIn)) {
        sound->SetIntProp(PR_DELAY, fade_ms);
        sound->SetPlayState(TMiraSound::kFadingOut);
        if (scene->IsRegistered(sound) && !scene->IsMarkedForDeletion(sound)) target_ = sound->Name();
      }
    } else {
      // Stopping a sound at once also marks it for deletion, so this path never sets a target to
      // wait for.
      sound->SetPlayState(TMiraSound::kStopped);
      scene->MarkForDeletion(sound);
    }
  }
  // waiting_ is read apart from the stop; it matters only when target_ was set.
  if (TCustomParam* v = Evaluate(calls, wait)) waiting_ = v->AsBool();
}

void TComMovieStop::Execute(TCallMan& calls, TPage*&, int32_t& pc) {
  TMiraBaseList* scene = calls.Scene();
  // The command waits only while it has a fade target, was asked to wait and an object of that
  // name is still found; once the lookup fails it moves on.
  if (target_.empty() || !waiting_ || !scene || !scene->FindObject(target_)) {
    ++pc;
    return;
  }
  // pc is left unchanged, so this command runs again.
  calls.SetContinueFlag(0);
}

void TComMovieStop::SaveState(TStream& s) const {
  WriteStateTag(s);
  StreamWriteStr(s, target_);
  StreamWriteBool(s, waiting_);
  StreamWriteBool(s, blocking_);
}

// The fields are read in the order SaveState writes them; blocking_ only from tag version 100 on
// and when a byte remains, otherwise it keeps its value.
void TComMovieStop::LoadState(TStream& s, TCallMan&) {
  const int32_t version = ReadStateTag(s);
  target_ = StreamReadStr(s);
  waiting_ = StreamReadBool(s);
  if (version >= 100 && s.Remaining() >= 1) blocking_ = StreamReadBool(s);
}

void TComPropMotion::Execute(TCallMan& calls, TPage*&, int32_t& pc) {
  ++pc;
  TMiraBaseList* scene = calls.Scene();
  if (!scene) return;
  auto* motion = dynamic_cast<TMiraPropMotion*>(scene->CreateByKind(LT_PROPMOTION));
  if (!motion) return;
  // If any field throws, the motion is freed while the scene still holds it and the error is
  // rethrown, so no half-set motion stays behind.
  try {
    if (TCustomParam* v = Evaluate(calls, name)) {
      const std::string n = v->AsString();
      if (!n.empty()) motion->SetName(n);
    }
    if (TCustomParam* v = Evaluate(calls, target)) {
      const std::string n = v->AsString();
      if (!n.empty()) motion->SetTargetName(n);
    }
    TCustomParam* index = Evaluate(calls, property);
    // A property is required; a missing expression is an error, while a missing name, target or
    // value just keeps the motion's own.
    if (!index) throw EMiraError("プロパティ指定が不正です");
    // Kept as the byte it is stored in: an index beyond the table ends the motion at its first
    // update without effect.
    motion->SetPropertyIndex(uint8_t(index->AsInt()));
    if (TCustomParam* v = Evaluate(calls, to_value)) motion->SetToValue(v->AsFloat());
    if (TCustomParam* v = Evaluate(calls, duration)) motion->SetDuration(v->AsInt());
    if (TCustomParam* v = Evaluate(calls, motion_type)) motion->SetMotionType(uint8_t(v->AsInt()));
    if (TCustomParam* v = Evaluate(calls, paused)) motion->SetFlagProp(PR_PAUSED, v->AsBool());
  } catch (...) {
    if (scene->IsRegistered(motion)) scene->Free(motion);
    throw;
  }
}

}  // namespace mira
