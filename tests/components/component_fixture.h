// A 64 x 48 scene whose pictures come from layered images written into a temporary game folder,
// and a model of the drawing formulas to build the pictures the scene must show.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error.h"
#include "components/register.h"
#include "components/rime_collection.h"
#include "data/file_manager.h"
#include "data/stream.h"
#include "graphics/frame_to_surface.h"
#include "graphics/rime_image.h"
#include "images/rime_encoder.h"
#include "scene/mira_base.h"
#include "scene/mira_base_list.h"
#include "support/temp_dir.h"

namespace mira::test {

// One frame of a test picture: pixels 0x00RRGGBB, an optional alpha mask, a key colour, a delay.
struct TestFrame {
  int32_t w = 0, h = 0;
  std::vector<uint32_t> px;
  std::vector<uint8_t> mask;
  int32_t key = -1;
  int32_t delay = 0;
};

// A w x h frame of distinct colours (never the key colour green).
inline TestFrame Gradient(int32_t w, int32_t h, uint32_t seed = 0) {
  TestFrame f;
  f.w = w, f.h = h;
  for (int32_t i = 0; i < w * h; ++i) f.px.push_back(((uint32_t(i) * 2654435761u + seed) & 0xFF00FF) | 0x003000);
  return f;
}

inline TestFrame Solid(int32_t w, int32_t h, uint32_t rgb, int32_t delay = 0) {
  TestFrame f;
  f.w = w, f.h = h;
  f.px.assign(size_t(w * h), rgb);
  f.delay = delay;
  return f;
}

// A raw (uncompressed) layered image of one layer per frame.
inline std::string MakeRim(const std::vector<TestFrame>& frames) {
  RimeFileSpec file;
  for (const TestFrame& f : frames) {
    RimeLayerSpec l;
    l.data = Rows24(f.px, f.w, f.h);
    if (!f.mask.empty()) {
      l.alpha = 1;
      l.mask = Rows8(f.mask, f.w, f.h);
    }
    RimeFrameSpec fr;
    fr.width = f.w;
    fr.height = f.h;
    fr.transparent = f.key;
    fr.delay = f.delay;
    fr.layers = {l};
    file.frames.push_back(fr);
  }
  return EncodeRime(file);
}

// Native pixels of 32-bit surfaces, row by row.
struct TPicture {
  int32_t w = 0, h = 0;
  std::vector<uint32_t> px;
  std::vector<uint8_t> mask;  // empty: none
  int32_t key = -1;           // native pixel, -1: none
  uint32_t& At(int32_t x, int32_t y) { return px[size_t(y * w + x)]; }
  uint32_t At(int32_t x, int32_t y) const { return px[size_t(y * w + x)]; }
  uint8_t M(int32_t x, int32_t y) const { return mask[size_t(y * w + x)]; }
  bool operator==(const TPicture&) const = default;
};

inline TPicture Capture(TCustomDIBX& s) {
  TPicture p;
  p.w = s.Width(), p.h = s.Height();
  for (int32_t y = 0; y < s.Height(); ++y)
    for (int32_t x = 0; x < s.Width(); ++x) p.px.push_back(s.GetPixel(x, y) & 0xFFFFFF);
  return p;
}

// The frame as the player decodes it: what the drawing formulas start from.
inline TPicture Decoded(const std::string& rim, int32_t index) {
  TRimeFrameList list;
  TMemoryStream m;
  m.Write(rim.data(), int64_t(rim.size()));
  m.SetPosition(0);
  list.LoadFromStream(m, false);
  TRimeFrame& f = list.Frame(index);
  TDIBX s;
  s.SetBitCount(32);
  AssignToSurface(f, s);
  TPicture p = Capture(s);
  if (const TDIBSurface* mk = f.picture.Mask())
    for (int32_t y = 0; y < p.h; ++y)
      for (int32_t x = 0; x < p.w; ++x) p.mask.push_back(mk->Row(y)[x]);
  if (f.transparent_color != -1) p.key = s.ColorToPixel(f.transparent_color);
  return p;
}

// v mod m, never negative.
inline int32_t Mod(int64_t v, int64_t m) { return int32_t(((v % m) + m) % m); }

// The per-channel formulas of the surfaces.
inline uint32_t Blend(uint32_t dst, uint32_t src, uint32_t a) {
  uint32_t out = 0;
  for (int sh = 0; sh < 24; sh += 8) out |= ((a * (src >> sh & 255) + (255 - a) * (dst >> sh & 255)) >> 8) << sh;
  return out;
}
inline uint32_t Add(uint32_t dst, uint32_t src, uint32_t a) {
  uint32_t out = 0;
  for (int sh = 0; sh < 24; sh += 8)
    out |= std::min<uint32_t>(255, (dst >> sh & 255) + (a * (src >> sh & 255) >> 8)) << sh;
  return out;
}

// Draws one source pixel as the image operations do for Alpha (0..511), mask value m (-1: none).
inline uint32_t DrawPixel(uint32_t dst, uint32_t src, int32_t alpha, int32_t m) {
  if (alpha == 0) return dst;
  if (alpha >= 256) {
    uint32_t w = uint32_t(alpha - 256);
    if (m >= 0 && m != 255) w = uint32_t(m) * w >> 8;
    return m == 0 ? dst : Add(dst, src, w);
  }
  if (m == 0 || src == dst) return dst;
  if (m < 0) return alpha == 255 ? src : Blend(dst, src, uint32_t(alpha));
  if (alpha == 255) return m == 255 ? src : Blend(dst, src, uint32_t(m));
  return Blend(dst, src, m == 255 ? uint32_t(alpha) : uint32_t(m) * uint32_t(alpha) >> 8);
}

// Unscaled drawing of pic at (x, y) on canvas.
inline void Paint(TPicture& canvas, const TPicture& pic, int32_t x, int32_t y, int32_t alpha, bool flip_h = false,
                  bool flip_v = false) {
  for (int32_t v = 0; v < pic.h; ++v)
    for (int32_t u = 0; u < pic.w; ++u) {
      const int32_t cx = x + u, cy = y + v;
      if (cx < 0 || cy < 0 || cx >= canvas.w || cy >= canvas.h) continue;
      const int32_t su = flip_h ? pic.w - 1 - u : u, sv = flip_v ? pic.h - 1 - v : v;
      const uint32_t s = pic.At(su, sv);
      if (pic.key >= 0 && s == uint32_t(pic.key)) continue;
      canvas.At(cx, cy) = DrawPixel(canvas.At(cx, cy), s, alpha, pic.mask.empty() ? -1 : pic.M(su, sv));
    }
}

class ComponentTest : public ::testing::Test {
 public:
  static constexpr int32_t kW = 64, kH = 48;
  static constexpr int32_t kBackground = 0x302010;  // Windows colour
  static constexpr int32_t kVersion = 128;

  // Frees every cached picture when the test's scene is gone.
  struct CacheGuard {
    TVrFileManager& files;
    explicit CacheGuard(TVrFileManager& f) : files(f) {
      RimeCollection().Clear();
      RimeCollection().SetFiles(files);
    }
    ~CacheGuard() {
      RimeCollection().Clear();
      RimeCollection().SetFiles(VrFileManager());
    }
  };

  ComponentTest() {
    RegisterImageComponents();
    files.SetFolder(dir.Path());
    Screen().SetIntProp(PR_COLOR, kBackground);
  }

  TempDir dir;
  TVrFileManager files;
  CacheGuard guard{files};
  TMiraBaseList scene{kW, kH};

  TMiraBase& Screen() { return *scene.ActiveScreen(); }
  void Write(const std::string& name, const std::string& bytes) { dir.Write(name, bytes); }
  template <typename T>
  T* Make(const std::string& name, TMiraControl* parent = nullptr) {
    T* c = scene.New<T>();
    c->SetName(name);
    c->SetParent(parent ? parent : &Screen());
    return c;
  }
  // One frame as the frame loop runs it (no interpreter).
  void Frame(int32_t ms = 16) {
    scene.InputStep(ms);
    scene.Update(ms);
    scene.Draw();
    scene.ClearDirtyRects();
  }
  // The whole screen repainted.
  TPicture Shown(TMiraBaseList& s) {
    s.ActiveScreen()->AddFullDirtyRect();
    s.Draw();
    s.ClearDirtyRects();
    return Capture(s.ActiveScreen()->Surface);
  }
  TPicture Shown() { return Shown(scene); }
  TPicture Background() {
    TPicture p;
    p.w = kW, p.h = kH;
    p.px.assign(size_t(kW * kH), uint32_t(Screen().Surface.ColorToPixel(kBackground)));
    return p;
  }
  // The queued events as "code:arg:arg".
  std::vector<std::string> EventTexts() {
    std::vector<std::string> out;
    for (int32_t i = 0; i < scene.EventQueue.Count(); ++i) {
      const TTimerData& e = scene.EventQueue[i];
      std::string s = std::to_string(e.Code);
      for (const std::string& a : e.Args) s += ":" + a;
      out.push_back(s);
    }
    return out;
  }
  std::vector<uint8_t> Saved(const TMiraBaseList& s) {
    TMemoryStream m;
    s.SaveToStream(m);
    return m.Bytes();
  }
  // Every cut of a saved scene (each step-th length) either loads or is refused as damaged,
  // leaving the scene empty.
  void ExpectCutsLoadOrAreRefused(const std::vector<uint8_t>& bytes, size_t step) {
    for (size_t n = 0; n < bytes.size(); n += step) {
      TMiraBaseList cut(kW, kH);
      try {
        Load(cut, std::vector<uint8_t>(bytes.begin(), bytes.begin() + int64_t(n)));
      } catch (const EDataError&) {
        EXPECT_EQ(cut.ObjectCount(), 0) << n;
      }
    }
  }
  void Load(TMiraBaseList& into, const std::vector<uint8_t>& bytes) {
    TMemoryStream m;
    m.Write(bytes.data(), int64_t(bytes.size()));
    m.SetPosition(0);
    into.LoadFromStream(m, kVersion);
  }
};

// The first place where two pictures differ, for failure messages.
inline std::string FirstDifference(const TPicture& a, const TPicture& b) {
  if (a.w != b.w || a.h != b.h) return "sizes differ";
  for (int32_t y = 0; y < a.h; ++y)
    for (int32_t x = 0; x < a.w; ++x)
      if (a.At(x, y) != b.At(x, y)) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "(%d,%d): %06X vs %06X", x, y, a.At(x, y), b.At(x, y));
        return buf;
      }
  return "same";
}

}  // namespace mira::test
