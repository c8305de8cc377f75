// Scripted input: one event a line, "<frame> <event> [arguments]".
//   move X Y                the pointer moves to (X, Y) of the game screen
//   click X Y               move there, press and release the left button
//   rclick X Y              the same with the right button
//   down X Y [left|right]   move there and press the left (or right) button
//   up [left|right]         release the left (or right) button
//   press [left|right], release [left|right]   the button alone, where the pointer is
//   wheel up|down           one wheel step
//   key K, keyup K          press / release a key: a virtual-key code (decimal or 0x hex), a
//                           letter or digit, or a key name (KeyNames())
//   focus on|off            the window gains / loses the focus
//   shortcut K              the player's own menu item whose key is K pressed with Alt
//   menu K|none             the player's popup menu was open (the game stood still) and its
//                           item of key K, or none, was chosen
//   text TEXT               TEXT (UTF-8, the rest of the line after one blank) is typed into the
//                           text entry that holds the keyboard, as the input method commits it
//   compose [TEXT]          the input method composes TEXT at the caret (nothing: it stops)
// Events of frame F reach the scene just before the F-th frame (frames count from 1; 0 means
// before the first one too). Blank lines and lines starting with '#' are skipped.
//
// A recorded session (--record) is such a script with what makes the run repeatable besides:
//   seed N                  the random generator's seed
//   arg TEXT                a start argument (the rest of the line), in order
//   <frame> time T...       every reading of the frame clock during the frame, in order
//   <frame> tick T          a reading of the host's millisecond counter by the script
//   <frame> date Y M D W h m s   a reading of the host's calendar clock by the script
//   <frame> check V P       after the frame: hashes of the variables and of the picture
//   <frame> end             the session stopped after this frame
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
  enum class Kind { Move, Down, Up, Wheel, Key, KeyUp, Focus, Shortcut, Menu, Text, Compose };
  int64_t frame = 0;
  Kind kind = Kind::Move;
  int32_t x = 0, y = 0;
  bool right = false;       // Down/Up: the right button; Wheel: false = up, true = down; Focus: on
  int32_t vk = 0;           // Key/KeyUp/Shortcut/Menu (-1: a menu closed without a choice)
  std::string text;         // Text/Compose, UTF-8
};

// The rest of a recorded session, beside its events.
struct TSessionScript {
  bool has_seed = false;
  uint32_t seed = 0;
  std::vector<std::string> args;
  struct Times {
    int64_t frame;
    std::vector<uint32_t> values;
  };
  std::vector<Times> times;            // frame-clock readings, by frame
  std::vector<uint32_t> ticks;         // host counter readings, in order
  std::vector<std::vector<int32_t>> dates;  // host calendar readings (7 fields each), in order
  struct Check {
    int64_t frame;
    uint64_t vars, picture;
  };
  std::vector<Check> checks;
  int64_t end_frame = -1;              // -1: not recorded
  std::vector<TInputEvent> events;
};

// False with "line N: reason" in `error` for a line that is neither an event nor a line of a
// recorded session (the session's own lines are accepted and left out).
bool ParseInputScript(std::string_view text, std::vector<TInputEvent>& out, std::string& error);
bool ParseSessionScript(std::string_view text, TSessionScript& out, std::string& error);

// The key names that scripts may use, in the order of their codes, with their codes.
struct TKeyName {
  const char* name;
  int32_t vk;
};
const std::vector<TKeyName>& KeyNames();
// The name a recording writes for a key: a name, a letter or digit, else the code in hex (0x..).
std::string KeyText(int32_t vk);

// Feeds the events of one frame to the scene, in their order in the script.
class TInputPlayer {
 public:
  explicit TInputPlayer(std::vector<TInputEvent> events);
  void Deliver(int64_t frame, TMiraBaseList& scene);
  // The same to a window's input routes (the player's own dialogs, a replayed session).
  void Deliver(int64_t frame, const platform::WindowEvents& to);
  // Whether every event has been delivered.
  bool Done() const { return next_ >= events_.size(); }

 private:
  std::vector<TInputEvent> events_;  // sorted by frame, stable
  size_t next_ = 0;
};

}  // namespace mira
