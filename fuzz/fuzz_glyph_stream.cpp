// Glyph streams from arbitrary bytes: a stream that loads must write a stream that loads into
// the same glyphs and writes the same bytes again.
#include <string>

#include "common/error.h"
#include "data/stream.h"
#include "text/markup_word.h"
#include "text/text_page.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mira::TTpWord w;
  mira::TMemoryStream s;
  s.Write(data, int64_t(size));
  s.SetPosition(0);
  try {
    w.LoadGlyphs(s);
  } catch (const mira::EMiraError&) {
    if (w.Count() != 0) __builtin_trap();  // damaged data adds nothing
    return 0;
  }
  mira::TMemoryStream first;
  w.SaveGlyphs(first);
  mira::TTpWord again;
  first.SetPosition(0);
  again.LoadGlyphs(first);
  mira::TMemoryStream second;
  again.SaveGlyphs(second);
  if (first.Bytes() != second.Bytes()) __builtin_trap();
  w.SetWidth(100);
  w.Height = 50;
  w.ExpandVars(0, -1);
  std::vector<std::unique_ptr<mira::TWdPage>> pages;
  w.Layout(pages, 0, -1);
  return 0;
}
