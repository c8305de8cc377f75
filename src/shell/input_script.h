// Scripted input for headless runs: one event a line, "<frame> <event> [arguments]".
//   move X Y            the pointer moves to (X, Y) of the game screen
//   click X Y           move there, press and release the left button
//   rclick X Y          the same with the right button
//   down X Y [right]    move there and press the left (or right) button
//   up [right]          release the left (or right) button
//   wheel up|down       one wheel step
//   key VK, keyup VK    press / release a key: a virtual-key code (decimal or 0x hex), a letter
//                       or digit, or one of return, escape, space, tab, back, shift, control,
//                       left, up, right, down
// Events of frame F reach the scene just before the F-th frame (frames count from 1; 0 means
// before the first one too). Blank lines and lines starting with '#' are skipped.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mira {

class TMiraBaseList;
namespace platform {
struct WindowEvents;
}

struct TInputEvent {
  enum class Kind { Move, Down, Up, Wheel, Key, KeyUp };
  int64_t frame = 0;
  Kind kind = Kind::Move;
  int32_t x = 0, y = 0;
  bool right = false;       // Down/Up: the right button; Wheel: false = up, true = down
  int32_t vk = 0;
};

// False with "line N: reason" in `error` for a line that is not an event.
bool ParseInputScript(std::string_view text, std::vector<TInputEvent>& out, std::string& error);

// Feeds the events of one frame to the scene, in their order in the script.
class TInputPlayer {
 public:
  explicit TInputPlayer(std::vector<TInputEvent> events);
  void Deliver(int64_t frame, TMiraBaseList& scene);
  // The same to a window's input routes (the player's own dialogs).
  void Deliver(int64_t frame, const platform::WindowEvents& to);
  // Whether every event has been delivered.
  bool Done() const { return next_ >= events_.size(); }

 private:
  std::vector<TInputEvent> events_;  // sorted by frame, stable
  size_t next_ = 0;
};

}  // namespace mira
