// The text form of a short piece of music and its synthesis: parts of notes on simple wave
// shapes, played together, rendered as 44.1 kHz stereo. It is how the demo's music and sounds
// are written into the repository instead of being recorded.
//
//   # a comment (a '#' that begins a word)
//   tempo 96              beats per minute (20..400), for the whole piece
//   part bell             a new part: sine, triangle, square or bell; all parts start together
//   volume 0.3            of full scale (0..1), for the current part
//   pan -0.4              -1 (left) .. 1 (right), for the current part
//   C4:1 E4:1/2 r:1/2     notes: name (A..G, # or b, octave 0..8) or r for a rest, then ':' and
//                         the length in beats (a number or a fraction; 1 when left out)
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace mira::tone {

class EToneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TWave { kSine, kTriangle, kSquare, kBell };

struct TNote {
  double hz = 0;  // 0: a rest
  double beats = 1;
};

struct TPart {
  TWave wave = TWave::kSine;
  double volume = 0.3;
  double pan = 0;
  std::vector<TNote> notes;
};

struct TScore {
  double tempo = 120;
  std::vector<TPart> parts;
};

constexpr uint32_t kRate = 44100;
constexpr double kMaxSeconds = 600;  // a longer piece is a mistake in the score

// Raises EToneError naming the line for anything it cannot read.
TScore ParseScore(const std::string& text);
// Interleaved stereo samples, as long as the longest part; every note fades in and out, so the
// piece loops without a click.
std::vector<int16_t> Render(const TScore& score);

}  // namespace mira::tone
