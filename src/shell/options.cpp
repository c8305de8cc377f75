/*
 * Turns the command line into TShellOptions and supplies the help and version texts.
 * ParseShellOptions walks the words once from fresh defaults: flags set a field, options with a
 * value take the following word, "--" makes everything after it a game argument, and any other
 * word not starting with "-" is one too. The first bad word stops the parse with a message in
 * error; conflicts between options are checked only after every word was read.
 */
#include "shell/options.h"

#include <charconv>
#include <cstddef>
#include <cstdint>

#ifndef MIRA_VERSION
// The build may define the version; otherwise it reads "0".
#define MIRA_VERSION "0"
#endif

namespace mira {

namespace {

// The longest a frame may last: a longer gap is not counted as game time, so no frame would run.
constexpr int32_t kMaxFrameMs = 3000;

// The whole text must be a decimal in [low, high]: "", "+5" and "12 " are rejected.
bool ParseNumber(const std::string& text, int64_t low, int64_t high, int64_t& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end && !text.empty() && out >= low && out <= high;
}

// The four names and the numbers 1, 2, 6 and 7 are the only answers; 3 to 5 lie inside 1..7 yet
// are refused.
bool ParseAnswer(const std::string& text, int32_t& out) {
  static const struct {
    const char* name;
    int32_t value;
  } kNames[] = {{"ok", 1}, {"cancel", 2}, {"yes", 6}, {"no", 7}};
  for (const auto& n : kNames)
    if (text == n.name) return out = n.value, true;
  int64_t v = 0;
  if (!ParseNumber(text, 1, 7, v) || (v > 2 && v < 6)) return false;
  out = int32_t(v);
  return true;
}

}  // namespace

bool ParseShellOptions(const std::vector<std::string>& argv, TShellOptions& out, std::string& error) {
  // Reset first; a repeated option keeps its last value, while --cdrom and plain arguments
  // accumulate.
  out = TShellOptions();
  for (size_t i = 0; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    // Takes the next word whatever it is, so "--trace --headless" names a trace file "--headless"
    // and does not set headless.
    auto value = [&](std::string& v) {
      if (i + 1 >= argv.size()) {
        error = a + " needs a value";
        return false;
      }
      v = argv[++i];
      return true;
    };
    std::string v;
    int64_t n = 0;
    if (a == "--headless") {
      out.headless = true;
    } else if (a == "--help" || a == "-h") {
      out.help = true;
    } else if (a == "--version") {
      out.version = true;
    } else if (a == "--frames") {
      if (!value(v)) return false;
      // Zero is a valid count.
      if (!ParseNumber(v, 0, INT64_MAX, n)) return error = "--frames takes a count of frames, not " + v, false;
      out.frames = n;
    } else if (a == "--frame-ms") {
      if (!value(v)) return false;
      // The bound is the same 3000 ms as TFormView::kMaxFrameGap.
      if (!ParseNumber(v, 1, kMaxFrameMs, n)) return error = "--frame-ms takes 1 to 3000 ms, not " + v, false;
      out.frame_ms = int32_t(n);
    } else if (a == "--answer") {
      if (!value(v)) return false;
      // out.answer is written only when ParseAnswer succeeds.
      if (!ParseAnswer(v, out.answer)) return error = "--answer takes ok, cancel, yes, no or 1, 2, 6, 7, not " + v, false;
    } else if (a == "--screenshot") {
      // An empty word is stored as given, and the later empty() checks then read it as not given.
      if (!value(out.screenshot)) return false;
    } else if (a == "--input") {
      if (!value(out.input)) return false;
    } else if (a == "--record") {
      if (!value(out.record)) return false;
    } else if (a == "--replay") {
      if (!value(out.replay)) return false;
    } else if (a == "--lint") {
      if (!value(out.lint)) return false;
    } else if (a == "--dump-vars") {
      if (!value(out.dump_vars)) return false;
    } else if (a == "--trace") {
      if (!value(out.trace)) return false;
    } else if (a == "--audio-out") {
      if (!value(out.audio_out)) return false;
    } else if (a == "--fullscreen") {
      out.fullscreen = true;
    } else if (a == "--scale") {
      if (!value(v)) return false;
      // A number clears scale_fit but fit leaves scale as it was, so "--scale 2 --scale fit" keeps
      // scale 2 with scale_fit set.
      if (v == "fit") {
        out.scale_fit = true;
      } else if (ParseNumber(v, 1, 8, n)) {
        out.scale = int32_t(n);
        out.scale_fit = false;
      } else {
        return error = "--scale takes 1 to 8 or fit, not " + v, false;
      }
    } else if (a == "--cdrom") {
      if (!value(v)) return false;
      // Each --cdrom adds one more root, in order.
      out.cdrom.push_back(v);
    } else if (a == "--save-dir") {
      if (!value(v)) return false;
      out.save_dir = v;
    } else if (a == "--") {
      // Words after "--" are arguments even when they start with "-".
      out.args.insert(out.args.end(), argv.begin() + std::ptrdiff_t(i) + 1, argv.end());
      break;
    } else if (a.size() > 1 && a[0] == '-') {
      error = "unknown option " + a;
      return false;
    } else {
      out.args.push_back(a);
    }
  }
  // Checked after the loop, so the order of the options does not matter; --input with --record is
  // allowed.
  if (!out.replay.empty() && !out.input.empty()) return error = "--replay and --input cannot go together", false;
  if (!out.replay.empty() && !out.record.empty()) return error = "--replay and --record cannot go together", false;
  return true;
}

// Plain text, not derived from the parser, so a new option needs its line added here as well.
std::string ShellHelpText() {
  return "usage: miraplayer [options] [GAME_FOLDER | /config | PROGRAM_FILE_WITH_ARCHIVE] [MORE_FOLDERS...]\n"
         "  --headless              no window and no audio device; deterministic clock\n"
         "  --frames N              stop after N frames (default: when the game ends)\n"
         "  --frame-ms MS           the fixed frame time of the headless clock, 1..3000 (default 16)\n"
         "  --screenshot FILE.png   save the presented picture when the run ends\n"
         "  --input FILE            scripted input, one event a line: \"<frame> move|click|rclick|down|up|press|\n"
         "                          release|wheel|key|keyup|focus|shortcut|menu|text|compose ...\" (see the\n"
         "                          README)\n"
         "  --record FILE           write the session as it is played: input, clock and seeds\n"
         "  --replay FILE           play a recorded session again (in a window or headless); says\n"
         "                          where the replay diverges from the recording\n"
         "  --lint GAME             check a game's pages, labels and files without running it;\n"
         "                          exits 1 when it found problems\n"
         "  --dump-vars FILE        when the run ends, every script variable as JSON lines\n"
         "  --trace FILE            the interpreter's trace lines\n"
         "  --audio-out FILE.wav    the run's whole mix rendered into a WAV file (44.1 kHz, 16-bit\n"
         "                          stereo) in step with the game clock, the same on every run\n"
         "  --answer N              headless: the button every message box answers (ok, cancel, yes, no;\n"
         "                          default: its default button)\n"
         "  --scale N|fit           the window at N times the game's size (1..8), or as large as fits\n"
         "  --fullscreen            full screen at the desktop's mode, the game scaled to fit\n"
         "  --cdrom DIR             a folder that stands in for a CD-ROM drive (may be repeated)\n"
         "  --save-dir DIR          keep save.dat there (default: the game folder, or, when that\n"
         "                          cannot be written, $XDG_DATA_HOME/miraplayer/<game folder name>/)\n"
         "  --help, --version\n"
         "Without --headless the game runs in a window (--frames and --screenshot work there too);\n"
         "there Alt+Enter switches full screen, Alt+1..4 set the pace (x1, x4, x8, no wait),\n"
         "Alt+5..8 draw every 1st, 2nd, 4th or 10th frame, and Ctrl+right click opens that menu.\n"
         "Without a game folder the program's own folder is the game folder. A headless run exits 0\n"
         "when the game ended normally and 1 when it ended on an error message.\n"
         "/config opens the sound settings dialog instead of a game; OK writes game.ini beside the\n"
         "program (with --headless it takes --input and closes when the script has no more).\n";
}

std::string ShellVersionText() { return std::string("miraplayer ") + MIRA_VERSION + "\n"; }

}  // namespace mira
