// Loads label settings from arbitrary bytes at a version taken from the first byte, renders and
// draws a label with them, and checks that what loaded saves and loads again to the same bytes.
#include <memory>

#include "common/error.h"
#include "data/stream.h"
#include "text/label_list.h"

namespace {

using namespace mira;

// Small synthetic glyphs: the fuzzer is after the stream and the numbers in it, not the fonts.
class TinySource : public TGlyphSource {
 public:
  void SelectFont(const std::string&, int32_t Size, uint8_t) override {
    m_.Height = Size;
    m_.Ascent = Size - Size / 5;
    m_.Descent = Size / 5;
  }
  const TGlyphFontMetrics& Metrics() const override { return m_; }
  bool Glyph(uint16_t Code, int32_t MaxLevel, TGlyphImage& Out) override {
    if (Code == ' ') return false;
    Out.Width = 3 + Code % 4, Out.Height = 5, Out.OriginX = 1, Out.OriginY = 4, Out.Advance = Out.Width + 1;
    Out.Levels.assign(size_t(Out.Width * Out.Height), uint8_t(MaxLevel));
    Out.Levels[0] = uint8_t(MaxLevel / 2);
    return true;
  }
  bool Abc(uint16_t Code, TAbcWidths& Out) override {
    Out = {1, 3 + Code % 4, Code % 3 == 0 ? -2 : 1};
    return true;
  }

 private:
  TGlyphFontMetrics m_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static TFontPixelManager manager(std::make_unique<TinySource>());
  const int32_t version = 100 + data[0] % 30;
  TMemoryStream s;
  s.Write(data + 1, int64_t(size - 1));
  s.SetPosition(0);
  TTpLabelList list(&manager);
  try {
    list.LoadSettings(s, version);
  } catch (const EMiraError&) {
    return 0;
  }
  TDIBX target;
  target.SetSize(64, 32, 32);
  list.SetTarget(&target);
  list.Add("ab \x82\xA0" "c");
  list[0].Draw(-3, 2);
  TMemoryStream out;
  list.SaveSettings(out);
  out.SetPosition(0);
  TTpLabelList again(&manager);
  again.LoadSettings(out, 122);  // must not throw
  TMemoryStream out2;
  again.SaveSettings(out2);
  if (out2.Bytes() != out.Bytes()) __builtin_trap();
  return 0;
}
