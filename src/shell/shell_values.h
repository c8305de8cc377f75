// The system values the frame loop answers: @ScrWidth and @ScrHeight (the game screen),
// @TickCount (the game clock), @UpdateCount (frames stepped), @Title (the window caption),
// @FullScr, @DisplayModeCount and @DisplayModeIndex; and the system function GetDisplayMode.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace mira {

class TParamCollection;

class TSysFuncMan;

namespace platform {
struct DisplayMode;
}

struct TShellValueSources {
  std::function<int32_t()> screen_width, screen_height;
  std::function<uint32_t()> clock;
  std::function<int32_t()> frame_count;
  std::function<std::string()> title;
  std::function<void(const std::string&)> set_title;
  std::function<bool()> full_screen;
  std::function<void(bool)> set_full_screen;
  std::function<int32_t()> mode_count, mode_index;
  std::function<void(int32_t)> set_mode_index;
};

void RegisterShellValues(TParamCollection& store, TShellValueSources sources);

// GetDisplayMode(index, var width, var height, var bits, var rate): false, with the variables
// left alone, when `mode_at` has no such mode. Unregister before `man` or the source goes.
void RegisterDisplayModeFunc(TSysFuncMan& man, std::function<bool(int32_t, platform::DisplayMode&)> mode_at);
void UnregisterDisplayModeFunc(TSysFuncMan& man);

}  // namespace mira
