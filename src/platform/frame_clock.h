// The clock the frame loop runs on. The system clock follows the monotonic millisecond counter
// and really sleeps; the fixed-step clock advances by the same step at every frame and never
// waits, so a headless run sees the same times on every machine and at every speed.
#pragma once
#include <cstdint>

namespace mira::platform {

class FrameClock {
 public:
  virtual ~FrameClock() = default;
  // The time at which a new frame starts (ms, wrapping at 2^32).
  virtual uint32_t FrameStart() = 0;
  // The time now, for measuring how long a frame took.
  virtual uint32_t Now() = 0;
  virtual void Sleep(uint32_t ms) = 0;
};

// Milliseconds since midnight UTC by the system clock: the seed of a game's random numbers.
uint32_t MillisecondsSinceMidnightUtc();

class SystemFrameClock final : public FrameClock {
 public:
  uint32_t FrameStart() override { return Now(); }
  uint32_t Now() override;
  void Sleep(uint32_t ms) override;
};

class FixedStepClock final : public FrameClock {
 public:
  explicit FixedStepClock(uint32_t step_ms) : step_(step_ms) {}
  uint32_t FrameStart() override { return now_ += step_; }
  uint32_t Now() override { return now_; }
  void Sleep(uint32_t) override {}

 private:
  uint32_t step_;
  uint32_t now_ = 0;
};

}  // namespace mira::platform
