/*
 * Turns the text form of a film into a TFilmFile and back again. ParseFilmText first splits the
 * lines into sections: the film line opens the header, and each track line opens a new track, so
 * every field is stored by name with its tokens and its line number. Only then is each section
 * handed to VisitHeaderFields or VisitTrackFields with a TAssign visitor. That visitor takes out
 * each field the visit asks for, so any field still left afterwards is one the kind or the version
 * does not store. FilmText sends TPrint through the same visits, so it writes the same field names
 * and order that the parser accepts.
 */
#include "film_text.h"

#include <charconv>
#include <map>

#include "build_error.h"
#include "game_builder.h"
#include "lexer.h"

namespace mira::build {

namespace {

// One field's value tokens, without the name, and the source line they came from, for error
// messages.
struct TFieldText {
  TTokens value;
  size_t line = 0;
};

// The fields of one section (the header or a track) as they were written.
class TSection {
 public:
  std::string name;  // "the film header" or "a KIND track", for messages
  size_t line = 0;
  // A FilmKindOfName result for a track; -1 for the header.
  int32_t kind = -1;
  // Filled by the parser and emptied by TAssign::Take, so whatever remains after a visit was never
  // asked for.
  std::map<std::string, TFieldText> fields;
};

// Writes each field the visit asks about from its text, if the section has it; fields that are not
// given leave the record's value unchanged.
class TAssign : public TFilmFieldVisitor {
 public:
  TAssign(TSection& s, const std::string& source) : s_(s), source_(source) {}
  void Int(const char* name, int32_t& v) override {
    // Every 32-bit value is accepted, including unsigned hexadecimal; see Integer.
    if (const TTokens* t = Take(name)) v = int32_t(Integer(*t, name, INT32_MIN, INT32_MAX));
  }
  void Byte(const char* name, uint8_t& v) override {
    if (const TTokens* t = Take(name)) v = uint8_t(Integer(*t, name, 0, 255));
  }
  void Real(const char* name, double& v) override {
    const TTokens* t = Take(name);
    if (!t) return;
    // A negative number is two tokens, the "-" and the number, because the lexer does not join a
    // sign to its digits: "-1.5" is "-" then Real "1.5".
    const bool neg = t->size() == 2 && (*t)[0].text == "-";
    const TToken& num = (*t)[neg ? 1 : 0];
    if (t->size() != (neg ? 2u : 1u) || (num.kind != TToken::Int && num.kind != TToken::Real)) Fail(name, "a number");
    v = std::stod(num.text) * (neg ? -1 : 1);
  }
  void Str(const char* name, std::string& v, int32_t limit) override {
    const TTokens* t = Take(name);
    if (!t) return;
    if (t->size() != 1 || (*t)[0].kind != TToken::String) Fail(name, "a string");
    // The limit applies to the CP932 bytes, not to the UTF-8 characters in the source.
    if ((*t)[0].text.size() > size_t(limit)) Fail(name, "a shorter string");
    v = (*t)[0].text;
  }
  // Fields the version or the kind does not store.
  void CheckAllUsed() const {
    // Throws on the first leftover field, in name order, so only one unknown field is reported per
    // run.
    for (const auto& [name, f] : s_.fields)
      throw EBuildError(source_ + ":" + std::to_string(f.line) + ": " + s_.name + " has no field \"" + name +
                        "\" in this version");
  }

 private:
  const TTokens* Take(const char* name) {
    auto it = s_.fields.find(name);
    if (it == s_.fields.end()) return nullptr;
    // Copying the field into taken_ before erasing it keeps its line number for Fail.
    taken_ = it->second;
    s_.fields.erase(it);
    return &taken_.value;
  }
  int64_t Integer(const TTokens& t, const char* name, int64_t lo, int64_t hi) {
    const bool neg = t.size() == 2 && t[0].text == "-";
    if (t.size() != (neg ? 2u : 1u) || t[neg ? 1 : 0].kind != TToken::Int) Fail(name, "a whole number");
    const std::string& s = t[neg ? 1 : 0].text;
    int64_t v = 0;
    // "$1F" skips 1 and "0x1F" skips 2, and both read in base 16. Plain "31" reads in base 10. A
    // lone "0x" (size 2) is not treated as hex.
    const size_t skip = s[0] == '$' ? 1 : s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') ? 2 : 0;
    auto [p, ec] = std::from_chars(s.data() + skip, s.data() + s.size(), v, skip ? 16 : 10);
    // Rejects text that from_chars cannot read completely, such as digits that are too long for
    // int64_t.
    if (ec != std::errc() || p != s.data() + s.size()) Fail(name, "a whole number");
    if (neg) v = -v;
    if (v < lo || v > hi) {
      // Colours and other 32-bit fields may be written as unsigned hexadecimal.
      if (hi == INT32_MAX && v >= 0 && v <= int64_t(UINT32_MAX)) return int32_t(uint32_t(v));
      Fail(name, "a number in " + std::to_string(lo) + ".." + std::to_string(hi));
    }
    return v;
  }
  // Reports taken_.line, the line of the field most recently taken, which is the one being
  // checked.
  [[noreturn]] void Fail(const char* name, const std::string& what) {
    throw EBuildError(source_ + ":" + std::to_string(taken_.line) + ": " + name + " must be " + what);
  }
  TSection& s_;
  const std::string& source_;
  TFieldText taken_;
};

class TPrint : public TFilmFieldVisitor {
 public:
  explicit TPrint(std::string indent) : indent_(std::move(indent)) {}
  void Int(const char* name, int32_t& v) override { Line(name, std::to_string(v)); }
  void Byte(const char* name, uint8_t& v) override { Line(name, std::to_string(v)); }
  void Real(const char* name, double& v) override {
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);  // shortest text that reads back the same
    std::string s(buf, p);
    // Adds ".0" so an integral real such as 3 is written as "3.0" and reads back as a Real. Text
    // containing "n" or "i" (nan, inf) is left as it is.
    if (s.find_first_of(".e") == std::string::npos && s.find_first_of("ni") == std::string::npos) s += ".0";
    Line(name, s);
  }
  // The limit is ignored here; QuoteCp932 writes text that the lexer reads back to the same bytes.
  void Str(const char* name, std::string& v, int32_t) override { Line(name, QuoteCp932(v)); }
  std::string out;

 private:
  void Line(const char* name, const std::string& value) { out += indent_ + name + " " + value + "\n"; }
  std::string indent_;
};

std::string ParseSignature(const TTokens& t, const std::string& where, int32_t& version) {
  if (t.size() != 3 || t[1].kind != TToken::Name || t[2].kind != TToken::Int ||
      (t[1].text != kCinemaSignature && t[1].text != kMotionSignature))
    throw EBuildError(where + ": expected: film MiraCinema|MiraMotion VERSION");
  // The lexer has already made this an Int token, so stoi does not see non-digit text. A hex form
  // such as "$100" would still read as 0 and fail the range check.
  version = std::stoi(t[2].text);
  if (version < 100 || version > 999) throw EBuildError(where + ": a film version has three digits");
  return t[1].text;
}

}  // namespace

TFilmFile ParseFilmText(std::string_view text, const std::string& source) {
  TFilmFile film;
  std::vector<TSection> sections;
  bool have_film = false;
  const std::vector<std::string_view> lines = SourceLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string where = source + ":" + std::to_string(i + 1);
    TTokens t = Tokenize(lines[i]);
    // Drops an End token, if there is one, so that a blank line or a comment-only line ends up
    // empty.
    if (!t.empty() && t.back().kind == TToken::End) t.pop_back();
    if (t.empty()) continue;
    if (t[0].kind != TToken::Name) throw EBuildError(where + ": a line starts with a field name");
    if (t[0].text == "film") {
      if (have_film) throw EBuildError(where + ": a second film line");
      film.header.signature = ParseSignature(t, where, film.header.version);
      have_film = true;
      // The header is always sections[0], because no track line is accepted before the film line.
      sections.push_back({"the film header", i + 1, -1, {}});
      continue;
    }
    if (!have_film) throw EBuildError(where + ": the file starts with its film line");
    if (t[0].text == "track") {
      if (t.size() != 2 || FilmKindOfName(t[1].text) < 0)
        throw EBuildError(where + ": expected: track image|label|box|transition|sound|tile|particle|fire");
      sections.push_back({"a " + t[1].text + " track", i + 1, FilmKindOfName(t[1].text), {}});
      continue;
    }
    // Field lines go to the most recent section: the header until the first track line, then that
    // track.
    TSection& s = sections.back();
    if (s.fields.count(t[0].text)) throw EBuildError(where + ": " + t[0].text + " is given twice");
    s.fields[t[0].text] = {TTokens(t.begin() + 1, t.end()), i + 1};
  }
  if (!have_film) throw EBuildError(source + ": no film line");
  // The header is assigned before the tracks. The version comes from the film line, and it decides
  // which track fields exist.
  TAssign header(sections[0], source);
  VisitHeaderFields(header, film.header);
  header.CheckAllUsed();
  for (size_t i = 1; i < sections.size(); ++i) {
    TFilmTrackRecord r;
    r.kind = uint8_t(sections[i].kind);
    TAssign a(sections[i], source);
    VisitTrackFields(a, r, film.header.version);
    a.CheckAllUsed();
    film.tracks.push_back(std::move(r));
  }
  // The count is checked only after every track has been parsed and assigned.
  if (film.tracks.size() > size_t(kMaxFilmTracks)) throw EBuildError(source + ": more tracks than a film may hold");
  return film;
}

std::string FilmText(const TFilmFile& film) {
  // These are copies, because the visitors take their fields by non-const reference.
  TFilmHeader h = film.header;
  std::string out = "film " + h.signature + " " + std::to_string(h.version) + "\n";
  TPrint header("");
  VisitHeaderFields(header, h);
  out += header.out;
  for (TFilmTrackRecord r : film.tracks) {
    TPrint p("  ");
    VisitTrackFields(p, r, h.version);
    // Each track begins after a blank line, and its fields are indented by two spaces; the parser
    // ignores both.
    out += "\ntrack " + std::string(FilmKindName(r.kind)) + "\n" + p.out;
  }
  return out;
}

bool LooksLikeFilm(std::string_view bytes) {
  // Needs at least 13 bytes and the first ten to equal one of the two signatures.
  return bytes.size() >= 13 && (bytes.substr(0, 10) == kCinemaSignature || bytes.substr(0, 10) == kMotionSignature);
}

void BuildFilmFile(const std::string& source, const std::string& out) {
  WriteHostFile(out, WriteFilmFile(ParseFilmText(ReadHostFile(source), source)));
}

}  // namespace mira::build
