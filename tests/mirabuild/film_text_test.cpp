// The text form of films: every field of every kind written back as it was read, version rules
// for fields, and the mistakes the builder names.
#include <gtest/gtest.h>

#include "build_error.h"
#include "film_text.h"

namespace mira {
namespace {

// For each of six format versions a film with one track of every kind is written, read back,
// turned into text, parsed and written again, and the final bytes must equal the first; comparing
// bytes means any field the text form drops, rounds or reorders fails the test, and the version
// and text are printed on mismatch.
TEST(FilmText, DumpBuildsBackToTheSameFilm) {
  for (int32_t v : {100, 101, 103, 105, 106, 108}) {
    TFilmFile f;
    f.header.signature = kMotionSignature;
    f.header.version = v;
    f.header.background = 0x123456;
    for (uint8_t k = 0; k < FT_KIND_COUNT; ++k) {
      TFilmTrackRecord t;
      t.kind = k;
      t.parent = k - 1;
      t.length = 10 + k;
      t.file = k == FT_TILE ? "" : "f.rim";  // an empty tile file ends its record
      // Two high bytes, a newline and a double quote, so the text form has to quote and escape all
      // of them and still give back the same bytes.
      t.text = "\x82\xa0\n\"";
      t.zoom_x_start = 0.1;
      t.part_reals[2] = -3.25e-7;
      t.volume_end = -7;
      t.color = int32_t(0xFF00FF00);
      f.tracks.push_back(t);
    }
    const std::string bytes = WriteFilmFile(f);
    const std::string text = build::FilmText(ReadFilmFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(WriteFilmFile(build::ParseFilmText(text, "f.mmtt")), bytes) << v << "\n" << text;
  }
}

// Each source must be refused with an EBuildError whose message contains the fragment in says; a
// source that parses is itself a failure.
TEST(FilmText, FieldsAndValuesThatAreWrong) {
  struct Case {
    const char* text;
    const char* says;
  } cases[] = {
      {"width 3\n", "film line"},
      {"film MiraMovie 108\n", "expected: film"},
      {"film MiraCinema 99\n", "three digits"},
      {"film MiraCinema 101\nrelative 1\n", "relative"},  // from version 102 on
      {"film MiraCinema 108\ntrack picture\n", "expected: track"},
      {"film MiraCinema 108\ntrack box\n  file \"a\"\n", "no field \"file\""},
      {"film MiraCinema 100\ntrack image\n  clip_end_x 3\n  file \"a\"\n", "clip_end_x"},
      {"film MiraCinema 108\ntrack box\n  ease_x 256\n", "ease_x must be"},
      {"film MiraCinema 108\ntrack box\n  length \"x\"\n", "length must be"},
      {"film MiraCinema 108\ntrack box\n  length 1\n  length 2\n", "twice"},
  };
  for (const Case& c : cases) {
    try {
      build::ParseFilmText(c.text, "f.mmtt");
      ADD_FAILURE() << c.text;
    } catch (const build::EBuildError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.text << " -> " << e.what();
    }
  }
  // Hexadecimal is read as an unsigned 32-bit value and stored in the signed field: 0xFFFFFFFF
  // becomes -1, the same value the background gets from a plain decimal -1, and $FF8000 stays
  // 16744448 because its top bit is clear.
  TFilmFile f = build::ParseFilmText("film MiraCinema 108\nbackground -1\ntrack box\n  start_fill $FF8000\n  end_fill 0xFFFFFFFF\n", "f");
  EXPECT_EQ(f.header.background, -1);
  EXPECT_EQ(f.tracks[0].fill_start, 0xFF8000);
  EXPECT_EQ(f.tracks[0].fill_end, -1) << "32-bit fields take unsigned hexadecimal";
}

}  // namespace
}  // namespace mira
