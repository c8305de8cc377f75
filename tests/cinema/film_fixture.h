// A scene with every component family that films make, and films written into the test's
// game folder.
#pragma once
#include <string>

#include "cinema/cinema.h"
#include "cinema/film_record.h"
#include "components/component_fixture.h"
#include "components/media_register.h"
#include "components/register.h"

namespace mira::test {

class FilmTest : public ComponentTest {
 public:
  FilmTest() {
    RegisterValueControls();
    RegisterMediaComponents();
    RegisterFilmComponents();
  }
  static TFilmFile Film(int32_t version = 108, const char* signature = kCinemaSignature) {
    TFilmFile f;
    f.header.signature = signature;
    f.header.version = version;
    f.header.width = kW, f.header.height = kH;
    return f;
  }
  static TFilmTrackRecord Box(int32_t start, int32_t length, TFilmPoint from, TFilmPoint to) {
    TFilmTrackRecord t;
    t.kind = FT_BOX;
    t.start = start, t.length = length;
    t.pos_start = from, t.pos_end = to;
    t.size_start = t.size_end = {4, 4};
    t.fill_start = t.fill_end = 0x0000FF;
    return t;
  }
  void WriteFilm(const std::string& name, const TFilmFile& f) { Write(name, WriteFilmFile(f)); }
  // A property of the component of track i (-999 without one).
  static int32_t Prop(TFilmManager& m, int32_t i, int32_t prop) {
    TMiraObject* o = m.TrackComponent(i);
    return o ? o->GetIntProp(prop) : -999;
  }
};

}  // namespace mira::test
