// The system values the frame loop answers: @ScrWidth and @ScrHeight (the game screen),
// @TickCount (the game clock), @UpdateCount (frames stepped) and @Title (the window caption).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace mira {

class TParamCollection;

struct TShellValueSources {
  std::function<int32_t()> screen_width, screen_height;
  std::function<uint32_t()> clock;
  std::function<int32_t()> frame_count;
  std::function<std::string()> title;
  std::function<void(const std::string&)> set_title;
};

void RegisterShellValues(TParamCollection& store, TShellValueSources sources);

}  // namespace mira
