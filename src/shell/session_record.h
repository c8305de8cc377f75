// Recording a play session (--record) and replaying it (--replay). A recording holds every input
// event that reached the game with its frame, and everything else that decides how a run goes:
// the random seed, the start arguments, every reading of the frame clock and every reading of
// the host's clocks by the script. A replay gives all of these back, so that a session played in
// a window replays headless to the same pictures and the same variables. Checkpoints (hashes of
// the variables and of the picture every kCheckInterval frames) tell where a replay diverges.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/frame_clock.h"
#include "platform/wall_clock.h"
#include "platform/host_file.h"
#include "platform/window_events.h"
#include "shell/input_script.h"

namespace mira {

class TCustomDIBX;
class TFormView;

constexpr int64_t kCheckInterval = 60;

// Hashes of what a checkpoint compares (64-bit FNV-1a).
uint64_t HashText(const std::string& text);
uint64_t HashPicture(TCustomDIBX& picture);
// The checkpoint of a view after its frame: variables and presented picture.
TSessionScript::Check TakeCheck(int64_t frame, TFormView& view);

class TSessionRecorder {
 public:
  // False when the file cannot be written.
  bool Open(const std::string& host_path);
  void Header(uint32_t seed, const std::vector<std::string>& args);
  // The frame whose events and clock readings come next.
  void SetFrame(int64_t frame);
  void Event(const std::string& text);  // "<verb> [arguments]", written with the frame
  void ClockReading(uint32_t ms) { times_.push_back(ms); }
  void Tick(uint32_t ms);
  void Date(const platform::LocalDateTime& d);
  void Check(const TSessionScript::Check& c);
  // The session stops after `frame`; the file is complete.
  void End(int64_t frame);

  // The routes `inner` with every event that reaches them written down first.
  platform::WindowEvents Wrap(platform::WindowEvents inner);

 private:
  void Line(const std::string& text);
  void FlushTimes();

  platform::HostFile file_;
  int64_t frame_ = 0;
  std::vector<uint32_t> times_;
};

// The frame clock of a recording: the host's, with every reading written down.
class TRecordingClock final : public platform::FrameClock {
 public:
  TRecordingClock(platform::FrameClock& inner, TSessionRecorder& rec) : inner_(inner), rec_(rec) {}
  uint32_t FrameStart() override;
  uint32_t Now() override;
  void Sleep(uint32_t ms) override { inner_.Sleep(ms); }

 private:
  platform::FrameClock& inner_;
  TSessionRecorder& rec_;
};

// The frame clock of a replay: the recorded readings of each frame in their order. A frame that
// asks more often than recorded (a replay that diverged) gets the last reading again, and a
// frame without readings one frame step later. Sleeping is the pacing clock's (none headless).
class TReplayClock final : public platform::FrameClock {
 public:
  TReplayClock(const std::vector<TSessionScript::Times>& times, platform::FrameClock* pacing, uint32_t step_ms);
  void SetFrame(int64_t frame);
  uint32_t FrameStart() override;
  uint32_t Now() override;
  void Sleep(uint32_t ms) override {
    if (pacing_) pacing_->Sleep(ms);
  }

 private:
  uint32_t Next(bool frame_start);

  const std::vector<TSessionScript::Times>& times_;
  platform::FrameClock* pacing_;
  uint32_t step_;
  size_t entry_ = 0, value_ = 0;
  int64_t frame_ = 0;
  uint32_t last_ = 0;
};

// Routes the host clocks that scripts read through a recording or a replay for the life of the
// object; the host's own again afterwards.
class THostClockCapture {
 public:
  explicit THostClockCapture(TSessionRecorder& rec);
  explicit THostClockCapture(const TSessionScript& replay);
  ~THostClockCapture();
  THostClockCapture(const THostClockCapture&) = delete;
  THostClockCapture& operator=(const THostClockCapture&) = delete;

 private:
  size_t tick_ = 0, date_ = 0;
};

// Compares a replay's checkpoints with the recorded ones and says, once, where they first
// differ.
class TReplayChecker {
 public:
  explicit TReplayChecker(const std::vector<TSessionScript::Check>& checks) : checks_(checks) {}
  // After frame `frame` of the replay: false when it had a recorded checkpoint that differs.
  bool AfterFrame(int64_t frame, TFormView& view);
  bool Diverged() const { return diverged_; }

 private:
  const std::vector<TSessionScript::Check>& checks_;
  size_t next_ = 0;
  bool diverged_ = false;
};

}  // namespace mira
