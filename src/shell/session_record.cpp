/*
 * Records a play session as text lines tagged with frame numbers, and replays it. While recording,
 * the wrapped window routes, the recording clock and the host-clock capture feed the recorder,
 * which writes a header, events, batched clock readings and checkpoint hashes. On replay,
 * TReplayClock and THostClockCapture hand back the recorded readings, and TReplayChecker compares
 * fresh checkpoints with the recorded ones.
 */
#include "shell/session_record.h"

#include <cinttypes>
#include <cstdio>
#include <utility>

#include "expr/param_system.h"
#include "graphics/dibx.h"
#include "platform/console.h"
#include "shell/form_view.h"
#include "shell/screen_manager.h"
#include "shell/var_dump.h"

namespace mira {

namespace {

constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ull, kFnvPrime = 0x100000001b3ull;

// Folds each byte into h by xor then multiply. Starting from kFnvOffset gives FNV-1a, and passing
// an earlier result continues the hash across several buffers.
uint64_t Fnv(uint64_t h, const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * kFnvPrime;
  return h;
}

std::string Hex(uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016" PRIx64, v);
  return buf;
}

}  // namespace

uint64_t HashText(const std::string& text) {
  return Fnv(kFnvOffset, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

uint64_t HashPicture(TCustomDIBX& picture) {
  uint64_t h = kFnvOffset;
  // Only each row's pixel bytes are hashed, not its padding up to Pitch: a 640-wide 32-bit picture
  // hashes 2560 bytes per row, whatever its pitch.
  const int w = picture.Width(), ht = picture.Height(), bytes = (w * picture.BitCount() + 7) / 8;
  const uint8_t* base = picture.Lock(0, 0);
  // A picture that cannot be locked hashes as empty input, and Unlock is not called.
  if (!base) return h;
  for (int y = 0; y < ht; ++y) h = Fnv(h, base + ptrdiff_t(y) * picture.Pitch(), size_t(bytes));
  picture.Unlock();
  return h;
}

TSessionScript::Check TakeCheck(int64_t frame, TFormView& view) {
  // A missing variable set or screen leaves its hash at zero in both runs alike.
  TSessionScript::Check c{frame, 0, 0};
  if (view.Vars()) c.vars = HashText(DumpVariables(*view.Vars()));
  if (view.Screen()) c.picture = HashPicture(*view.Screen()->SceneSurface());
  return c;
}

// ---- recording ---------------------------------------------------------------------------

bool TSessionRecorder::Open(const std::string& host_path) {
  return file_.OpenHost(host_path, platform::OpenAccess::Write, true);
}

void TSessionRecorder::Line(const std::string& text) {
  const std::string line = text + "\n";
  file_.Write(line.data(), int64_t(line.size()));
}

void TSessionRecorder::Header(uint32_t seed, const std::vector<std::string>& args) {
  Line("# miraplayer session: replay it with miraplayer --replay FILE");
  Line("seed " + std::to_string(seed));
  for (const std::string& a : args) Line("arg " + a);
}

// A frame's clock readings are written together as one "<frame> time t1 t2 ..." line. It is
// flushed before the frame changes and before check and end lines, so each line stays with its
// frame.
void TSessionRecorder::FlushTimes() {
  if (times_.empty()) return;
  std::string text = std::to_string(frame_) + " time";
  for (uint32_t t : times_) text += " " + std::to_string(t);
  times_.clear();
  Line(text);
}

void TSessionRecorder::SetFrame(int64_t frame) {
  if (frame == frame_) return;
  FlushTimes();
  frame_ = frame;
}

void TSessionRecorder::Event(const std::string& text) { Line(std::to_string(frame_) + " " + text); }

void TSessionRecorder::Tick(uint32_t ms) { Event("tick " + std::to_string(ms)); }

void TSessionRecorder::Date(const platform::LocalDateTime& d) {
  Event("date " + std::to_string(d.year) + " " + std::to_string(d.month) + " " + std::to_string(d.day) + " " +
        std::to_string(d.week_day) + " " + std::to_string(d.hour) + " " + std::to_string(d.minute) + " " +
        std::to_string(d.second));
}

void TSessionRecorder::Check(const TSessionScript::Check& c) {
  FlushTimes();
  Line(std::to_string(c.frame) + " check " + Hex(c.vars) + " " + Hex(c.picture));
}

void TSessionRecorder::End(int64_t frame) {
  FlushTimes();
  Line(std::to_string(frame) + " end");
}

// Each wrapper writes its event line before calling the wrapped route; routes that were empty stay
// empty and are not recorded.
platform::WindowEvents TSessionRecorder::Wrap(platform::WindowEvents in) {
  platform::WindowEvents out = in;
  auto button = [](bool left) { return std::string(left ? "left" : "right"); };
  if (in.mouse_move)
    out.mouse_move = [this, f = in.mouse_move](int32_t x, int32_t y) {
      Event("move " + std::to_string(x) + " " + std::to_string(y));
      f(x, y);
    };
  if (in.mouse_down)
    out.mouse_down = [this, f = in.mouse_down, button](bool left) {
      Event("press " + button(left));
      f(left);
    };
  if (in.mouse_up)
    out.mouse_up = [this, f = in.mouse_up, button](bool left) {
      Event("release " + button(left));
      f(left);
    };
  if (in.wheel)
    out.wheel = [this, f = in.wheel](bool down) {
      Event(down ? "wheel down" : "wheel up");
      f(down);
    };
  if (in.key_down)
    out.key_down = [this, f = in.key_down](int32_t vk) {
      Event("key " + KeyText(vk));
      f(vk);
    };
  if (in.key_up)
    out.key_up = [this, f = in.key_up](int32_t vk) {
      Event("keyup " + KeyText(vk));
      f(vk);
    };
  if (in.activate)
    out.activate = [this, f = in.activate](bool on) {
      Event(on ? "focus on" : "focus off");
      f(on);
    };
  // Only keys that were the player's own shortcuts; the others reach the game as keys.
  if (in.shortcut)
    out.shortcut = [this, f = in.shortcut](int32_t vk) {
      // The inner route runs first, because only its answer tells whether the key was a shortcut.
      if (!f(vk)) return false;
      Event("shortcut " + KeyText(vk));
      return true;
    };
  // Typed text is written on one line without its control characters, which entries leave out.
  auto one_line = [](const std::string& t) {
    std::string out;
    for (char c : t)
      if (uint8_t(c) >= 0x20 && c != 0x7F) out += c;
    return out;
  };
  if (in.text)
    out.text = [this, f = in.text, one_line](const std::string& utf8) {
      // Text that filters down to nothing is not written, but it still reaches the game.
      if (!one_line(utf8).empty()) Event("text " + one_line(utf8));
      f(utf8);
    };
  if (in.composition)
    out.composition = [this, f = in.composition, one_line](const std::string& utf8) {
      // Unlike empty text, an empty composition is still written, as a bare "compose".
      Event(utf8.empty() ? std::string("compose") : "compose " + one_line(utf8));
      f(utf8);
    };
  if (in.menu_chosen)
    out.menu_chosen = [this, f = in.menu_chosen](int32_t vk) {
      // A negative vk means the menu closed without a choice.
      Event(vk < 0 ? std::string("menu none") : "menu " + KeyText(vk));
      f(vk);
    };
  return out;
}

uint32_t TRecordingClock::FrameStart() {
  const uint32_t t = inner_.FrameStart();
  rec_.ClockReading(t);
  return t;
}

uint32_t TRecordingClock::Now() {
  const uint32_t t = inner_.Now();
  rec_.ClockReading(t);
  return t;
}

// ---- replay ------------------------------------------------------------------------------

TReplayClock::TReplayClock(const std::vector<TSessionScript::Times>& times, platform::FrameClock* pacing,
                           uint32_t step_ms)
    : times_(times), pacing_(pacing), step_(step_ms) {}

void TReplayClock::SetFrame(int64_t frame) {
  // The scan only moves forward, so times_ must be sorted by frame; each entry passed resets the
  // value index.
  frame_ = frame;
  while (entry_ < times_.size() && times_[entry_].frame < frame) ++entry_, value_ = 0;
}

// Example with step 16 and a last reading of 1000: in a frame without recorded readings,
// FrameStart returns 1016 and Now then returns 1016 again.
uint32_t TReplayClock::Next(bool frame_start) {
  if (entry_ < times_.size() && times_[entry_].frame == frame_ && value_ < times_[entry_].values.size())
    return last_ = times_[entry_].values[value_++];
  return frame_start ? last_ += step_ : last_;
}

uint32_t TReplayClock::FrameStart() { return Next(true); }
uint32_t TReplayClock::Now() { return Next(false); }

// Each tick or date the script reads comes from the host and is written to the recording before it
// is returned.
THostClockCapture::THostClockCapture(TSessionRecorder& rec) {
  THostClocks clocks;
  clocks.tick = [&rec] {
    const uint32_t t = platform::SystemTickCount();
    rec.Tick(t);
    return t;
  };
  clocks.now = [&rec] {
    const platform::LocalDateTime d = platform::NowLocal();
    rec.Date(d);
    return d;
  };
  SetHostClocks(std::move(clocks));
}

THostClockCapture::THostClockCapture(const TSessionScript& replay) {
  THostClocks clocks;
  // Past the recorded count the last tick repeats; with none recorded, the tick is zero.
  clocks.tick = [this, &replay] {
    if (replay.ticks.empty()) return uint32_t(0);
    return replay.ticks[std::min(tick_++, replay.ticks.size() - 1)];
  };
  clocks.now = [this, &replay] {
    // A fixed date is used when none were recorded, and past the recorded count the last date
    // repeats. Each recorded date needs seven fields.
    platform::LocalDateTime d{2000, 1, 1, 6, 0, 0, 0};
    if (replay.dates.empty()) return d;
    const std::vector<int32_t>& f = replay.dates[std::min(date_++, replay.dates.size() - 1)];
    return platform::LocalDateTime{f[0], f[1], f[2], f[3], f[4], f[5], f[6]};
  };
  SetHostClocks(std::move(clocks));
}

// Installs empty clocks, so the lambdas capturing this object do not stay installed after it is
// destroyed.
THostClockCapture::~THostClockCapture() { SetHostClocks({}); }

// Recorded checkpoints for earlier frames are skipped. With checks at 60 and 120, a first call at
// frame 120 passes over 60 and compares 120. A frame without a checkpoint passes.
bool TReplayChecker::AfterFrame(int64_t frame, TFormView& view) {
  while (next_ < checks_.size() && checks_[next_].frame < frame) ++next_;
  if (next_ >= checks_.size() || checks_[next_].frame != frame) return true;
  const TSessionScript::Check& want = checks_[next_++];
  const TSessionScript::Check got = TakeCheck(frame, view);
  if (got.vars == want.vars && got.picture == want.picture) return true;
  // Only the first mismatch is printed, though every mismatching frame returns false.
  if (!diverged_) {
    std::string what = got.vars != want.vars && got.picture != want.picture ? "the variables and the picture"
                       : got.vars != want.vars                              ? "the variables"
                                                                            : "the picture";
    platform::WriteStderr("miraplayer: the replay diverges at frame " + std::to_string(frame) + ": " + what +
                          " differ from the recording\n");
  }
  diverged_ = true;
  return false;
}

}  // namespace mira
