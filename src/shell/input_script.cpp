/*
 * Turns the text of an input script or a recorded session into events and session readings, and
 * plays the events back frame by frame. ParseSessionScript cuts each line into words and offers it
 * first to the text events, then to the fixed-form events, then to the session-only lines; the
 * first parser that accepts the line wins, and a line none accepts ends the parse with an error.
 * TInputPlayer sorts the events by frame and keeps a cursor, so successive Deliver calls with
 * rising frames hand each event on once, in script order within a frame.
 */
#include "shell/input_script.h"

#include <algorithm>
#include <charconv>

#include "platform/window_events.h"
#include "scene/mira_base_list.h"

namespace mira {

namespace {

// Blanks, tabs and CR all separate words, and a run of them gives no empty word, so "  5 move\r"
// yields "5" and "move" and a CRLF file parses like an LF one.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// True only when the whole word is a number in [low, high]: "12x" fails because parsing stops
// before the x, and "" and "+5" fail too.
template <typename T>
bool Number(std::string_view w, T low, T high, T& out, int base = 10) {
  auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), out, base);
  return ec == std::errc() && p == w.data() + w.size() && !w.empty() && out >= low && out <= high;
}

// Tried in order: a key name, a single letter or digit (lower case folded, so "a" gives 65), then
// 0x hex, then decimal, both held to 0..255; a lone "5" is the key '5' (53), not code 5.
bool KeyCode(std::string_view w, int32_t& vk) {
  for (const TKeyName& n : KeyNames())
    if (w == n.name) return vk = n.vk, true;
  if (w.size() == 1 && ((w[0] >= '0' && w[0] <= '9') || (w[0] >= 'A' && w[0] <= 'Z') || (w[0] >= 'a' && w[0] <= 'z'))) {
    vk = w[0] >= 'a' ? w[0] - 'a' + 'A' : w[0];
    return true;
  }
  if (w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X')) return Number<int32_t>(w.substr(2), 0, 255, vk, 16);
  return Number<int32_t>(w, 0, 255, vk);
}

// Positions beyond any screen are surely mistakes in the script.
constexpr int32_t kMaxCoord = 1 << 20;

// Every branch checks all its words before it pushes anything, so a rejected line adds no events;
// the frame must be a decimal from 0 up.
bool ParseEvent(const std::vector<std::string_view>& w, std::vector<TInputEvent>& out) {
  using K = TInputEvent::Kind;
  TInputEvent e;
  if (w.size() < 2 || !Number<int64_t>(w[0], 0, INT64_MAX, e.frame)) return false;
  std::string_view verb = w[1];
  size_t argc = w.size() - 2;
  auto point = [&](TInputEvent& ev) {
    return Number<int32_t>(w[2], -kMaxCoord, kMaxCoord, ev.x) && Number<int32_t>(w[3], -kMaxCoord, kMaxCoord, ev.y);
  };
  // The optional button word at index i: absent means left; present, it must be the last word and
  // read left or right, so "7 up right x" is rejected.
  auto button = [&](size_t i, bool& right) {
    if (w.size() <= i) return right = false, true;
    if (w.size() != i + 1) return false;
    if (w[i] == "left" || w[i] == "right") return right = w[i] == "right", true;
    return false;
  };
  // One line becomes Move, Down and Up in the same frame; right is set only after the Move is
  // pushed, so that Move always has it false.
  if (verb == "move" || verb == "click" || verb == "rclick") {
    if (argc != 2 || !point(e)) return false;
    e.kind = K::Move;
    out.push_back(e);
    if (verb == "move") return true;
    e.right = verb == "rclick";
    e.kind = K::Down;
    out.push_back(e);
    e.kind = K::Up;
    out.push_back(e);
    return true;
  }
  if (verb == "press" || verb == "release") {
    if (!button(2, e.right)) return false;
    e.kind = verb == "press" ? K::Down : K::Up;
    out.push_back(e);
    return true;
  }
  // "none" becomes -1, a menu closed without a choice.
  if (verb == "menu") {
    if (argc != 1) return false;
    e.kind = K::Menu;
    if (w[2] == "none")
      e.vk = -1;
    else if (!KeyCode(w[2], e.vk))
      return false;
    out.push_back(e);
    return true;
  }
  if (verb == "down") {
    // Two or three arguments: button(4, ...) rejects a fourth word because the button word must
    // then be the last one.
    if (argc < 2 || !point(e) || !button(4, e.right)) return false;
    e.kind = K::Move;
    out.push_back(e);
    e.kind = K::Down;
    out.push_back(e);
    return true;
  }
  if (verb == "up") {
    if (!button(2, e.right)) return false;
    e.kind = K::Up;
    out.push_back(e);
    return true;
  }
  if (verb == "wheel") {
    if (argc != 1 || (w[2] != "up" && w[2] != "down")) return false;
    e.kind = K::Wheel;
    // The right flag is reused: true means one step down.
    e.right = w[2] == "down";
    out.push_back(e);
    return true;
  }
  if (verb == "key" || verb == "keyup" || verb == "shortcut") {
    if (argc != 1 || !KeyCode(w[2], e.vk)) return false;
    e.kind = verb == "key" ? K::Key : verb == "keyup" ? K::KeyUp : K::Shortcut;
    out.push_back(e);
    return true;
  }
  if (verb == "focus") {
    if (argc != 1 || (w[2] != "on" && w[2] != "off")) return false;
    e.kind = K::Focus;
    // The right flag is reused: true means the focus is gained.
    e.right = w[2] == "on";
    out.push_back(e);
    return true;
  }
  return false;
}

// "<frame> text TEXT" and "<frame> compose [TEXT]": the text is the rest of the line after the
// blank that follows the verb, kept as it stands (blanks included, a final CR left out).
bool ParseTextEvent(std::string_view line, const std::vector<std::string_view>& w, std::vector<TInputEvent>& out) {
  using K = TInputEvent::Kind;
  TInputEvent e;
  if (w.size() < 2 || (w[1] != "text" && w[1] != "compose") || !Number<int64_t>(w[0], 0, INT64_MAX, e.frame))
    return false;
  e.kind = w[1] == "text" ? K::Text : K::Compose;
  // w[1] views into line, so the pointer difference gives where the verb ends; the one character
  // after it, the separating blank, is skipped and the rest kept whole, so "3 text  hi" gives "
  // hi".
  size_t at = size_t(w[1].data() - line.data()) + w[1].size();
  std::string_view rest = at < line.size() ? line.substr(at + 1) : std::string_view();
  if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
  // A verb that ends the line gives empty text: a compose accepts that as stopping, a text is
  // rejected.
  if (e.kind == K::Text && rest.empty()) return false;
  e.text = std::string(rest);
  out.push_back(std::move(e));
  return true;
}

// Hexadecimal 64-bit hashes of checkpoints.
bool Hash(std::string_view w, uint64_t& out) { return Number<uint64_t>(w, 0, UINT64_MAX, out, 16); }

// The lines only a recorded session has; false when the line is none of them.
bool ParseSessionLine(std::string_view line, const std::vector<std::string_view>& w, TSessionScript& s) {
  // Exactly two words; the flag is set inside the condition, only after the number parses, and a
  // later seed line overwrites an earlier one.
  if (w[0] == "seed") return w.size() == 2 && Number<uint32_t>(w[1], 0, UINT32_MAX, s.seed) && (s.has_seed = true);
  if (w[0] == "arg") {
    if (w.size() < 2) return false;
    // The argument runs from the second word to the line's end with trailing blanks and CR
    // trimmed, so inner blanks survive: "arg  a b " gives "a b".
    const size_t at = size_t(w[1].data() - line.data());
    std::string_view rest = line.substr(at);
    while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
    s.args.emplace_back(rest);
    return true;
  }
  int64_t frame = 0;
  if (w.size() < 2 || !Number<int64_t>(w[0], 0, INT64_MAX, frame)) return false;
  const std::string_view verb = w[1];
  if (verb == "time") {
    TSessionScript::Times t{frame, {}};
    for (size_t i = 2; i < w.size(); ++i) {
      uint32_t v = 0;
      if (!Number<uint32_t>(w[i], 0, UINT32_MAX, v)) return false;
      t.values.push_back(v);
    }
    s.times.push_back(std::move(t));
    return true;
  }
  // Tick and date lines check their frame but keep only their order, not the frame.
  if (verb == "tick") {
    uint32_t v = 0;
    if (w.size() != 3 || !Number<uint32_t>(w[2], 0, UINT32_MAX, v)) return false;
    s.ticks.push_back(v);
    return true;
  }
  if (verb == "date") {
    if (w.size() != 9) return false;
    // Seven fields, each 0..9999, so the line has exactly nine words.
    std::vector<int32_t> fields(7);
    for (size_t i = 0; i < 7; ++i)
      if (!Number<int32_t>(w[2 + i], 0, 9999, fields[i])) return false;
    s.dates.push_back(std::move(fields));
    return true;
  }
  if (verb == "check") {
    TSessionScript::Check c{frame, 0, 0};
    if (w.size() != 4 || !Hash(w[2], c.vars) || !Hash(w[3], c.picture)) return false;
    s.checks.push_back(c);
    return true;
  }
  if (verb == "end") {
    if (w.size() != 2) return false;
    s.end_frame = frame;
    return true;
  }
  return false;
}

}  // namespace

const std::vector<TKeyName>& KeyNames() {
  static const std::vector<TKeyName> names = [] {
    std::vector<TKeyName> n = {{"back", 8},      {"backspace", 8}, {"tab", 9},      {"return", 13},  {"enter", 13},
                               {"shift", 16},    {"control", 17},  {"ctrl", 17},    {"alt", 18},     {"pause", 19},
                               {"escape", 27},   {"esc", 27},      {"space", 32},   {"pageup", 33},  {"pagedown", 34},
                               {"end", 35},      {"home", 36},     {"left", 37},    {"up", 38},      {"right", 39},
                               {"down", 40},     {"insert", 45},   {"delete", 46}};
    static const char* const f[] = {"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12"};
    for (int i = 0; i < 12; ++i) n.push_back({f[i], 112 + i});
    return n;
  }();
  return names;
}

std::string KeyText(int32_t vk) {
  // Letters and digits come first and are written as themselves; among names the first match wins,
  // giving "back" for 8, "return" for 13 and "escape" for 27.
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return std::string(1, char(vk));
  for (const TKeyName& n : KeyNames())
    if (n.vk == vk) return n.name;
  // In hex: a lone decimal digit would read back as that digit's key.
  static const char* hex = "0123456789ABCDEF";
  return std::string("0x") + hex[(vk >> 4) & 15] + hex[vk & 15];
}

bool ParseSessionScript(std::string_view text, TSessionScript& out, std::string& error) {
  // out starts empty on each call; when a line fails it keeps what earlier lines gave.
  out = TSessionScript();
  int line_no = 0;
  while (!text.empty()) {
    ++line_no;
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    std::vector<std::string_view> w = Words(line);
    if (w.empty() || w[0][0] == '#') continue;
    // Text events go first because their text may hold blanks that the other parsers would count
    // as extra words.
    if (!ParseTextEvent(line, w, out.events) && !ParseEvent(w, out.events) && !ParseSessionLine(line, w, out)) {
      error = "line " + std::to_string(line_no) + ": not an input event: " + std::string(line);
      return false;
    }
  }
  return true;
}

bool ParseInputScript(std::string_view text, std::vector<TInputEvent>& out, std::string& error) {
  TSessionScript session;
  out.clear();
  if (!ParseSessionScript(text, session, error)) return false;
  out = std::move(session.events);
  return true;
}

TInputPlayer::TInputPlayer(std::vector<TInputEvent> events) : events_(std::move(events)) {
  // Stable, so events of one frame keep their script order and a click's Move, Down and Up stay in
  // that order.
  std::stable_sort(events_.begin(), events_.end(),
                   [](const TInputEvent& a, const TInputEvent& b) { return a.frame < b.frame; });
}

void TInputPlayer::Deliver(int64_t frame, TMiraBaseList& scene) {
  // Only the mouse, wheel and key routes are set, so Focus, Shortcut, Menu, Text and Compose
  // events are used up here without effect.
  platform::WindowEvents to;
  to.mouse_move = [&scene](int32_t x, int32_t y) { scene.MouseMove(x, y); };
  to.mouse_down = [&scene](bool left) { scene.MouseDown(left); };
  to.mouse_up = [&scene](bool left) { scene.MouseUp(left); };
  to.wheel = [&scene](bool down) { scene.Wheel(down); };
  to.key_down = [&scene](int32_t vk) { scene.KeyDown(vk); };
  to.key_up = [&scene](int32_t vk) { scene.KeyUp(vk); };
  Deliver(frame, to);
}

void TInputPlayer::Deliver(int64_t frame, const platform::WindowEvents& to) {
  using K = TInputEvent::Kind;
  // Each event whose frame is not above the given one is consumed once, even when its route is
  // unset; a frame lower than an earlier call's delivers nothing.
  for (; next_ < events_.size() && events_[next_].frame <= frame; ++next_) {
    const TInputEvent& e = events_[next_];
    switch (e.kind) {
      case K::Move:
        if (to.mouse_move) to.mouse_move(e.x, e.y);
        break;
      case K::Down:
        if (to.mouse_down) to.mouse_down(!e.right);
        break;
      case K::Up:
        if (to.mouse_up) to.mouse_up(!e.right);
        break;
      case K::Wheel:
        if (to.wheel) to.wheel(e.right);
        break;
      case K::Key:
        if (to.key_down) to.key_down(e.vk);
        break;
      case K::KeyUp:
        if (to.key_up) to.key_up(e.vk);
        break;
      case K::Focus:
        if (to.activate) to.activate(e.right);
        break;
      case K::Shortcut:
        if (to.shortcut) to.shortcut(e.vk);
        break;
      case K::Menu:
        if (to.menu_chosen) to.menu_chosen(e.vk);
        break;
      case K::Text:
        if (to.text) to.text(e.text);
        break;
      case K::Compose:
        if (to.composition) to.composition(e.text);
        break;
    }
  }
}

}  // namespace mira
