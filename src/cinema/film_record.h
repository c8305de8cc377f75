// The film file (".mmt") as it is stored: the header and one record per track, every field in
// file order. The reader, the builder's writer and the text dump all walk the same field list
// (VisitTrackFields), so the three cannot disagree about the layout of a version.
//
// Values here are the stored ones; what playback makes of them (the doubling of old versions,
// old volume units, zoom Y of films without one, bounds) is the film manager's business.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mira {

enum TFilmTrackKind : uint8_t {
  FT_IMAGE = 0,
  FT_LABEL = 1,
  FT_BOX = 2,
  FT_WIPE = 3,
  FT_SOUND = 4,
  FT_TILE = 5,
  FT_PARTICLE = 6,
  FT_FIRE = 7,
  FT_KIND_COUNT = 8
};

// The name of a track kind in the text form ("image", "label" …); nullptr past the table.
const char* FilmKindName(uint8_t kind);
// The kind of a name, or -1.
int32_t FilmKindOfName(const std::string& name);

struct TFilmPoint {
  int32_t x = 0, y = 0;
  bool operator==(const TFilmPoint&) const = default;
};

// A clip rectangle moving from one position and size to another.
struct TFilmClip {
  TFilmPoint start_pos, start_size, end_pos, end_size;
  uint8_t ease_x = 0, ease_y = 0;
  bool operator==(const TFilmClip&) const = default;
};

struct TFilmTrackRecord {
  uint8_t kind = FT_IMAGE;  // bits 0..6 of the kind byte
  // Every kind.
  int32_t parent = -1, length = 0, ignored = 0, start = 0, cycle = 0, priority = 0;
  uint8_t flip_h = 0, flip_v = 0, incoming = 0;
  // Images, labels and tiles (positions, easings and alphas are shared with the rectangles).
  TFilmPoint centre, pos_start, pos_end;
  uint8_t ease_x = 0, ease_y = 0;
  int32_t angle_start = 0, angle_end = 0;
  double zoom_x_start = 1, zoom_x_end = 1;
  uint8_t ease_zoom_x = 0;
  int32_t alpha_start = 0, alpha_end = 0;
  uint8_t ease_angle = 0;
  TFilmClip clip;
  double zoom_y_start = 1, zoom_y_end = 1;
  uint8_t ease_zoom_y = 0;
  std::string file;  // image, tile, particle and sound file
  // Tiles.
  TFilmPoint tile_start, tile_end, scroll_start, scroll_end;
  uint8_t ease_scroll_x = 0, ease_scroll_y = 0;
  TFilmPoint distance;
  // Labels.
  std::string text;
  uint8_t label_option = 0;
  std::string font_name;
  int32_t font_height = 12;
  int32_t label_value = 0;
  uint8_t font_style = 0;
  int32_t color = 0;
  uint8_t label_option2 = 0;
  // Boxes, particles and fires.
  TFilmPoint size_start{100, 100}, size_end{100, 100};
  int32_t fill_start = 0, fill_end = 0, border_width_start = 0, border_width_end = 0;
  int32_t border_color_start = 0, border_color_end = 0;
  int32_t fire_value = 0;
  // Particles: A-start, A-end, B-start, B-end, C-start, D-start, C-end, D-end, E-start, F-start,
  // E-end, F-end; then G-start, H-start, I-start, G-end, H-end, I-end.
  uint8_t part_motion = 0;
  int32_t part_index = 0;
  std::array<int32_t, 12> part_ints{};
  uint8_t ease_c = 0, ease_d = 0;
  std::array<double, 6> part_reals{};
  // Transitions.
  uint8_t wipe_kind = 0;
  std::string mask;
  int32_t param1 = 0, param2 = 0;
  uint8_t wipe_option = 0;
  // Sounds (volumes in the file's units: before version 108 they are hundredths of a decibel).
  int32_t volume_start = 1000, volume_end = 1000, pan_start = 0, pan_end = 0;
  uint8_t ease_volume = 0, ease_pan = 0;
};

struct TFilmHeader {
  std::string signature = "MiraCinema";  // or "MiraMotion"
  int32_t version = 108;                 // the three digits after the signature
  int32_t width = 640, height = 480;
  int32_t background = -1;
  uint8_t relative = 0;
  TFilmPoint origin;
  int32_t loop_start = 0;
};

struct TFilmFile {
  TFilmHeader header;
  std::vector<TFilmTrackRecord> tracks;
};

constexpr const char* kCinemaSignature = "MiraCinema";
constexpr const char* kMotionSignature = "MiraMotion";
constexpr int32_t kNewestFilmVersion = 108;
// Limits of what a film may hold: more is taken as a damaged file.
constexpr int32_t kMaxFilmTracks = 4096;
constexpr int32_t kMaxFilmName = 1024;     // file and font names
constexpr int32_t kMaxFilmText = 65536;    // label text

// One walk over the fields of a record. Str's limit is the longest string the field may hold.
class TFilmFieldVisitor {
 public:
  virtual ~TFilmFieldVisitor() = default;
  virtual void Int(const char* name, int32_t& v) = 0;
  virtual void Byte(const char* name, uint8_t& v) = 0;
  virtual void Real(const char* name, double& v) = 0;
  virtual void Str(const char* name, std::string& v, int32_t limit) = 0;
};

// The fields of a track record after its kind byte, in file order for version v.
void VisitTrackFields(TFilmFieldVisitor& v, TFilmTrackRecord& t, int32_t version);
// The header fields after the signature, in file order for version v.
void VisitHeaderFields(TFilmFieldVisitor& v, TFilmHeader& h);

// The stored bytes of a film. ReadFilmFile raises EDataError with a message that says what is
// wrong (truncated, bad signature or version digits, unknown track kind, a count or string that
// cannot fit in the bytes left).
TFilmFile ReadFilmFile(const uint8_t* data, size_t size);
std::string WriteFilmFile(const TFilmFile& film);

}  // namespace mira
