/*
 * Loads layered ".rim" images, PNG and BMP/DIB files into a list of frames. Each frame is a
 * composed picture with an optional mask, a transparent value and two rectangle lists. ReadFrames
 * follows the file layout: signature, header, then for each frame its fixed fields, palette,
 * layers and rectangles. Each layer's stored bytes go through DecodeRimeData, which may copy
 * blocks from layers of frames already in the list, so layers are kept until every frame is read.
 * Reader checks each read against the bytes remaining and raises EDataError, which LoadFromStream
 * catches to empty the list and prefix the name.
 */
#include "graphics/rime_image.h"

#include <cstring>

#include "common/cp932.h"
#include "common/error.h"
#include "data/encodings.h"
#include "data/file_manager.h"
#include "data/vf_archive.h"
#include "graphics/bmp_file.h"
#include "graphics/rime_layout.h"
#include "platform/image_codecs.h"

namespace mira {

namespace {

[[noreturn]] void Damaged(const char* what) { throw EDataError(std::string("画像データが壊れています: ") + what); }

// Checked little-endian reads of the file.
struct Reader {
  TStream& s;
  void Need(int64_t n) {
    // Negative sizes from the file also count as damage, so every later Skip or Bytes call can
    // rely on n.
    if (n < 0 || s.Remaining() < n) Damaged("データが途中で終わっています");
  }
  int32_t Int() {
    Need(4);
    return StreamReadInt(s);
  }
  uint8_t Byte() {
    Need(1);
    uint8_t b;
    s.Read(&b, 1);
    return b;
  }
  void Skip(int64_t n) {
    Need(n);
    s.Seek(n, TSeekOrigin::Current);
  }
  // The next n bytes: straight from a memory stream's own bytes, else copied into `copy`.
  std::pair<const uint8_t*, size_t> Bytes(int32_t n, std::vector<uint8_t>& copy) {
    if (n < 0) Damaged("データの大きさが不正です");
    Need(n);
    // A memory stream yields a pointer into its own buffer; otherwise the bytes land in copy, so
    // the pair stays good only until copy is reused.
    if (auto* m = dynamic_cast<TMemoryStream*>(&s)) {
      const uint8_t* p = m->Memory() + m->GetPosition();
      m->Seek(n, TSeekOrigin::Current);
      return {p, size_t(n)};
    }
    copy.resize(size_t(n));
    s.Read(copy.data(), n);
    return {copy.data(), size_t(n)};
  }
  std::vector<TRect> Rects() {
    int32_t n = Int();
    // A negative count is read as no rectangles rather than as damage.
    if (n < 0) return {};
    // Each rectangle takes four 4-byte integers, so a count above Remaining()/16 cannot be real;
    // checking before the vector is made keeps a damaged count from allocating a huge list.
    if (n > s.Remaining() / 16) Damaged("矩形の数が不正です");
    std::vector<TRect> out(static_cast<size_t>(n));
    for (TRect& r : out) {  // one after the other: argument order is unspecified
      r.Left = Int();
      r.Top = Int();
      r.Right = Int();
      r.Bottom = Int();
    }
    return out;
  }
};

// The signature "Rime" and three digits; the version, or 0 with the stream put back.
int32_t ReadSignature(TStream& s) {
  // For example "Rime104" gives 104; without the four letters the position is restored, so the
  // header is read from where the signature would have started.
  int64_t at = s.GetPosition();
  char sig[7] = {};
  if (s.Read(sig, 7) == 7 && std::memcmp(sig, "Rime", 4) == 0) {
    int32_t v = 0;
    for (int i = 4; i < 7; ++i) {
      if (sig[i] < '0' || sig[i] > '9') return 0;
      v = v * 10 + (sig[i] - '0');
    }
    return v;
  }
  s.SetPosition(at);
  return 0;
}

struct Header {
  int32_t frames = 0;
  bool shuffled = false;
  uint8_t compression = 1;
  int32_t background = 0;
  int32_t block_width = 0, block_height = 0;
  bool first_layer_opaque = false;
};

Header ReadHeader(Reader& r, int32_t version) {
  Header h;
  // Before version 103 (including 0, no signature) the header is a frame count, one skipped byte
  // and, from 102, the background colour; shuffle and block fields keep their defaults.
  if (version < 103) {
    h.frames = r.Int();
    r.Skip(1);
    if (version >= 102) h.background = r.Int();
    return h;
  }
  int32_t size = r.Int();
  // The header record is at most 40 bytes. A shorter one leaves its later fields zero, except the
  // compression byte, which is preset to 1 (raw).
  if (size < 0 || size > 40) Damaged("ヘッダーの大きさが不正です");
  uint8_t rec[40] = {};
  rec[22] = 1;
  r.Need(size);
  r.s.Read(rec, size);
  auto i32 = [&](int at) {
    int32_t v;
    std::memcpy(&v, rec + at, 4);
    return v;
  };
  // The fields sit at fixed offsets in the record: frame count at 16, shuffle flag 21, compression
  // 22, background 24, block size 28 and 32, and the first-layer-opaque flag at 36, honoured only
  // from version 105.
  h.frames = i32(16);
  h.shuffled = rec[21] != 0;
  h.compression = rec[22];
  h.background = i32(24);
  h.block_width = i32(28);
  h.block_height = i32(32);
  h.first_layer_opaque = version >= 105 && rec[36] != 0;
  return h;
}

// Swaps the lowest and third bytes, so 0x00112233 becomes 0x00332211; this turns the stored
// Windows colour into 0xRRGGBB for RGBToPixel.
uint32_t ColorToRGB(int32_t c) { return (uint32_t(c) & 255) << 16 | (uint32_t(c) & 0xFF00) | (uint32_t(c) >> 16 & 255); }

}  // namespace

// The mask starts as FillMask makes it; when there is a transparent value, each pixel equal to it
// gets mask 0. A frame that already has a mask is left alone.
void TRimeFrame::MakeMask() {
  if (HasMask()) return;
  picture.FillMask();
  if (transparent_value < 0) return;
  TDIBSurface& m = *picture.Mask();
  for (int32_t y = 0; y < picture.Height(); ++y)
    for (int32_t x = 0; x < picture.Width(); ++x)
      if (picture.Pixel(x, y) == uint32_t(transparent_value)) m.Row(y)[x] = 0;
}

TRect TRimeFrame::Trim() {
  const TRect whole = Rect(0, 0, picture.Width(), picture.Height());
  TRect r = whole;
  // A mask, when present, decides visibility ahead of the transparent value; with neither, the
  // whole picture is kept and nothing moves.
  if (HasMask()) {
    r = picture.Mask()->OpaqueBounds(0);
  } else if (transparent_value >= 0) {
    r = picture.OpaqueBounds(uint32_t(transparent_value));
  }
  if (r == whole) return r;
  picture.CropTo(r);
  // Rectangles are clipped to the kept area and moved into its coordinates, and those wholly
  // outside are dropped; for example with r = (10, 5, 50, 40), q = (0, 0, 20, 20) becomes (0, 0,
  // 10, 15).
  for (auto* list : {&rects1, &rects2}) {
    std::vector<TRect> kept;
    for (const TRect& q : *list) {
      TRect i = Intersect(q, r);
      if (i.Empty()) continue;
      kept.push_back(Rect(i.Left - r.Left, i.Top - r.Top, i.Right - r.Left, i.Bottom - r.Top));
    }
    *list = std::move(kept);
  }
  return r;
}

void TRimeFrameList::Clear() {
  frames_.clear();
  version_ = 0;
  background_ = 0;
  first_layer_opaque_ = false;
}

void TRimeFrameList::LoadFromStream(TStream& s, bool first_frame_only, std::string_view name) {
  Clear();
  try {
    ReadFrames(s, first_frame_only);
  } catch (const EDataError& e) {
    // Frames read before the damage are dropped, so a failed load never leaves a partial list.
    Clear();
    if (name.empty()) throw;
    throw EDataError(std::string(name) + ":" + e.what());
  }
}

void TRimeFrameList::ReadFrames(TStream& s, bool first_frame_only) {
  Reader r{s};
  // version_ is 0 for data without the signature, and ReadHeader then reads it with the oldest
  // header layout.
  version_ = ReadSignature(s);
  Header h = ReadHeader(r, version_);
  background_ = h.background;
  first_layer_opaque_ = h.first_layer_opaque;
  TRimeLayout layout;
  layout.version = version_;
  layout.key = key_;
  layout.shuffled = h.shuffled;
  // Only headers from version 103 carry a compression byte; older data is raw.
  layout.compression = version_ < 103 ? 1 : h.compression;
  layout.block_width = h.block_width;
  layout.block_height = h.block_height;
  layout.frames = &frames_;
  // Each frame record takes at least its fixed fields.
  if (h.frames < 0 || h.frames > s.Remaining() / 33) Damaged("フレーム数が不正です");
  const int32_t count = first_frame_only ? std::min(h.frames, 1) : h.frames;
  // Frames with few or no layers cost little data each; the whole list is held to a budget.
  int64_t pixels_left = kMaxListPixels;

  for (int32_t fi = 0; fi < count; ++fi) {
    auto frame = std::make_unique<TRimeFrame>();
    // A negative name length counts as an empty name.
    r.Skip(std::max(r.Int(), 0));  // name
    frame->transparent_value = r.Int();
    frame->delay = r.Int();
    r.Skip(5);
    int32_t layers = r.Int();
    int32_t width = r.Int();
    int32_t height = r.Int();
    int32_t bits = r.Int();
    if (width < 0 || height < 0 || width > TDIBSurface::kMaxSide || height > TDIBSurface::kMaxSide)
      Damaged("画像の大きさが不正です");
    // Each layer record takes at least 25 bytes of fixed fields (eight skipped, visible,
    // transparent, opacity, name length, data length), which bounds the count before any layer is
    // read.
    if (layers < 0 || layers > s.Remaining() / 25) Damaged("レイヤー数が不正です");
    // The frame's picture and each of its layers count against the budget; for example 1000 × 1000
    // with 3 layers takes 4,000,000 of the 67,108,864 pixels.
    pixels_left -= int64_t(width) * height * (1 + int64_t(layers));
    if (pixels_left < 0) Damaged("画像が大きすぎます");
    frame->picture.Create(width, height, bits);
    if (bits <= 8) {
      // Palette entries are stored as blue, green, red and a spare byte, and kept as 0xRRGGBB.
      for (uint32_t& c : frame->picture.Palette()) {
        uint8_t bgr0[4];
        r.Need(4);
        s.Read(bgr0, 4);
        c = uint32_t(bgr0[2]) << 16 | uint32_t(bgr0[1]) << 8 | bgr0[0];
      }
    }
    TDIBSurface& pic = frame->picture;
    if (frame->transparent_value >= 0 && !pic.Empty()) {
      // The colour the value shows as when written into a pixel of this picture.
      uint32_t bitsmask = bits >= 32 ? 0xFFFFFFFFu : (1u << (bits == 15 ? 16 : bits)) - 1;
      uint32_t v = uint32_t(frame->transparent_value) & bitsmask;
      if (bits == 15) v &= 0x7FFF;
      frame->transparent_color = int32_t(pic.PixelToColor(v));
    }
    uint32_t bg = ColorToRGB(background_);
    // The composed picture starts filled with the background colour, and the layers are then drawn
    // over it.
    pic.FillRect(Rect(0, 0, width, height), pic.RGBToPixel(uint8_t(bg >> 16), uint8_t(bg >> 8), uint8_t(bg)));

    layout.frame_index = fi;
    bool first_drawn = true;
    for (int32_t li = 0; li < layers; ++li) {
      auto layer = std::make_unique<TRimeLayer>();
      r.Skip(8);
      layer->visible = r.Byte() != 0;
      layer->transparent = r.Int();
      layer->opacity = r.Int();
      if (version_ > 100) layer->alpha = r.Byte() != 0;
      r.Skip(std::max(r.Int(), 0));  // name
      TDIBSurface& lp = layer->picture;
      lp.Create(width, height, bits);
      lp.Palette() = pic.Palette();
      std::vector<uint8_t> copy;
      // copy is shared with the mask read below; the picture bytes are decoded before the mask
      // read overwrites them.
      auto [data, size] = r.Bytes(r.Int(), copy);
      DecodeRimeData(data, size, layout, false, lp);
      if (version_ > 99) {
        int32_t m = r.Int();
        if (m > 0) {
          auto [mask, mask_size] = r.Bytes(m, copy);
          DecodeRimeData(mask, mask_size, layout, true, lp.CreateMask());
          // A layer with a mask drops its transparent value, which sends it to the plain copy
          // below when it is fully opaque.
          layer->transparent = -1;
        } else if (m < 0) {
          Damaged("マスクの大きさが不正です");
        }
      }
      // Composition, in file order.
      if (layer->visible) {
        const bool masked = lp.Mask() != nullptr;
        // Only the first layer's mask, when that layer is an alpha layer, becomes the frame's
        // mask; later alpha masks are blended onto the picture instead.
        if (masked && li == 0 && layer->alpha) {
          auto copy = std::make_unique<TDIBSurface>();
          copy->Create(width, height, 8);
          copy->Bits() = lp.Mask()->Bits();
          pic.SetMask(std::move(copy));
        }
        if (masked && layer->alpha && li > 0) {
          pic.DrawMasked(0, 0, lp);
        } else if ((layer->transparent == -1 || (first_drawn && first_layer_opaque_)) && layer->opacity > 254) {
          pic.CopyFrom(0, 0, lp);
        } else {
          pic.DrawOpacity(0, 0, lp, layer->transparent, layer->opacity);
        }
        first_drawn = false;
      }
      frame->layers.push_back(std::move(layer));
    }
    if (version_ >= 104) {
      frame->rects1 = r.Rects();
      frame->rects2 = r.Rects();
    }
    // A target bit count applies only to frames with a mask or with no transparent value. Frames
    // keyed by a transparent value keep their format, in which that value is a native pixel or a
    // palette index. Other paletted frames become 24-bit.
    if (target_bit_count > 0 && (frame->HasMask() || frame->transparent_value < 0)) {
      pic.ConvertTo(target_bit_count);
    } else if (bits <= 8) {
      pic.ConvertTo(24);
    }
    frames_.push_back(std::move(frame));
  }
  // Later frames may copy blocks from earlier frames' layers: free them only now.
  for (auto& f : frames_) f->layers.clear();
}

void TRimeFrameList::LoadPng(const uint8_t* data, size_t size, std::string_view name) {
  Clear();
  platform::DecodedImage img;
  std::string error;
  if (!platform::DecodePng(data, size, img, error))
    throw EDataError(std::string(name) + (name.empty() ? "" : ":") + "PNGが読めません(" + error + ")");
  auto frame = std::make_unique<TRimeFrame>();
  TDIBSurface& pic = frame->picture;
  // The decoded PNG holds tightly packed BGR rows, so they are copied one row at a time into the
  // surface's rows.
  pic.Create(img.width, img.height, 24);
  for (int32_t y = 0; y < img.height; ++y)
    std::memcpy(pic.Row(y), img.bgr.data() + size_t(y) * size_t(img.width) * 3, size_t(img.width) * 3);
  if (!img.alpha.empty()) {
    TDIBSurface& m = pic.CreateMask();
    for (int32_t y = 0; y < img.height; ++y)
      std::memcpy(m.Row(y), img.alpha.data() + size_t(y) * size_t(img.width), size_t(img.width));
  }
  // A PNG's transparent colour is kept both as the picture's native 24-bit value and as a colour.
  if (img.transparent_rgb >= 0) {
    frame->transparent_value = img.transparent_rgb;
    frame->transparent_color = int32_t(pic.PixelToColor(uint32_t(img.transparent_rgb)));
  }
  frames_.push_back(std::move(frame));
}

void TRimeFrameList::LoadBmp(const uint8_t* data, size_t size, std::string_view name) {
  Clear();
  TBmpPicture bmp;
  try {
    // On failure nothing has been added, so the list stays empty.
    bmp = DecodeBmp(data, size);
  } catch (const EDataError& e) {
    if (name.empty()) throw;
    throw EDataError(std::string(name) + ":" + e.what());
  }
  auto frame = std::make_unique<TRimeFrame>();
  TDIBSurface& pic = frame->picture;
  pic.Create(bmp.Width, bmp.Height, 24);
  for (int32_t y = 0; y < bmp.Height; ++y)
    for (int32_t x = 0; x < bmp.Width; ++x) pic.SetPixel(x, y, bmp.Pixels[size_t(y) * size_t(bmp.Width) + size_t(x)]);
  if (!bmp.Alpha.empty()) {  // a 32-bit bitmap's fourth bytes are its mask; the picture keeps 24 bits
    TDIBSurface& m = pic.CreateMask();
    for (int32_t y = 0; y < bmp.Height; ++y)
      std::memcpy(m.Row(y), bmp.Alpha.data() + size_t(y) * size_t(bmp.Width), size_t(bmp.Width));
  }
  frames_.push_back(std::move(frame));
}

void TRimeFrameList::LoadFromFile(TVrFileManager& files, std::string_view file_name, bool first_frame_only) {
  Clear();
  // The extension is taken from the last dot and lower-cased, so ".PNG" also matches.
  std::string ext = LowerCase(file_name.substr(std::min(file_name.size(), LastDelimiter(file_name, '.'))));
  if (ext != ".rim" && ext != ".png" && ext != ".bmp" && ext != ".dib") return;
  TMemoryStream m;
  // Reading through a memory stream lets Reader::Bytes point into its buffer instead of copying
  // the layer data.
  files.LoadFile(m, file_name);
  if (ext == ".rim") return LoadFromStream(m, first_frame_only, file_name);
  if (ext == ".png") return LoadPng(m.Memory(), size_t(m.GetSize()), file_name);
  LoadBmp(m.Memory(), size_t(m.GetSize()), file_name);
}

void TRimeFrameList::MakeMasks() {
  for (auto& f : frames_) f->MakeMask();
}

bool TRimeFrameList::IsRawLayeredImage(TStream& s) {
  int32_t version = ReadSignature(s);
  // Only headers from version 103 have a compression byte. The reads here move the stream forward.
  if (version < 103 || s.Remaining() < 4) return false;
  int32_t size = StreamReadInt(s);
  uint8_t rec[40] = {};
  if (size < 0) return false;
  int64_t n = std::min<int64_t>(std::min(size, 40), s.Remaining());
  s.Read(rec, n);
  // Compression byte 1 means raw, as in ReadHeader.
  return rec[22] == 1;
}

void TRimeFrameList::InstallArchiveQuery() {
  TVrFileCollection::SetImageCompressedQuery([](const TMemoryStream& image) {
    TMemoryStream s;
    // A fresh stream is read, so the caller's stream position is untouched. The answer is false
    // only for raw layered images, which the archive then compresses.
    s.Write(image.Memory(), int64_t(image.Bytes().size()));
    s.SetPosition(0);
    return !IsRawLayeredImage(s);
  });
}

}  // namespace mira
