/*
 * Reads and writes the stored form of a film through one field list. VisitHeaderFields and
 * VisitTrackFields walk the fields in file order, and version checks decide which fields are
 * present. Each visitor either fills the fields from bytes (TFilmReader) or appends them
 * (TFilmWriter). ReadFilmFile takes the 13-byte signature and version, the header, a track count,
 * and then a kind byte plus fields for each track, raising EDataError on anything that does not
 * fit. WriteFilmFile emits the same sequence. The kind name table serves the text form.
 */
#include "cinema/film_record.h"

#include <cstring>

#include "common/error.h"

namespace mira {

namespace {

// Indexed by kind value, so its order must follow TFilmTrackKind.
const char* const kKindNames[FT_KIND_COUNT] = {"image", "label", "box", "transition",
                                               "sound", "tile",  "particle", "fire"};

void Point(TFilmFieldVisitor& v, const char* x, const char* y, TFilmPoint& p) {
  v.Int(x, p.x);
  v.Int(y, p.y);
}

// Eight ints and two bytes, which is 34 bytes in the stored form.
void ClipBlock(TFilmFieldVisitor& v, TFilmClip& c) {
  Point(v, "clip_start_x", "clip_start_y", c.start_pos);
  Point(v, "clip_start_width", "clip_start_height", c.start_size);
  Point(v, "clip_end_x", "clip_end_y", c.end_pos);
  Point(v, "clip_end_width", "clip_end_height", c.end_size);
  v.Byte("clip_ease_x", c.ease_x);
  v.Byte("clip_ease_y", c.ease_y);
}

// Films older than 101 have no clip, and films older than 105 have no zoom Y; those fields keep
// the record's defaults (zoom 1).
void ImageBlock(TFilmFieldVisitor& v, TFilmTrackRecord& t, int32_t version) {
  Point(v, "centre_x", "centre_y", t.centre);
  Point(v, "start_x", "start_y", t.pos_start);
  Point(v, "end_x", "end_y", t.pos_end);
  v.Byte("ease_x", t.ease_x);
  v.Byte("ease_y", t.ease_y);
  v.Int("start_angle", t.angle_start);
  v.Int("end_angle", t.angle_end);
  v.Real("start_zoom_x", t.zoom_x_start);
  v.Real("end_zoom_x", t.zoom_x_end);
  v.Byte("ease_zoom_x", t.ease_zoom_x);
  v.Int("start_alpha", t.alpha_start);
  v.Int("end_alpha", t.alpha_end);
  v.Byte("ease_angle", t.ease_angle);
  if (version >= 101) ClipBlock(v, t.clip);
  if (version >= 105) {
    v.Real("start_zoom_y", t.zoom_y_start);
    v.Real("end_zoom_y", t.zoom_y_end);
    v.Byte("ease_zoom_y", t.ease_zoom_y);
  }
}

void RectBlock(TFilmFieldVisitor& v, TFilmTrackRecord& t) {
  Point(v, "start_x", "start_y", t.pos_start);
  Point(v, "end_x", "end_y", t.pos_end);
  v.Byte("ease_x", t.ease_x);
  v.Byte("ease_y", t.ease_y);
  // Only boxes store an alpha pair here; particles store theirs after the clip block.
  if (t.kind == FT_BOX) {
    v.Int("start_alpha", t.alpha_start);
    v.Int("end_alpha", t.alpha_end);
  }
  Point(v, "start_width", "start_height", t.size_start);
  Point(v, "end_width", "end_height", t.size_end);
}

void TileTail(TFilmFieldVisitor& v, TFilmTrackRecord& t, int32_t version) {
  Point(v, "start_tile_width", "start_tile_height", t.tile_start);
  Point(v, "end_tile_width", "end_tile_height", t.tile_end);
  Point(v, "start_scroll_x", "start_scroll_y", t.scroll_start);
  Point(v, "end_scroll_x", "end_scroll_y", t.scroll_end);
  v.Byte("ease_scroll_x", t.ease_scroll_x);
  v.Byte("ease_scroll_y", t.ease_scroll_y);
  Point(v, "distance_x", "distance_y", t.distance);
  if (version >= 101) ClipBlock(v, t.clip);
}

void LabelTail(TFilmFieldVisitor& v, TFilmTrackRecord& t, int32_t version) {
  v.Str("text", t.text, kMaxFilmText);
  v.Byte("option", t.label_option);
  v.Str("font_name", t.font_name, kMaxFilmName);
  v.Int("font_height", t.font_height);
  v.Int("label_value", t.label_value);  // present in every version, read from 103 on
  v.Byte("font_style", t.font_style);
  v.Int("color", t.color);
  if (version >= 103) v.Byte("option2", t.label_option2);
}

// The name tables match the array sizes (12 ints, 6 reals), so each index has a name. The stored
// order is the one the record's comment lists.
void ParticleRecord(TFilmFieldVisitor& v, TFilmTrackRecord& t) {
  static const char* const kInts[12] = {"a_start", "a_end",   "b_start", "b_end",   "c_start", "d_start",
                                        "c_end",   "d_end",   "e_start", "f_start", "e_end",   "f_end"};
  static const char* const kReals[6] = {"g_start", "h_start", "i_start", "g_end", "h_end", "i_end"};
  v.Byte("part_motion", t.part_motion);
  v.Int("part_index", t.part_index);
  for (size_t i = 0; i < t.part_ints.size(); ++i) v.Int(kInts[i], t.part_ints[i]);
  v.Byte("ease_c", t.ease_c);
  v.Byte("ease_d", t.ease_d);
  for (size_t i = 0; i < t.part_reals.size(); ++i) v.Real(kReals[i], t.part_reals[i]);
  RectBlock(v, t);
  ClipBlock(v, t.clip);
  v.Int("start_alpha", t.alpha_start);
  v.Int("end_alpha", t.alpha_end);
}

void FireRecord(TFilmFieldVisitor& v, TFilmTrackRecord& t) {
  RectBlock(v, t);
  ClipBlock(v, t.clip);
  // The zooms here come as start X, start Y, end X, end Y, unlike the order in the image block.
  v.Real("start_zoom_x", t.zoom_x_start);
  v.Real("start_zoom_y", t.zoom_y_start);
  v.Real("end_zoom_x", t.zoom_x_end);
  v.Real("end_zoom_y", t.zoom_y_end);
  v.Byte("ease_zoom_x", t.ease_zoom_x);
  v.Byte("ease_zoom_y", t.ease_zoom_y);
  v.Int("fire_value", t.fire_value);
}

}  // namespace

const char* FilmKindName(uint8_t kind) { return kind < FT_KIND_COUNT ? kKindNames[kind] : nullptr; }

// Exact, case-sensitive match against the table; unknown names give -1.
int32_t FilmKindOfName(const std::string& name) {
  for (int32_t k = 0; k < FT_KIND_COUNT; ++k)
    if (name == kKindNames[k]) return k;
  return -1;
}

// Gated on h.version, so the reader sets the version from the signature first. Relative comes from
// 102 on, origin from 104 on and loop start from 106 on.
void VisitHeaderFields(TFilmFieldVisitor& v, TFilmHeader& h) {
  v.Int("width", h.width);
  v.Int("height", h.height);
  v.Int("background", h.background);
  if (h.version >= 102) v.Byte("relative", h.relative);
  if (h.version >= 104) Point(v, "origin_x", "origin_y", h.origin);
  if (h.version >= 106) v.Int("loop_start", h.loop_start);
}

void VisitTrackFields(TFilmFieldVisitor& v, TFilmTrackRecord& t, int32_t version) {
  // The common part is six ints and three bytes, 27 bytes in all, which with the kind byte makes
  // kMinTrackBytes.
  v.Int("parent", t.parent);
  v.Int("length", t.length);
  v.Int("unused", t.ignored);
  v.Int("start", t.start);
  v.Int("cycle", t.cycle);
  v.Int("priority", t.priority);
  v.Byte("flip_h", t.flip_h);
  v.Byte("flip_v", t.flip_v);
  v.Byte("incoming", t.incoming);
  switch (t.kind) {
    case FT_IMAGE:
    case FT_TILE:
      ImageBlock(v, t, version);
      v.Str("file", t.file, kMaxFilmName);
      // This holds for tiles too: a tile without a file stores no tile tail.
      if (t.file.empty()) return;  // an image track without a file ends here
      if (t.kind == FT_TILE) TileTail(v, t, version);
      return;
    case FT_LABEL:
      ImageBlock(v, t, version);
      LabelTail(v, t, version);
      return;
    case FT_BOX:
      RectBlock(v, t);
      v.Int("start_fill", t.fill_start);
      v.Int("end_fill", t.fill_end);
      v.Int("start_border_width", t.border_width_start);
      v.Int("end_border_width", t.border_width_end);
      v.Int("start_border_color", t.border_color_start);
      v.Int("end_border_color", t.border_color_end);
      if (version >= 101) ClipBlock(v, t.clip);
      return;
    case FT_WIPE:
      v.Byte("transition", t.wipe_kind);
      // Before 101, a transition is the kind byte alone.
      if (version < 101) return;
      v.Str("mask", t.mask, kMaxFilmName);
      v.Int("param1", t.param1);
      v.Int("param2", t.param2);
      v.Byte("option", t.wipe_option);
      return;
    case FT_SOUND:
      v.Str("file", t.file, kMaxFilmName);
      v.Int("start_volume", t.volume_start);
      v.Int("end_volume", t.volume_end);
      v.Int("start_pan", t.pan_start);
      v.Int("end_pan", t.pan_end);
      v.Byte("ease_volume", t.ease_volume);
      v.Byte("ease_pan", t.ease_pan);
      return;
    case FT_PARTICLE:
      v.Str("file", t.file, kMaxFilmName);
      if (t.file.empty()) return;
      ParticleRecord(v, t);
      return;
    case FT_FIRE:
      FireRecord(v, t);
      return;
    // A kind outside the enum stores only the common part.
    default:
      return;
  }
}

// ---- reading --------------------------------------------------------------------------------

namespace {

[[noreturn]] void Damaged(const std::string& why) { throw EDataError("フィルムが壊れています: " + why); }

class TFilmReader : public TFilmFieldVisitor {
 public:
  TFilmReader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  size_t Left() const { return size_t(end_ - p_); }
  // Every read goes through Need, so a short buffer raises EDataError before any byte past the end
  // is touched.
  void Need(size_t n) const {
    if (Left() < n) Damaged("truncated");
  }
  void Bytes(void* out, size_t n) {
    Need(n);
    std::memcpy(out, p_, n);
    p_ += n;
  }
  void Int(const char*, int32_t& v) override {
    uint8_t b[4];
    Bytes(b, 4);
    // Little-endian whatever the host: bytes 10 27 00 00 give 0x2710 = 10000.
    v = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
  }
  void Byte(const char*, uint8_t& v) override { Bytes(&v, 1); }
  void Real(const char*, double& v) override {
    static_assert(sizeof(double) == 8);
    Bytes(&v, 8);  // little-endian IEEE, as the host holds it
  }
  void Str(const char* name, std::string& v, int32_t limit) override {
    int32_t n = 0;
    Int(name, n);
    // The length is checked against the field's limit and then against the bytes left, so a huge
    // value cannot reach assign. The bytes are kept unconverted, with no terminator.
    if (n < 0 || n > limit) Damaged(std::string("string length ") + std::to_string(n) + " of " + name);
    Need(size_t(n));
    v.assign(reinterpret_cast<const char*>(p_), size_t(n));
    p_ += n;
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

class TFilmWriter : public TFilmFieldVisitor {
 public:
  // Writes the low byte first, the inverse of the reader's Int.
  void Int(const char*, int32_t& v) override {
    const uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i) out.push_back(char(uint8_t(u >> (8 * i))));
  }
  void Byte(const char*, uint8_t& v) override { out.push_back(char(v)); }
  void Real(const char*, double& v) override { out.append(reinterpret_cast<const char*>(&v), 8); }
  // The limit plays no part in writing; the length goes first, then the bytes.
  void Str(const char* name, std::string& v, int32_t) override {
    int32_t n = int32_t(v.size());
    Int(name, n);
    out += v;
  }
  std::string out;
};

// The smallest track record: the kind byte and the common part.
constexpr size_t kMinTrackBytes = 1 + 6 * 4 + 3;

}  // namespace

TFilmFile ReadFilmFile(const uint8_t* data, size_t size) {
  TFilmReader r(data, size);
  TFilmFile film;
  // Ten signature characters, then three version digits.
  char sig[13];
  r.Bytes(sig, 13);
  film.header.signature.assign(sig, 10);
  if (film.header.signature != kCinemaSignature && film.header.signature != kMotionSignature)
    Damaged("not a film (signature)");
  int32_t version = 0;
  // "108" gives (1*10 + 0)*10 + 8 = 108.
  for (int i = 10; i < 13; ++i) {
    if (sig[i] < '0' || sig[i] > '9') Damaged("bad version digits");
    version = version * 10 + (sig[i] - '0');
  }
  film.header.version = version;
  VisitHeaderFields(r, film.header);
  int32_t count = 0;
  r.Int("track count", count);
  // Each track needs at least kMinTrackBytes (28), so 280 bytes left allow at most 10 tracks. A
  // bad count is refused before the vector reserves room for it.
  if (count < 0 || count > kMaxFilmTracks || size_t(count) > r.Left() / kMinTrackBytes)
    Damaged("track count " + std::to_string(count));
  film.tracks.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    TFilmTrackRecord t;
    uint8_t kind = 0;
    r.Byte("kind", kind);
    // Bit 7 of the kind byte is dropped before the check; kinds 8 and up are taken as damage.
    t.kind = kind & 0x7F;
    if (t.kind >= FT_KIND_COUNT) Damaged("unknown track kind " + std::to_string(t.kind));
    VisitTrackFields(r, t, version);
    film.tracks.push_back(std::move(t));
  }
  return film;
}

std::string WriteFilmFile(const TFilmFile& film) {
  TFilmWriter w;
  // Copied, because the visitors take non-const references.
  TFilmHeader h = film.header;
  std::string sig = h.signature.substr(0, 10);
  // Cut or padded with spaces to the ten characters the reader takes.
  sig.resize(10, ' ');
  // Versions are written as three digits: 108 gives "108", a negative version gives "000", and
  // 1108 is written as "108".
  const int32_t v = h.version < 0 ? 0 : h.version % 1000;
  w.out = sig + char('0' + v / 100) + char('0' + v / 10 % 10) + char('0' + v % 10);
  VisitHeaderFields(w, h);
  int32_t count = int32_t(film.tracks.size());
  w.Int("track count", count);
  // Each track is copied for the same reason.
  for (TFilmTrackRecord t : film.tracks) {
    w.Byte("kind", t.kind);
    // Fields the version excludes are not written, matching what the reader will expect.
    VisitTrackFields(w, t, h.version);
  }
  return w.out;
}

}  // namespace mira
