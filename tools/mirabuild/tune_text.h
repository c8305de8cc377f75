// The text form of tunes (".midt"), compiled into standard MIDI files (format 1) for games that
// carry their music as sources. One command a line, "#" starts a comment, times in ticks:
//   division 480               ticks a quarter note (before the first track; default 480)
//   track                      a new track, its time back to 0
//   tempo 120                  quarter notes a minute, from the track's current time
//   program CH N               control CH NUMBER VALUE
//   note CH KEY VELOCITY TICKS    the key sounds for TICKS; the time moves on by TICKS
//   chord CH VELOCITY TICKS KEY...  several keys at once, likewise
//   rest TICKS
#pragma once
#include <string>

namespace mira::build {

// The file's bytes; EBuildError naming `where` and the line for anything malformed.
std::string BuildTune(const std::string& text, const std::string& where);

}  // namespace mira::build
