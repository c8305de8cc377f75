// The film file: its layout at each version, written byte by byte here independently of the
// reader, and what the reader says of damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cinema/film_record.h"
#include "common/error.h"

namespace mira {
namespace {

// Little-endian pieces of a film.
struct Bytes {
  std::string s;
  Bytes& I(int32_t v) {
    for (int i = 0; i < 4; ++i) s += char(uint8_t(uint32_t(v) >> (8 * i)));
    return *this;
  }
  Bytes& B(uint8_t v) { return s += char(v), *this; }
  Bytes& D(double v) {
    char b[8];
    std::memcpy(b, &v, 8);
    return s.append(b, 8), *this;
  }
  Bytes& S(const std::string& v) { return I(int32_t(v.size())), s += v, *this; }
  Bytes& Raw(const std::string& v) { return s += v, *this; }
};

TFilmFile Read(const std::string& b) { return ReadFilmFile(reinterpret_cast<const uint8_t*>(b.data()), b.size()); }

// The common part of a track: parent, length, unused, start, cycle, priority, flips, layer.
Bytes& Common(Bytes& b, int32_t parent, int32_t length, int32_t start) {
  return b.I(parent).I(length).I(0).I(start).I(0).I(3).B(1).B(0).B(1);
}

// A clip block: start position and size, end position and size, the two easings.
Bytes& Clip(Bytes& b, int32_t a, int32_t c, uint8_t e) { return b.I(0).I(0).I(a).I(a).I(0).I(0).I(c).I(c).B(e).B(e); }

// An image block as version v stores it: every value distinct so that a field read in the
// wrong place shows. A tile's first clip block gives way to its second, so writing it back
// gives the second twice (tile_clip).
Bytes& ImageBlock(Bytes& b, int32_t v, bool tile_clip = false) {
  b.I(1).I(2).I(10).I(11).I(20).I(21).B(1).B(2).I(-5).I(45).D(0.5).D(2.0).B(1).I(10).I(200).B(2);
  if (v >= 101 && tile_clip) Clip(b, 7, 8, 2);
  else if (v >= 101) b.I(1).I(2).I(30).I(31).I(3).I(4).I(32).I(33).B(0).B(1);
  if (v >= 105) b.D(0.25).D(4.0).B(2);
  return b;
}

TEST(FilmFile, HeaderFieldsFollowTheVersion) {
  struct Case {
    int32_t version;
    bool relative, origin, loop;
  } cases[] = {{100, false, false, false}, {102, true, false, false}, {104, true, true, false}, {106, true, true, true}};
  for (const Case& c : cases) {
    Bytes b;
    b.Raw("MiraMotion" + std::to_string(c.version)).I(320).I(240).I(-1);
    if (c.relative) b.B(1);
    if (c.origin) b.I(7).I(8);
    if (c.loop) b.I(9);
    b.I(0);
    TFilmFile f = Read(b.s);
    EXPECT_EQ(f.header.signature, "MiraMotion");
    EXPECT_EQ(f.header.version, c.version);
    EXPECT_EQ(f.header.width, 320);
    EXPECT_EQ(f.header.relative, c.relative ? 1 : 0) << c.version;
    EXPECT_EQ(f.header.origin.x, c.origin ? 7 : 0) << c.version;
    EXPECT_EQ(f.header.loop_start, c.loop ? 9 : 0) << c.version;
    EXPECT_EQ(WriteFilmFile(f), b.s) << c.version;
  }
}

// One track of each kind at the oldest and the newest layout: the reader takes the hand-made
// bytes, and the writer gives the same bytes back.
// The bytes of a film of one track of every kind at version v.
std::string EveryKind(int32_t v, bool tile_clip, size_t& kind_at) {
    Bytes b;
    b.Raw("MiraCinema" + std::to_string(v)).I(640).I(480).I(0x102030);
    if (v >= 102) b.B(0);
    if (v >= 104) b.I(0).I(0);
    if (v >= 106) b.I(0);
    b.I(8);
    kind_at = b.s.size();
    Common(b.B(0x80 | FT_IMAGE), -1, 30, 0);
    ImageBlock(b, v).S("pic.rim");
    Common(b.B(FT_LABEL), 0, 10, 0);
    ImageBlock(b, v).S("hello").B(1).S("font").I(24).I(77).B(3).I(0xFF);
    if (v >= 103) b.B(1);
    Common(b.B(FT_BOX), -1, 5, 2);
    b.I(1).I(2).I(3).I(4).B(0).B(1).I(100).I(50).I(10).I(11).I(12).I(13).I(0xFF).I(0xFF00).I(1).I(2).I(3).I(4);
    if (v >= 101) b.I(0).I(0).I(5).I(5).I(0).I(0).I(6).I(6).B(0).B(0);
    Common(b.B(FT_WIPE), -1, 12, 0).B(5);
    if (v >= 101) b.S("mask.rim").I(1).I(2).B(1);
    Common(b.B(FT_SOUND), -1, 60, 0).S("a.ogg").I(-500).I(0).I(-100).I(100).B(1).B(2);
    Common(b.B(FT_TILE), -1, 20, 0);
    ImageBlock(b, v, tile_clip).S("tile.rim").I(8).I(9).I(10).I(11).I(1).I(2).I(3).I(4).B(1).B(0).I(5).I(6);
    if (v >= 101) Clip(b, 7, 8, 2);
    Common(b.B(FT_PARTICLE), -1, 40, 0).S("p.rim").B(2).I(3);
    for (int i = 0; i < 12; ++i) b.I(100 + i);
    b.B(1).B(2);
    for (int i = 0; i < 6; ++i) b.D(0.5 * i);
    b.I(1).I(2).I(3).I(4).B(0).B(0).I(30).I(31).I(32).I(33);
    b.I(0).I(0).I(9).I(9).I(0).I(0).I(9).I(9).B(0).B(0).I(128).I(64);
    Common(b.B(FT_FIRE), -1, 50, 0);
    b.I(1).I(2).I(3).I(4).B(0).B(0).I(40).I(41).I(42).I(43);
    b.I(0).I(0).I(1).I(1).I(0).I(0).I(2).I(2).B(1).B(1).D(1.0).D(1.5).D(2.0).D(2.5).B(0).B(1).I(99);
    return b.s;
}

TEST(FilmFile, EveryTrackKindAtOldAndNewVersions) {
  for (int32_t v : {100, 108}) {
    size_t kind_at = 0;
    TFilmFile f = Read(EveryKind(v, false, kind_at));
    ASSERT_EQ(f.tracks.size(), 8u) << v;
    const TFilmTrackRecord& img = f.tracks[0];
    EXPECT_EQ(img.kind, FT_IMAGE) << "bit 7 of the kind byte is not part of the kind";
    EXPECT_EQ(img.priority, 3);
    EXPECT_EQ(img.pos_end, (TFilmPoint{20, 21}));
    EXPECT_EQ(img.angle_start, -5);
    EXPECT_EQ(img.zoom_x_end, 2.0);
    EXPECT_EQ(img.alpha_end, 200);
    EXPECT_EQ(img.clip.end_size, v >= 101 ? (TFilmPoint{32, 33}) : TFilmPoint{});
    EXPECT_EQ(img.zoom_y_end, v >= 105 ? 4.0 : 1.0);
    EXPECT_EQ(img.file, "pic.rim");
    EXPECT_EQ(f.tracks[1].text, "hello");
    EXPECT_EQ(f.tracks[1].font_height, 24);
    EXPECT_EQ(f.tracks[1].color, 0xFF);
    EXPECT_EQ(f.tracks[2].size_end, (TFilmPoint{12, 13}));
    EXPECT_EQ(f.tracks[2].border_color_end, 4);
    EXPECT_EQ(f.tracks[3].mask, v >= 101 ? "mask.rim" : "");
    EXPECT_EQ(f.tracks[4].volume_start, -500);
    EXPECT_EQ(f.tracks[5].distance, (TFilmPoint{5, 6}));
    EXPECT_EQ(f.tracks[5].clip.end_size, v >= 101 ? (TFilmPoint{8, 8}) : TFilmPoint{}) << "the tile's own clip replaces the first";
    EXPECT_EQ(f.tracks[6].part_ints[11], 111);
    EXPECT_EQ(f.tracks[6].part_reals[5], 2.5);
    EXPECT_EQ(f.tracks[6].alpha_end, 64);
    EXPECT_EQ(f.tracks[7].zoom_y_end, 2.5);
    EXPECT_EQ(f.tracks[7].fire_value, 99);
    // Bit 7 is dropped when written again; otherwise the bytes come back as they were.
    std::string expected = EveryKind(v, true, kind_at);
    expected[kind_at] = 0;
    EXPECT_EQ(WriteFilmFile(f), expected) << v;
  }
}

TEST(FilmFile, EmptyImageNameEndsTheRecord) {
  Bytes b;
  b.Raw("MiraCinema108").I(64).I(48).I(-1).B(0).I(0).I(0).I(0).I(2);
  Common(b.B(FT_IMAGE), -1, 5, 0);
  ImageBlock(b, 108).S("");
  Common(b.B(FT_PARTICLE), -1, 5, 0).S("");
  TFilmFile f = Read(b.s);
  ASSERT_EQ(f.tracks.size(), 2u);
  EXPECT_EQ(f.tracks[1].size_start, (TFilmPoint{100, 100})) << "an empty particle track keeps its defaults";
}

TEST(FilmFile, DamagedFilesAreRefusedWithAReason) {
  Bytes ok;
  ok.Raw("MiraCinema108").I(64).I(48).I(-1).B(0).I(0).I(0).I(0).I(1);
  Common(ok.B(FT_SOUND), -1, 5, 0).S("a.ogg").I(0).I(0).I(0).I(0).B(0).B(0);
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"signature", "MiraMovie_108" + ok.s.substr(13), "signature"},
      {"version digits", "MiraCinema1x8" + ok.s.substr(13), "version"},
      {"track kind", ok.s.substr(0, 42) + char(9) + ok.s.substr(43), "kind"},
      {"negative count", ok.s.substr(0, 38) + std::string("\xff\xff\xff\xff", 4) + ok.s.substr(42), "count"},
      {"count beyond the bytes", ok.s.substr(0, 38) + std::string("\x00\x00\x01\x00", 4) + ok.s.substr(42), "count"},
      {"string longer than the file", ok.s.substr(0, 70) + std::string("\x00\x00\x00\x10", 4) + ok.s.substr(74), "length"},
      {"negative string length", ok.s.substr(0, 70) + std::string("\xfe\xff\xff\xff", 4) + ok.s.substr(74), "length"},
  };
  ASSERT_NO_THROW(Read(ok.s));
  for (const Case& c : cases) {
    try {
      Read(c.bytes);
      ADD_FAILURE() << c.what << " was read";
    } catch (const EDataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.what << ": " << e.what();
    }
  }
  // Every cut of the file is refused as truncated, never read past its end.
  for (size_t n = 0; n < ok.s.size(); ++n) EXPECT_THROW(Read(ok.s.substr(0, n)), EDataError) << n;
}

}  // namespace
}  // namespace mira
