/*
 * Reads and writes the project settings text. BuildProject tokenizes each source line and
 * dispatches on its lowercased first word. It refuses any key given twice, except var and
 * folder_disc, and prefixes every EBuildError with "file:line". DumpProject writes the same keys
 * back in a fixed order, and DumpProjectJson gives one JSON object. ProjectBytes serialises a
 * project through SaveToStream. WriteInstallDat writes the install file, whose fields are all
 * fixed except the disc number, title and complete flag.
 */
#include "project_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "args.h"
#include "expr_decompiler.h"
#include "build_error.h"
#include "common/cp932.h"
#include "data/encodings.h"
#include "json.h"
#include "lexer.h"
#include "names.h"

namespace mira::build {
namespace {

bool ParseBool(std::span<const TToken> v, const char* what) {
  // Matching is case-insensitive and needs exactly one token, so "TRUE" is accepted and "true
  // false" is not.
  if (v.size() == 1 && v[0].kind == TToken::Name && SameText(v[0].text, "true")) return true;
  if (v.size() == 1 && v[0].kind == TToken::Name && SameText(v[0].text, "false")) return false;
  throw EBuildError(std::string(what) + " takes true or false");
}

long double ParseReal(std::span<const TToken> v) {
  // Accepts one number token with an optional leading "-". An Int goes through ParseInt over the
  // whole span, so "-3" gives -3. A Real is read with strtold and negated, so "-2.5" gives -2.5.
  bool negative = v.size() == 2 && v[0].kind == TToken::Punct && v[0].text == "-";
  if (v.size() != size_t(negative ? 2 : 1) || (v.back().kind != TToken::Real && v.back().kind != TToken::Int))
    throw EBuildError("a real variable takes a number");
  if (v.back().kind == TToken::Int) return ParseInt(v, "a real variable");
  long double x = std::strtold(v.back().text.c_str(), nullptr);
  return negative ? -x : x;
}

void Variable(std::span<const TToken> t, TProjectFile& p) {
  // var KIND NAME [= VALUE]
  if (t.size() < 2) throw EBuildError("var takes a kind and a name");
  TInitialVariable v;
  // A kind is either a number 0..255 or a word known to KindFromWord. The switch below gives kinds
  // 1 to 4 a value and allows none for any other kind.
  if (t[0].kind == TToken::Int) {
    int32_t k = ParseInt(t.subspan(0, 1), "a variable kind");
    if (k < 0 || k > 255) throw EBuildError("a variable kind is a byte");
    v.kind = uint8_t(k);
  } else {
    int k = t[0].kind == TToken::Name ? KindFromWord(t[0].text) : -1;
    if (k < 0) throw EBuildError("a variable kind is int, real, bool, str or a number");
    v.kind = uint8_t(k);
  }
  v.name = ParseString(t.subspan(1, 1), "a variable name");
  std::span<const TToken> rest = t.subspan(2);
  bool has_value = !rest.empty();
  if (has_value) {
    // An "=" must be followed by at least one token. "var int x =" fails here rather than storing
    // 0.
    if (rest[0].kind != TToken::Punct || rest[0].text != "=" || rest.size() < 2) throw EBuildError("expected \"= value\"");
    rest = rest.subspan(1);
  }
  switch (v.kind) {
    case 1: v.int_value = has_value ? ParseInt(rest, "an int variable") : 0; break;
    case 2: v.float_value = has_value ? ParseReal(rest) : 0; break;
    case 3:
      // The form "bool(N)" is four tokens with N third, and stores bytes above 1. For example,
      // "bool(2)" stores 2, which DumpProject writes back in the same form.
      if (has_value && rest.size() == 4 && rest[0].kind == TToken::Name && SameText(rest[0].text, "bool")) {
        int32_t b = ParseInt(rest.subspan(2, 1), "bool(...)");
        if (b < 0 || b > 255) throw EBuildError("bool(...) takes a byte");
        v.bool_value = uint8_t(b);
      } else {
        v.bool_value = has_value ? ParseBool(rest, "a bool variable") : 0;
      }
      break;
    case 4: v.str_value = has_value ? ParseString(rest, "a str variable") : std::string(); break;
    default:
      // Kinds other than 1 to 4 may be declared but take no "= value".
      if (has_value) throw EBuildError("a variable of kind " + std::to_string(v.kind) + " has no value");
  }
  p.variables.push_back(std::move(v));
}

}  // namespace

TProjectSource BuildProject(std::string_view text, const std::string& file) {
  TProjectSource src;
  TProjectFile& p = src.project;
  // These defaults hold whenever the text leaves the setting out. DumpProject writes every
  // setting, so dumped text never depends on them.
  p.sleep = true;  // new projects let the frame loop sleep between frames
  p.streaming_extensions = ".wav.wma.ogg.mid";
  p.title = "情報";
  p.disc_prompt = "ディスク%dを入れてから[OK]をクリックしてください";
  p.quit_text = "終了します";
  // Keys are stored lowercased, so "Title" after "title" counts as a repeat.
  std::set<std::string> seen;
  int number = 0;
  for (std::string_view line : SourceLines(text)) {
    ++number;
    try {
      TTokens t = Tokenize(line);
      if (t.empty()) continue;
      if (t[0].kind != TToken::Name) throw EBuildError("expected a setting name");
      std::string key = LowerCase(t[0].text);
      std::span<const TToken> v = std::span<const TToken>(t).subspan(1);
      if (key != "var" && key != "folder_disc" && !seen.insert(key).second)
        throw EBuildError("\"" + t[0].text + "\" is given twice");
      // Splits at top-level commas and needs exactly two parts. For example, "screen 640, 480"
      // sets width 640 and height 480.
      auto pair = [&](int32_t& a, int32_t& b) {
        auto parts = SplitTopLevel(v);
        if (parts.size() != 2) throw EBuildError(key + " takes two numbers: width, height");
        a = ParseInt(parts[0], key.c_str());
        b = ParseInt(parts[1], key.c_str());
      };
      if (key == "version") {
        p.version = ParseInt(v, "version");
        if (p.version < 100 || p.version > kMaxProjectVersion) throw EBuildError("version must be 100..109");
      } else if (key == "title") p.title = ParseString(v, "title");
      else if (key == "screen") pair(p.screen_width, p.screen_height);
      else if (key == "fullscreen") pair(p.full_width, p.full_height);
      else if (key == "start") p.start_page = ParseString(v, "start");
      else if (key == "registry_key") p.cd_registry_key = ParseString(v, "registry_key");
      else if (key == "image_key") p.image_key = ParseInt(v, "image_key");
      else if (key == "status_save") p.status_save = ParseBool(v, "status_save");
      else if (key == "sleep") p.sleep = ParseBool(v, "sleep");
      else if (key == "streaming") p.streaming_extensions = ParseString(v, "streaming");
      else if (key == "disc_prompt") p.disc_prompt = ParseString(v, "disc_prompt");
      else if (key == "quit_text") p.quit_text = ParseString(v, "quit_text");
      else if (key == "var") Variable(v, p);
      else if (key == "folder_disc") {
        auto parts = SplitTopLevel(v);
        if (parts.size() != 2) throw EBuildError("folder_disc takes a folder and a disc number");
        p.folder_discs.push_back({ParseString(parts[0], "folder_disc"), ParseInt(parts[1], "folder_disc")});
      } else if (key == "install") {
        // "install none" turns off writing the install file. Otherwise the text gives a disc
        // number, optionally followed by "complete=BOOL".
        if (v.size() == 1 && v[0].kind == TToken::Name && SameText(v[0].text, "none")) {
          src.install.write = false;
        } else {
          auto parts = SplitTopLevel(v);
          if (parts.empty() || parts.size() > 2) throw EBuildError("install takes a disc number [, complete=false]");
          src.install.disc = ParseInt(parts[0], "install");
          if (parts.size() == 2) {
            std::span<const TToken> c = parts[1];
            // The word "complete" matches in any case, while "=" must be exact.
            if (c.size() < 3 || !SameText(c[0].text, "complete") || c[1].text != "=")
              throw EBuildError("install takes a disc number [, complete=false]");
            src.install.complete = ParseBool(c.subspan(2), "complete");
          }
        }
      } else {
        throw EBuildError("unknown project setting \"" + t[0].text + "\"");
      }
    } catch (const EBuildError& e) {
      // Line numbers count from 1 and include blank and comment lines, because number is increased
      // before the empty-line check.
      throw EBuildError(file + ":" + std::to_string(number) + ": " + e.what());
    }
  }
  // The start page is checked after all lines, so this error names the file but no line.
  if (p.start_page.empty()) throw EBuildError(file + ": the project needs a start page (start \"NAME.msb\")");
  return src;
}

// Each setting is written once, including ones that hold their defaults, so BuildProject accepts
// the result without a repeat error.
std::string DumpProject(const TProjectFile& p) {
  std::string o;
  auto line = [&](const std::string& s) { o += s + "\n"; };
  line("version " + std::to_string(p.version));
  line("title " + QuoteCp932(p.title));
  line("screen " + std::to_string(p.screen_width) + ", " + std::to_string(p.screen_height));
  line("fullscreen " + std::to_string(p.full_width) + ", " + std::to_string(p.full_height));
  line("start " + QuoteCp932(p.start_page));
  line("registry_key " + QuoteCp932(p.cd_registry_key));
  line("image_key " + std::to_string(p.image_key));
  line(std::string("status_save ") + (p.status_save ? "true" : "false"));
  line(std::string("sleep ") + (p.sleep ? "true" : "false"));
  line("streaming " + QuoteCp932(p.streaming_extensions));
  line("disc_prompt " + QuoteCp932(p.disc_prompt));
  line("quit_text " + QuoteCp932(p.quit_text));
  for (const TInitialVariable& v : p.variables) {
    const char* word = KindWord(v.kind);
    std::string name = NameToText(v.name);
    // When NameToText gives empty text, the name is written as a quoted CP932 string instead.
    std::string s = "var " + (word ? std::string(word) : std::to_string(v.kind)) + " " + (name.empty() ? QuoteCp932(v.name) : name);
    switch (v.kind) {
      case 1: s += " = " + std::to_string(v.int_value); break;
      case 2: s += " = " + RealText(v.float_value); break;
      // Bool bytes 0 and 1 are written as false and true, and any other byte as bool(N), so
      // Variable reads back the same byte.
      case 3: s += v.bool_value <= 1 ? (v.bool_value ? " = true" : " = false") : " = bool(" + std::to_string(v.bool_value) + ")"; break;
      case 4: s += " = " + QuoteCp932(v.str_value); break;
      // Other kinds get no value, matching Variable's refusal of a value for them.
      default: break;
    }
    line(s);
  }
  for (const TFolderDisc& fd : p.folder_discs) line("folder_disc " + QuoteCp932(fd.folder) + ", " + std::to_string(fd.disc));
  return o;
}

std::string DumpProjectJson(const TProjectFile& p) {
  std::string o = "{\"version\": " + std::to_string(p.version) + ", \"title\": " + JsonText(p.title) +
                  ", \"screen\": [" + std::to_string(p.screen_width) + ", " + std::to_string(p.screen_height) +
                  "], \"fullscreen\": [" + std::to_string(p.full_width) + ", " + std::to_string(p.full_height) +
                  "], \"start\": " + JsonText(p.start_page) + ", \"registry_key\": " + JsonText(p.cd_registry_key) +
                  ", \"image_key\": " + std::to_string(p.image_key) +
                  ", \"status_save\": " + (p.status_save ? "true" : "false") + ", \"sleep\": " + (p.sleep ? "true" : "false") +
                  ", \"streaming\": " + JsonText(p.streaming_extensions) + ", \"disc_prompt\": " + JsonText(p.disc_prompt) +
                  ", \"quit_text\": " + JsonText(p.quit_text) + ", \"variables\": [";
  for (size_t i = 0; i < p.variables.size(); ++i) {
    const TInitialVariable& v = p.variables[i];
    std::string value = "null";
    if (v.kind == 1) value = std::to_string(v.int_value);
    else if (v.kind == 2) value = std::isfinite(v.float_value) ? RealText(v.float_value) : JsonString(RealText(v.float_value));
    else if (v.kind == 3) value = std::to_string(v.bool_value);
    else if (v.kind == 4) value = JsonText(v.str_value);
    o += (i ? ", " : "") + std::string("{\"kind\": ") + std::to_string(v.kind) + ", \"name\": " + JsonText(v.name) +
         ", \"value\": " + value + "}";
  }
  o += "], \"folder_discs\": [";
  for (size_t i = 0; i < p.folder_discs.size(); ++i)
    o += (i ? ", " : "") + std::string("{\"folder\": ") + JsonText(p.folder_discs[i].folder) +
         ", \"disc\": " + std::to_string(p.folder_discs[i].disc) + "}";
  // The object ends with a newline, giving one JSON line per project.
  return o + "]}\n";
}

std::string ProjectBytes(const TProjectFile& project) {
  TMemoryStream m;
  project.SaveToStream(m);
  return std::string(reinterpret_cast<const char*>(m.Memory()), size_t(m.GetSize()));
}

// The order of these writes is the file layout. Apart from disc, title and complete, every field
// is written as an empty string, false or 0.
void WriteInstallDat(TStream& s, const TInstallSettings& settings, const std::string& title) {
  s.Write("is107", 5);
  StreamWriteInt(s, settings.disc);
  StreamWriteStr(s, title);
  for (int i = 0; i < 3; ++i) StreamWriteStr(s, "");  // installer settings
  StreamWriteBool(s, false);
  StreamWriteStr(s, "");
  StreamWriteBool(s, false);
  StreamWriteInt(s, 0);  // no groups of numbers
  StreamWriteStr(s, "");
  StreamWriteInt(s, 0);
  StreamWriteBool(s, false);
  StreamWriteBool(s, false);
  StreamWriteStr(s, "");
  StreamWriteStr(s, "");
  // Writes 32 zero bytes directly, not through the stream's number writers.
  const std::string numbers(4 * 8, '\0');  // four 8-byte numbers
  s.Write(numbers.data(), int64_t(numbers.size()));
  StreamWriteBool(s, false);
  StreamWriteBool(s, false);
  StreamWriteInt(s, 0);  // no strings
  StreamWriteBool(s, settings.complete);
  StreamWriteBool(s, false);
  StreamWriteBool(s, false);
  StreamWriteInt(s, 0);
  StreamWriteStr(s, "");
}

}  // namespace mira::build
