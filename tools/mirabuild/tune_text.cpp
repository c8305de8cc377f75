/*
 * Compiles tune text, line by line, into a format-1 standard MIDI file. TTuneBuilder holds the
 * open track's events and clock, and each event records its tick and a tie-break rank. Closing a
 * track sorts its events, turns ticks into delta times and wraps them in an MTrk chunk. Finish
 * closes the last track and puts the MThd header, with the track count and division, in front of
 * the chunks.
 */
#include "tune_text.h"

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <vector>

#include "build_error.h"

namespace mira::build {

namespace {

struct TTuneEvent {
  uint32_t tick;
  uint32_t order;  // note-offs go before note-ons of the same tick
  std::string bytes;
};

// Big-endian in the low `bytes` bytes: Be(500000, 3) gives 07 A1 20.
std::string Be(uint32_t v, int bytes) {
  std::string s;
  for (int i = bytes - 1; i >= 0; --i) s.push_back(char(v >> (8 * i)));
  return s;
}

// A MIDI variable-length quantity, seven bits per byte, with the high bit set on every byte but
// the last: 200 becomes 81 48.
std::string Vlq(uint32_t v) {
  std::string s(1, char(v & 0x7f));
  while (v >>= 7) s.insert(s.begin(), char(0x80 | (v & 0x7f)));
  return s;
}

// Rank 0 (note-offs, tempo) sorts before 1 (program, control) and 2 (note-ons), so a note that
// ends where the next begins is released first. The stable sort keeps the insertion order of ties.
// The end-of-track event goes at the track's end time or at the last event, whichever is later.
std::string TrackChunk(std::vector<TTuneEvent> events, uint32_t end) {
  std::stable_sort(events.begin(), events.end(),
                   [](const TTuneEvent& a, const TTuneEvent& b) { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; });
  std::string body;
  uint32_t at = 0;
  for (const TTuneEvent& e : events) {
    body += Vlq(e.tick - at) + e.bytes;
    at = e.tick;
  }
  body += Vlq(std::max(end, at) - at) + std::string("\xff\x2f\x00", 3);
  return "MTrk" + Be(uint32_t(body.size()), 4) + body;
}

class TTuneBuilder {
 public:
  explicit TTuneBuilder(std::string where) : where_(std::move(where)) {}

  void Line(const std::string& text, int line) {
    line_ = line;
    // Everything from the first '#' onward is dropped, and every word after the command must be an
    // integer.
    std::istringstream in(text.substr(0, text.find('#')));
    std::string cmd;
    if (!(in >> cmd)) return;
    std::vector<int64_t> n;
    for (std::string word; in >> word;) n.push_back(Number(word));
    if (cmd == "division") {
      Need(n, 1, 1);
      // The single MThd division applies to all tracks, so it must come before any track.
      if (!tracks_.empty() || open_) Fail("division comes before the first track");
      division_ = uint32_t(Range(n[0], 1, 0x7fff));
    } else if (cmd == "track") {
      Need(n, 0, 0);
      Close();
      open_ = true;
    } else {
      if (!open_) Fail("\"" + cmd + "\" before the first track");
      Event(cmd, n);
    }
  }

  std::string Finish() {
    Close();
    if (tracks_.empty()) Fail("a tune without tracks");
    std::string file = "MThd" + Be(6, 4) + Be(1, 2) + Be(uint32_t(tracks_.size()), 2) + Be(division_, 2);
    for (const std::string& t : tracks_) file += t;
    return file;
  }

 private:
  void Event(const std::string& cmd, const std::vector<int64_t>& n) {
    if (cmd == "tempo") {
      Need(n, 1, 1);
      // Microseconds per quarter note: 120 gives 500000, and the floor of 4 keeps 60000000/4 =
      // 15000000 within the meta event's three bytes.
      Add(0, "\xff\x51\x03" + Be(uint32_t(60000000 / Range(n[0], 4, 1000)), 3));
    } else if (cmd == "program") {
      Need(n, 2, 2);
      Add(1, Msg(0xc0, n[0], {n[1]}));
    } else if (cmd == "control") {
      Need(n, 3, 3);
      Add(1, Msg(0xb0, n[0], {n[1], n[2]}));
    } else if (cmd == "note") {
      Need(n, 4, 4);
      Notes(n[0], n[2], n[3], {n[1]});
    } else if (cmd == "chord") {
      if (n.size() < 4) Fail("chord takes a channel, a velocity, a length and keys");
      Notes(n[0], n[1], n[2], std::vector<int64_t>(n.begin() + 3, n.end()));
    } else if (cmd == "rest") {
      Need(n, 1, 1);
      time_ += uint32_t(Range(n[0], 0, 1 << 20));
    } else {
      Fail("unknown command \"" + cmd + "\"");
    }
  }

  void Notes(int64_t channel, int64_t velocity, int64_t length, const std::vector<int64_t>& keys) {
    // Each key's note-on goes in now with rank 2, and its velocity-0 note-off at time_ + ticks
    // with rank 0. The clock moves on only once, so a chord's keys start and stop together.
    const uint32_t ticks = uint32_t(Range(length, 1, 1 << 20));
    for (int64_t key : keys) {
      Add(2, Msg(0x90, channel, {key, Range(velocity, 1, 127)}));
      events_.push_back({time_ + ticks, 0, Msg(0x80, channel, {key, 0})});
    }
    time_ += ticks;
  }

  std::string Msg(int status, int64_t channel, std::vector<int64_t> data) {
    std::string s(1, char(status | Range(channel, 0, 15)));
    for (int64_t d : data) s.push_back(char(Range(d, 0, 127)));
    return s;
  }

  void Add(uint32_t order, std::string bytes) { events_.push_back({time_, order, std::move(bytes)}); }

  void Close() {
    // The moved-from vector is cleared so the next track starts empty; nothing is written unless a
    // track is open.
    if (open_) tracks_.push_back(TrackChunk(std::move(events_), time_));
    events_.clear();
    time_ = 0;
    open_ = false;
  }

  int64_t Number(const std::string& word) {
    try {
      size_t used = 0;
      // The whole word must be consumed, so "12x" fails, and so does a value outside the long long
      // range.
      const long long v = std::stoll(word, &used);
      if (used == word.size()) return v;
    } catch (const std::exception&) {
    }
    Fail("\"" + word + "\" is not a number");
  }
  int64_t Range(int64_t v, int64_t lo, int64_t hi) {
    if (v < lo || v > hi) Fail(std::to_string(v) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
    return v;
  }
  void Need(const std::vector<int64_t>& n, size_t lo, size_t hi) {
    if (n.size() < lo || n.size() > hi) Fail("wrong number of values");
  }
  [[noreturn]] void Fail(const std::string& why) { throw EBuildError(where_ + ":" + std::to_string(line_) + ": " + why); }

  std::string where_;
  int line_ = 0;
  uint32_t division_ = 480;
  std::vector<std::string> tracks_;
  std::vector<TTuneEvent> events_;
  uint32_t time_ = 0;
  bool open_ = false;
};

}  // namespace

std::string BuildTune(const std::string& text, const std::string& where) {
  TTuneBuilder b(where);
  std::istringstream in(text);
  int line = 0;
  for (std::string s; std::getline(in, s);) b.Line(s, ++line);
  return b.Finish();
}

}  // namespace mira::build
