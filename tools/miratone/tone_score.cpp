/*
 * Parses score text into parts of notes and renders them additively into stereo samples.
 * ParseScore checks each value's range as it reads, then checks every part's length against
 * kMaxSeconds at the final tempo. Render sizes its buffers to the longest part, and AddPart mixes
 * each part's notes end to end from time 0, shaped by wave, envelope and pan. The mix is then
 * clamped and converted to 16 bits.
 */
#include "tone_score.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace mira::tone {

namespace {

constexpr double kPi = 3.14159265358979323846;

[[noreturn]] void Fail(int line, const std::string& what) {
  throw EToneError("line " + std::to_string(line) + ": " + what);
}

// The whole word must parse; stod accepts inf and nan, and isfinite rejects them.
double Number(const std::string& word, int line) {
  size_t used = 0;
  double v = 0;
  try {
    v = std::stod(word, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != word.size() || !std::isfinite(v)) Fail(line, "not a number: " + word);
  return v;
}

// "2", "0.5" or "3/4".
double Beats(const std::string& word, int line) {
  const size_t slash = word.find('/');
  double beats = slash == std::string::npos
                     ? Number(word, line)
                     : Number(word.substr(0, slash), line) / Number(word.substr(slash + 1), line);
  // The negated test also rejects NaN from 0/0, while 3/0 gives infinity, which exceeds 64.
  if (!(beats > 0 && beats <= 64)) Fail(line, "a length from more than 0 to 64 beats: " + word);
  return beats;
}

double NoteHz(const std::string& name, int line) {
  static const int kSteps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  if (name.empty() || name[0] < 'A' || name[0] > 'G') Fail(line, "not a note: " + name);
  int step = kSteps[name[0] - 'A'];
  size_t at = 1;
  if (at < name.size() && (name[at] == '#' || name[at] == 'b')) step += name[at++] == '#' ? 1 : -1;
  // Exactly one octave digit must end the name, so "C#" and "C10" fail.
  if (at + 1 != name.size() || name[at] < '0' || name[at] > '8') Fail(line, "not a note: " + name);
  // MIDI note number: A4 is (4+1)*12+9 = 69, which gives 440 Hz, and C4 is 60, about 261.6 Hz; Cb4
  // becomes 59, the same as B3.
  const int midi = (name[at] - '0' + 1) * 12 + step;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

TWave WaveNamed(const std::string& name, int line) {
  if (name == "sine") return TWave::kSine;
  if (name == "triangle") return TWave::kTriangle;
  if (name == "square") return TWave::kSquare;
  if (name == "bell") return TWave::kBell;
  Fail(line, "no such wave: " + name);
}

void ReadNote(const std::string& word, TPart& part, int line) {
  const size_t colon = word.find(':');
  const std::string name = word.substr(0, colon);
  TNote note;
  note.hz = name == "r" ? 0 : NoteHz(name, line);
  note.beats = colon == std::string::npos ? 1 : Beats(word.substr(colon + 1), line);
  part.notes.push_back(note);
}

// phase counts cycles (hz times seconds), and t is the seconds since the note began.
double Wave(TWave wave, double phase, double t) {
  const double s = std::sin(2 * kPi * phase);
  switch (wave) {
    case TWave::kSine: return s;
    // Twice the distance to the nearest whole cycle, mapped to -1..1: -1 at phase 0 and 1 at phase
    // 0.5.
    case TWave::kTriangle: return 2 * std::fabs(2 * (phase - std::floor(phase + 0.5))) - 1;
    case TWave::kSquare: return std::tanh(4 * s) * 0.6;  // rounded edges: less harsh, no aliasing
    case TWave::kBell:
      // The second and third harmonics die away at rates of 6 and 10 per second, leaving the
      // fundamental.
      return s * 0.7 + std::sin(4 * kPi * phase) * 0.25 * std::exp(-6 * t) + std::sin(6 * kPi * phase) * 0.1 * std::exp(-10 * t);
  }
  return 0;
}

// A note's level at t seconds of its length: a quick rise, a slow decay, and a fall to silence.
double Envelope(double t, double length) {
  // A 5 ms linear rise, then a fall over the last 40 ms or a third of the note if shorter: a 0.09
  // s note falls over its last 0.03 s.
  const double rise = 0.005, fall = std::min(0.04, length / 3);
  double level = 0.55 + 0.45 * std::exp(-3 * t);
  if (t < rise) level *= t / rise;
  if (t > length - fall) level *= std::max(0.0, (length - t) / fall);
  return level;
}

void AddPart(const TPart& part, double seconds_per_beat, std::vector<double>& left, std::vector<double>& right) {
  // Constant-power pan: at 0 each side gets volume times about 0.707, and at -1 everything goes
  // left.
  const double to_left = part.volume * std::sqrt((1 - part.pan) / 2), to_right = part.volume * std::sqrt((1 + part.pan) / 2);
  double start = 0;
  for (const TNote& note : part.notes) {
    const double length = note.beats * seconds_per_beat;
    const size_t first = size_t(start * kRate), count = size_t(length * kRate);
    // A rest skips this loop but still advances start; samples past the truncated buffer are
    // dropped.
    for (size_t i = 0; note.hz > 0 && i < count && first + i < left.size(); ++i) {
      const double t = double(i) / kRate;
      const double v = Wave(part.wave, note.hz * t, t) * Envelope(t, length);
      left[first + i] += v * to_left;
      right[first + i] += v * to_right;
    }
    start += length;
  }
}

// A comment starts with a '#' that begins a word ("C#4" is a note).
std::string WithoutComment(const std::string& line) {
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
  return line;
}

}  // namespace

TScore ParseScore(const std::string& text) {
  TScore score;
  std::istringstream lines(text);
  std::string raw;
  for (int line = 1; std::getline(lines, raw); ++line) {
    std::istringstream words(WithoutComment(raw));
    std::string word;
    if (!(words >> word)) continue;
    std::string value;
    if (word == "tempo" || word == "part" || word == "volume" || word == "pan") {
      if (!(words >> value)) Fail(line, word + " needs a value");
      if (word == "part") {
        score.parts.emplace_back().wave = WaveNamed(value, line);
        continue;
      }
      const double v = Number(value, line);
      if (word == "tempo") {
        if (v < 20 || v > 400) Fail(line, "a tempo from 20 to 400");
        score.tempo = v;
        continue;
      }
      if (score.parts.empty()) Fail(line, word + " before any part");
      if (word == "volume" && (v < 0 || v > 1)) Fail(line, "a volume from 0 to 1");
      if (word == "pan" && (v < -1 || v > 1)) Fail(line, "a pan from -1 to 1");
      (word == "volume" ? score.parts.back().volume : score.parts.back().pan) = v;
      continue;
    }
    // Any other line is a run of notes for the latest part.
    if (score.parts.empty()) Fail(line, "notes before any part");
    do ReadNote(word, score.parts.back(), line);
    while (words >> word);
  }
  if (score.parts.empty()) throw EToneError("no part");
  // This is checked after parsing because tempo may appear anywhere, and the last tempo applies to
  // the whole piece.
  for (const TPart& p : score.parts) {
    double beats = 0;
    for (const TNote& n : p.notes) beats += n.beats;
    if (beats * 60 / score.tempo > kMaxSeconds) throw EToneError("longer than ten minutes");
  }
  return score;
}

std::vector<int16_t> Render(const TScore& score) {
  const double seconds_per_beat = 60 / score.tempo;
  double longest = 0;
  for (const TPart& p : score.parts) {
    double beats = 0;
    for (const TNote& n : p.notes) beats += n.beats;
    longest = std::max(longest, beats * seconds_per_beat);
  }
  const size_t frames = size_t(longest * kRate);
  std::vector<double> left(frames), right(frames);
  for (const TPart& p : score.parts) AddPart(p, seconds_per_beat, left, right);
  std::vector<int16_t> out(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    // Parts are summed without scaling, so loud overlaps clip here at full scale.
    out[2 * i] = int16_t(std::lround(std::clamp(left[i], -1.0, 1.0) * 32767));
    out[2 * i + 1] = int16_t(std::lround(std::clamp(right[i], -1.0, 1.0) * 32767));
  }
  return out;
}

}  // namespace mira::tone
