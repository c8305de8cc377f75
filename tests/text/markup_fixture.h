// A word with a small cell size and pictures of given sizes, for exact layout figures.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/dibx.h"
#include "text/markup_word.h"
#include "text/text_page.h"

namespace mira::test {

// Open answers only names registered in sizes, with a 32-bit surface of that size filled with one
// colour; any other name gives null.
class TTestImages : public TWdImageSource {
 public:
  struct Picture : TWdImage {
    TDIBX surface;
    TCustomDIBX* Surface() override { return &surface; }
  };
  // Picture width and height by file name.
  std::map<std::string, std::pair<int, int>> sizes;
  std::unique_ptr<TWdImage> Open(std::string_view name) override {
    auto it = sizes.find(std::string(name));
    if (it == sizes.end()) return nullptr;
    auto p = std::make_unique<Picture>();
    p->surface.SetSize(it->second.first, it->second.second, 32);
    p->surface.Fill(0xFF0000);
    return p;
  }
};

struct MarkupLayout {
  TTpWord w;
  TTestImages images;
  std::vector<std::unique_ptr<TWdPage>> pages;

  MarkupLayout(int width, int height, int font = 10) {
    w.SetWidth(width);
    w.Height = height;
    w.FontHeight = font;
    // w.Images points at this object's own images member, so a copy of the struct would still
    // point at the original's.
    w.Images = &images;
  }
  void Lay(const std::string& text) {
    w.SetText({text});
    // Variables are expanded over the whole word (0, -1) before layout, so their values are laid
    // out as glyphs.
    w.ExpandVars(0, -1);
    w.Layout(pages, 0, -1);
  }
  // Each page as rows of their glyphs' text ("|" between rows, "/" between pages); line breaks
  // as "~", other operations as "^".
  std::string Rows() const {
    std::string out;
    for (size_t p = 0; p < pages.size(); ++p) {
      if (p > 0) out += '/';
      for (size_t r = 0; r < pages[p]->Rows.size(); ++r) {
        if (r > 0) out += '|';
        for (const TWdGlyph* g : pages[p]->Rows[r]->Glyphs) {
          switch (g->Class()) {
            case TWdClass::Char:
            case TWdClass::VarChar: {
              uint16_t c = static_cast<const TWdChar*>(g)->Code;
              // A double-byte code is written high byte first (0x82A0 gives 82 A0), the byte order
              // of the source text, so expected rows can be written as plain strings.
              if (c > 0xFF) out += char(c >> 8);
              out += char(c);
              break;
            }
            case TWdClass::Return:
            case TWdClass::VarReturn: out += '~'; break;
            case TWdClass::Img: out += '#'; break;
            case TWdClass::Space: out += '_'; break;
            default: out += '^';
          }
        }
      }
    }
    return out;
  }
};

}  // namespace mira::test
