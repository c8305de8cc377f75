/*
 * Tests the layered-image reader by building files with the encoder helpers, decoding them, and
 * comparing pixels, masks, rectangles, versions and errors against what was encoded. Decode wraps
 * the bytes in a memory stream and loads them with a key and the name "pic.rim"; error messages
 * must begin with that name. Pixels turns any decoded picture into 0x00RRGGBB values, row by row,
 * so it can be compared with the encoder's input. Later tests cover the PNG, JPEG and bitmap
 * loaders and the copying of a frame into drawing surfaces.
 */
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include "common/error.h"
#include "graphics/dibx.h"
#include "graphics/frame_to_surface.h"
#include "graphics/rime_image.h"
#include "images/rime_encoder.h"
#include "support/bmp_bytes.h"
#include "support/png_bytes.h"

namespace mira {
namespace {

using namespace test;

// The key drives row and block order for shuffled data. With first_only set, loading stops after
// the first frame.
TRimeFrameList Decode(const std::string& file, uint32_t key = 0, bool first_only = false) {
  TRimeFrameList list(key);
  TMemoryStream s;
  s.Write(file.data(), int64_t(file.size()));
  // Write leaves the position at the end, so the stream must be rewound or the reader would find
  // no bytes.
  s.SetPosition(0);
  list.LoadFromStream(s, first_only, "pic.rim");
  return list;
}

// Each value goes through PixelToRGB, so palette, 15/16-bit and 24/32-bit pictures all compare as
// 0x00RRGGBB in the same top-down order the encoder takes.
std::vector<uint32_t> Pixels(const TDIBSurface& p) {
  std::vector<uint32_t> out;
  for (int32_t y = 0; y < p.Height(); ++y)
    for (int32_t x = 0; x < p.Width(); ++x) out.push_back(p.PixelToRGB(p.Pixel(x, y)));
  return out;
}

// A w x h picture of distinct colours.
std::vector<uint32_t> Gradient(int32_t w, int32_t h, uint32_t seed = 0) {
  std::vector<uint32_t> px;
  // Multiplying by an odd number and adding the seed is a bijection on the low 24 bits, so the
  // colours stay distinct for up to 2^24 pixels. Different seeds give different pictures.
  for (int32_t i = 0; i < w * h; ++i) px.push_back((uint32_t(i) * 2654435761u + seed) & 0xFFFFFF);
  return px;
}

// The remaining fields keep the spec defaults: 24 bits, no palette, no transparent colour and no
// rectangles.
RimeFrameSpec Frame24(int32_t w, int32_t h, std::vector<RimeLayerSpec> layers) {
  RimeFrameSpec f;
  f.width = w;
  f.height = h;
  f.layers = std::move(layers);
  return f;
}

TEST(RimeImage, StorageFormsDecodeToTheSamePixels) {
  const int32_t w = 7, h = 5;
  const auto px = Gradient(w, h);
  const std::string rows = Rows24(px, w, h);
  // The key is nonzero: key 0 leaves rows in stored order even when the shuffled flag is set.
  const uint32_t key = 0x1234567;
  struct Case {
    const char* name;
    RimeFileSpec file;
    uint32_t key;
  };
  // A compression byte of 1 stores rows raw and 0 stores them zlib-compressed. Below version 103
  // neither byte is written, because that header has no room for them.
  auto file = [&](int32_t version, uint8_t compression, uint8_t shuffled, std::string data) {
    RimeFileSpec f;
    f.version = version;
    f.compression = compression;
    f.shuffled = shuffled;
    RimeLayerSpec l;
    l.data = std::move(data);
    f.frames.push_back(Frame24(w, h, {l}));
    return f;
  };
  // Version 101 has no shuffled flag, so rows are read in key order whenever a key is given. In
  // version 106 the flag decides, and a clear flag makes the key irrelevant. Version 0 omits the
  // "Rime" signature entirely.
  const Case cases[] = {
      {"version 101 raw", file(101, 1, 0, rows), 0},
      {"version 0 without signature", file(0, 1, 0, rows), 0},
      {"version 101 rows in key order", file(101, 1, 0, ShuffleRows(rows, h, key)), key},
      {"raw", file(106, 1, 0, rows), 0},
      {"zlib", file(106, 0, 0, Zlib(rows)), 0},
      {"shuffled, key 0", file(106, 1, 1, rows), 0},
      {"shuffled", file(106, 1, 1, ShuffleRows(rows, h, key)), key},
      {"shuffled zlib", file(103, 0, 1, Zlib(ShuffleRows(rows, h, key))), key},
      {"not shuffled, key ignored", file(106, 1, 0, rows), key},
  };
  for (const Case& c : cases) {
    TRimeFrameList list = Decode(EncodeRime(c.file), c.key);
    ASSERT_EQ(list.Count(), 1) << c.name;
    EXPECT_EQ(Pixels(list.Frame(0).picture), px) << c.name;
    // The reported version is the one in the file, including 0 for a file without a signature.
    EXPECT_EQ(list.Version(), c.file.version) << c.name;
  }
}

// Blocks of 3 x 2 over a 7 x 5 picture: 3 columns, 3 rows, narrower and lower at the edges.
std::string BlockData(const std::vector<uint32_t>& px, int32_t w, int32_t h, const std::vector<std::pair<int32_t, int32_t>>& table,
                      uint32_t key, bool shuffled) {
  // A 7 x 5 picture with 3 x 2 blocks gives (7+2)/3 = 3 columns and (5+1)/2 = 3 rows, 9 blocks in
  // all. The last column is 1 pixel wide and the last row 1 pixel high.
  return EncodeBlocks(px, w, h, 24, 3, 2, table, key, shuffled);
}

TEST(RimeImage, BlocksWithCopiesInsideAndAcrossFrames) {
  const int32_t w = 7, h = 5;
  auto px = Gradient(w, h);
  // Block 4 repeats block 0 (same size); the second frame copies block 8 of frame 0's layer.
  std::vector<std::pair<int32_t, int32_t>> table(9, {-1, 0});
  // Source -2 copies a block of the same layer whose number is the second value. Block 0 is
  // already decoded by then.
  table[4] = {-2, 0};
  // Block 4 covers x 3..5, y 2..3. The expected pixels there are overwritten with block 0's pixels
  // so that the copy is what the picture should show.
  for (int32_t y = 2; y < 4; ++y)
    for (int32_t x = 3; x < 6; ++x) px[size_t(y * w + x)] = px[size_t((y - 2) * w + (x - 3))];
  auto px2 = Gradient(w, h, 77);
  std::vector<std::pair<int32_t, int32_t>> table2(9, {-1, 0});
  // Source 0 with index 0 takes the same-numbered block from layer 0 of frame 0. Block 8 is the 1
  // x 1 corner at (6, 4).
  table2[8] = {0, 0};
  for (int32_t y = 4; y < 5; ++y)
    for (int32_t x = 6; x < 7; ++x) px2[size_t(y * w + x)] = px[size_t(y * w + x)];

  // When shuffled, the block table is stored in key order (key 99), while the data of stored
  // blocks still follows block numbering.
  for (bool shuffled : {false, true}) {
    RimeFileSpec f;
    f.block_width = 3;
    f.block_height = 2;
    f.shuffled = shuffled;
    f.compression = 0;
    RimeLayerSpec l1, l2;
    l1.data = Zlib(BlockData(px, w, h, table, 99, shuffled));
    l2.data = Zlib(BlockData(px2, w, h, table2, 99, shuffled));
    f.frames = {Frame24(w, h, {l1}), Frame24(w, h, {l2})};
    TRimeFrameList list = Decode(EncodeRime(f), 99);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(Pixels(list.Frame(0).picture), px) << shuffled;
    EXPECT_EQ(Pixels(list.Frame(1).picture), px2) << shuffled;

    // Frame 1 depends on frame 0, yet loading only the first frame must still work and give one
    // frame.
    TRimeFrameList first = Decode(EncodeRime(f), 99, true);
    EXPECT_EQ(first.Count(), 1);
  }
  // A copy from a later block, a later frame or a missing layer is damage.
  for (auto bad : std::vector<std::pair<int32_t, int32_t>>{{-2, 5}, {1, 0}, {0, 3}, {-7, 0}}) {
    std::vector<std::pair<int32_t, int32_t>> t(9, {-1, 0});
    t[2] = bad;
    RimeFileSpec f;
    f.block_width = 3;
    f.block_height = 2;
    RimeLayerSpec l;
    l.data = BlockData(px, w, h, t, 0, false);
    f.frames = {Frame24(w, h, {l})};
    EXPECT_THROW(Decode(EncodeRime(f)), EDataError) << bad.first << "," << bad.second;
  }
}

// Blocks of 10 x 2 over a 21 x 5 picture leave a last column one pixel wide and a last row one
// pixel high; their rows are stored at that width, at every bit count, with a mask in blocks too.
TEST(RimeImage, NarrowerLastBlocksAtEveryBitCount) {
  // The 21 x 5 picture with 10 x 2 blocks gives columns 10, 10 and 1 pixels wide, and rows 2, 2
  // and 1 pixels high.
  const int32_t w = 21, h = 5, bw = 10, bh = 2;
  const uint32_t key = 0xBEEF;
  std::vector<uint8_t> alpha;
  // The uint8_t cast wraps each value, so the mask covers many byte values.
  for (int32_t i = 0; i < w * h; ++i) alpha.push_back(uint8_t(i * 37 + 5));
  const std::vector<uint32_t> alpha_px(alpha.begin(), alpha.end());
  for (int32_t bits : {1, 4, 8, 15, 16, 24, 32})
    for (int32_t version : {103, 106})
      for (uint8_t compression : {uint8_t(0), uint8_t(1)})
        for (bool shuffled : {false, true}) {
          SCOPED_TRACE(testing::Message() << bits << " bits, version " << version << ", compression "
                                          << int(compression) << (shuffled ? ", shuffled" : ""));
          std::vector<uint32_t> px = Gradient(w, h, uint32_t(bits));
          // The mask keeps only the bits of one native value. For example, 4 bits keep 0xF, 15
          // bits keep 0x7FFF, and 32 bits keep everything.
          const uint32_t keep = bits == 32 ? 0xFFFFFFFFu : (1u << (bits == 15 ? 15 : bits)) - 1;
          // Higher bits are folded into the low ones first, so that small bit counts still get
          // varied values.
          for (uint32_t& v : px) v = (v ^ v >> 13) & keep;
          auto file = [&](std::string data, std::string mask, bool blocks) {
            RimeFileSpec f;
            f.version = version;
            f.compression = compression;
            f.shuffled = shuffled;
            // The comma operator sets both block sizes only in the block variant.
            if (blocks) f.block_width = bw, f.block_height = bh;
            RimeLayerSpec l;
            // With alpha set, the layer's mask is read as alpha. It is compressed exactly like the
            // colour data.
            l.alpha = 1;
            l.data = compression == 0 ? Zlib(data) : data;
            l.mask = compression == 0 ? Zlib(mask) : mask;
            RimeFrameSpec fr = Frame24(w, h, {l});
            fr.bits = bits;
            // Pictures of 8 bits or fewer get a full palette of 2^bits distinct colours.
            for (uint32_t i = 0; bits <= 8 && i < (1u << bits); ++i) fr.palette.push_back(i * 0x010305u + 0x203040u);
            f.frames = {fr};
            return Decode(EncodeRime(f), key);
          };
          // The same pixels as plain rows (in key order when shuffled) are what the blocks must give.
          auto rows = [&](const std::vector<uint32_t>& v, int32_t b) {
            std::string r = RowsOf(v, w, h, b);
            return shuffled ? ShuffleRows(r, h, key) : r;
          };
          // The plain-row file is the reference: the block file must decode to the same pixels and
          // the same mask.
          TRimeFrameList plain = file(rows(px, bits), rows(alpha_px, 8), false);
          TRimeFrameList blocks = file(EncodeBlocks(px, w, h, bits, bw, bh, {}, key, shuffled),
                                       EncodeBlocks(alpha_px, w, h, 8, bw, bh, {}, key, shuffled), true);
          const TDIBSurface& a = plain.Frame(0).picture;
          const TDIBSurface& b = blocks.Frame(0).picture;
          ASSERT_EQ(b.BitCount(), a.BitCount());
          EXPECT_EQ(Pixels(b), Pixels(a));
          // Only at 24 and 32 bits are native values already 0x00RRGGBB. Below that they pass
          // through the palette or 5-bit channels.
          if (bits >= 24) {
            EXPECT_EQ(Pixels(b), px);
          }
          ASSERT_TRUE(blocks.Frame(0).HasMask());
          for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) ASSERT_EQ(b.Mask()->Row(y)[x], alpha[size_t(y * w + x)]) << x << "," << y;
        }
}

TEST(RimeImage, LayerComposition) {
  const int32_t w = 4, h = 4;
  const uint32_t white = 0xFFFFFF;
  auto solid = [&](uint32_t c) { return Rows24(std::vector<uint32_t>(size_t(w * h), c), w, h); };
  RimeFileSpec f;
  // A background of 0xFFFFFF is white and is what the half-opaque layer blends over.
  f.background = 0xFFFFFF;
  // A half-opaque layer over the white background: (127 * 255 + 128 * src) div 255.
  RimeLayerSpec half;
  half.opacity = 128;
  half.data = solid(0x204060);
  f.frames.push_back(Frame24(w, h, {half}));
  // A keyed layer: its pixels of the transparent value are skipped.
  RimeLayerSpec base, keyed;
  base.data = solid(0x112233);
  // Every pixel except pixel 0 equals the transparent value, so the base layer shows through
  // everywhere else.
  keyed.transparent = 0x00FF00;
  keyed.opacity = 255;
  auto mixed = std::vector<uint32_t>(size_t(w * h), 0x00FF00);
  mixed[0] = 0xABCDEF;
  keyed.data = Rows24(mixed, w, h);
  f.frames.push_back(Frame24(w, h, {base, keyed}));
  // An alpha-masked second layer blends by its mask; the first masked layer gives its mask.
  RimeLayerSpec masked_first, masked_second, hidden;
  // The first masked layer is black under a mask of 200. That mask becomes the frame's mask, and
  // the pixel it yields is black.
  masked_first.alpha = 1;
  masked_first.data = solid(0x000000);
  masked_first.mask = Rows8(std::vector<uint8_t>(size_t(w * h), 200), w, h);
  masked_second.alpha = 1;
  masked_second.data = solid(white);
  std::vector<uint8_t> m(size_t(w * h), 0);
  // Over black, a mask value m gives white only at 255. Otherwise each channel is (m * 255) >> 8,
  // so 100 gives 99, which is 0x636363.
  m[1] = 255;
  m[2] = 100;
  masked_second.mask = Rows8(m, w, h);
  // The invisible blue layer must not show; pixel 0 stays black.
  hidden.visible = 0;
  hidden.data = solid(0x0000FF);
  f.frames.push_back(Frame24(w, h, {masked_first, masked_second, hidden}));

  TRimeFrameList list = Decode(EncodeRime(f));
  auto blend = [](uint32_t src) {
    uint32_t out = 0;
    // Opacity 128 weights the source and 127 weights the white background. For a channel of 0x20,
    // (32385 + 4096) / 255 = 143.
    for (int sh = 0; sh < 24; sh += 8) out |= ((127 * 255 + 128 * ((src >> sh) & 255)) / 255) << sh;
    return out;
  };
  EXPECT_EQ(Pixels(list.Frame(0).picture), std::vector<uint32_t>(size_t(w * h), blend(0x204060)));
  auto keyed_px = Pixels(list.Frame(1).picture);
  EXPECT_EQ(keyed_px[0], 0xABCDEFu);
  EXPECT_EQ(keyed_px[5], 0x112233u);
  auto masked_px = Pixels(list.Frame(2).picture);
  EXPECT_EQ(masked_px[0], 0u);
  EXPECT_EQ(masked_px[1], white);
  EXPECT_EQ(masked_px[2], (100u * 255 >> 8) * 0x010101u);
  ASSERT_TRUE(list.Frame(2).HasMask());
  EXPECT_EQ(list.Frame(2).picture.Mask()->Row(3)[3], 200);
  // Frame 1 has no alpha layer, so it gets no mask.
  EXPECT_FALSE(list.Frame(1).HasMask());
}

TEST(RimeImage, LowColourOpacityDithersAndConvertsTo24Bits) {
  const int32_t w = 4, h = 4;
  RimeFileSpec f;
  f.background = 0x000000;
  RimeFrameSpec fr;
  fr.width = w;
  fr.height = h;
  fr.bits = 4;
  fr.palette = {0x000000, 0xFF0000};
  RimeLayerSpec l;
  l.opacity = 100;  // level 6: 7 of every 16 pixels
  // Each 0x11 byte packs two 4-bit indices of 1. A row of 4 pixels takes 2 bytes, padded to 4.
  l.data = std::string(size_t(h) * 4, char(0x11));  // every pixel index 1, rows of 4 bytes
  fr.layers = {l};
  f.frames = {fr};
  TRimeFrameList list = Decode(EncodeRime(f));
  const TDIBSurface& p = list.Frame(0).picture;
  EXPECT_EQ(p.BitCount(), 24);
  // X marks pixels drawn in the layer's red; the rest keep the black background. There are 7 X's
  // in 16 pixels.
  const char* pattern[] = {"X.X.", ".X.X", "X.X.", "...X"};  // thresholds <= 6
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      EXPECT_EQ(p.PixelToRGB(p.Pixel(x, y)), pattern[y][x] == 'X' ? 0xFF0000u : 0u) << x << "," << y;
}

TEST(RimeImage, TrimMasksAndRectangles) {
  const int32_t w = 6, h = 4;
  RimeFileSpec f;
  std::vector<uint32_t> px(size_t(w * h), 0x00FF00);
  // Only (2, 1) and (4, 2) differ from the transparent colour.
  px[size_t(1 * w + 2)] = 0x123456;
  px[size_t(2 * w + 4)] = 0x654321;
  RimeLayerSpec l;
  l.data = Rows24(px, w, h);
  RimeFrameSpec fr = Frame24(w, h, {l});
  fr.transparent = 0x00FF00;
  // The rectangles are right- and bottom-exclusive.
  fr.rects1 = {{0, 0, 3, 3}, {5, 0, 6, 1}};
  fr.no_rects = false;
  f.frames = {fr};
  RimeLayerSpec blank;
  blank.data = Rows24(std::vector<uint32_t>(size_t(w * h), 0x00FF00), w, h);
  RimeFrameSpec empty = Frame24(w, h, {blank});
  empty.transparent = 0x00FF00;
  f.frames.push_back(empty);

  TRimeFrameList list = Decode(EncodeRime(f));
  TRimeFrame& a = list.Frame(0);
  EXPECT_EQ(a.transparent_color, 0x00FF00);
  // Trim crops to the bounding box of non-transparent pixels, right/bottom exclusive, giving a 3 x
  // 2 picture.
  EXPECT_EQ(a.Trim(), Rect(2, 1, 5, 3));
  EXPECT_EQ(a.picture.Width(), 3);
  EXPECT_EQ(a.picture.Height(), 2);
  // Rectangles move by (-2, -1) and are clipped. {0,0,3,3} becomes (0,0,1,2); {5,0,6,1} becomes
  // (3,-1,4,0), which is outside and dropped.
  ASSERT_EQ(a.rects1.size(), 1u);  // the second rectangle lay outside
  EXPECT_EQ(a.rects1[0], Rect(0, 0, 1, 2));
  a.MakeMask();
  // The mask is 255 at the kept pixel from (2, 1) and 0 at (3, 1), which held the transparent
  // colour.
  EXPECT_EQ(a.picture.Mask()->Row(0)[0], 255);
  EXPECT_EQ(a.picture.Mask()->Row(0)[1], 0);
  // A frame that is fully transparent trims to a 1 x 1 rectangle at the origin, not to nothing.
  EXPECT_EQ(list.Frame(1).Trim(), Rect(0, 0, 1, 1));
}

TEST(RimeImage, PngAndJpegPictures) {
  // The RGBA alphas are 255, 128, 0 and 255. The colour of a pixel with alpha 0 is still kept as
  // 0x0000FF.
  std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 255};
  std::string png = test::PngFromRgba(2, 2, rgba);
  TRimeFrameList list;
  list.LoadPng(reinterpret_cast<const uint8_t*>(png.data()), png.size());
  ASSERT_EQ(list.Count(), 1);
  const TDIBSurface& p = list.Frame(0).picture;
  EXPECT_EQ(Pixels(p), (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0x0A141E}));
  ASSERT_NE(p.Mask(), nullptr);
  EXPECT_EQ(p.Mask()->Row(0)[1], 128);
  EXPECT_EQ(p.Mask()->Row(1)[0], 0);
  // Half a PNG must fail with EDataError; "cut.png" is the name used for messages.
  EXPECT_THROW(list.LoadPng(reinterpret_cast<const uint8_t*>(png.data()), png.size() / 2, "cut.png"), EDataError);

  // JPEG colour data with a zlib mask; JPEG is lossy, so compare loosely.
  const int32_t w = 16, h = 8;
  std::vector<uint8_t> bgr(size_t(w * h) * 3);
  // The bytes are in BGR order, so blue is 200, green 100 and red 50.
  for (size_t i = 0; i < bgr.size(); i += 3) bgr[i] = 200, bgr[i + 1] = 100, bgr[i + 2] = 50;
  tjhandle tj = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long jpeg_size = 0;
  // Full-resolution chroma at quality 95 keeps each channel within a few steps, which the loose
  // checks below allow.
  ASSERT_EQ(tjCompress2(tj, bgr.data(), w, w * 3, h, TJPF_BGR, &jpeg, &jpeg_size, TJSAMP_444, 95, 0), 0);
  std::string jpeg_bytes(reinterpret_cast<char*>(jpeg), jpeg_size);
  tjFree(jpeg);
  tjDestroy(tj);
  RimeFileSpec f;
  // Compression 2 marks JPEG colour data. The mask is still zlib rows.
  f.compression = 2;
  f.shuffled = 1;  // never applies to JPEG files' data
  f.block_width = 4;
  f.block_height = 4;
  RimeLayerSpec l;
  l.alpha = 1;
  l.data = jpeg_bytes;
  l.mask = Zlib(Rows8(std::vector<uint8_t>(size_t(w * h), 77), w, h));
  RimeFrameSpec fr = Frame24(w, h, {l});
  fr.bits = 32;
  f.frames = {fr};
  TRimeFrameList jl = Decode(EncodeRime(f), 5);
  uint32_t c = jl.Frame(0).picture.PixelToRGB(jl.Frame(0).picture.Pixel(3, 3));
  EXPECT_NEAR(int(c >> 16 & 255), 50, 4);
  EXPECT_NEAR(int(c >> 8 & 255), 100, 4);
  EXPECT_NEAR(int(c & 255), 200, 4);
  ASSERT_TRUE(jl.Frame(0).HasMask());
  EXPECT_EQ(jl.Frame(0).picture.Mask()->Row(7)[15], 77);
}

// A 32-bit bitmap's fourth bytes become the frame's mask, row for row with the colours; the
// picture itself is 24 bits. Other bitmaps have no mask.
TEST(RimeImage, BitmapsGiveTheirFourthByteToAMask) {
  // 3 x 2, bottom-up in the file: the first stored row is the picture's lower row.
  const std::vector<uint8_t> rows = {1, 2, 3, 0,   4, 5, 6, 90,   7, 8, 9, 255,
                                     10, 11, 12, 17, 13, 14, 15, 128, 16, 17, 18, 1};
  struct Case {
    const char* name;
    BmpShape shape;
  };
  const Case cases[] = {
      {"bottom-up", {.width = 3, .height = 2, .bits = 32, .rows = rows}},
      {"colour masks", {.width = 3, .height = 2, .bits = 32, .compression = 3, .masks = {0xFF0000, 0xFF00, 0xFF}, .rows = rows}},
  };
  for (const Case& c : cases) {
    // The 32-bit rows are stored as B, G, R, fourth byte. The picture's top row is the second
    // stored row, so (10, 11, 12, 17) gives 0x0C0B0A with mask 17.
    const std::vector<uint8_t> file = BuildBmp(c.shape);
    TRimeFrameList list;
    list.LoadBmp(file.data(), file.size(), "pic.bmp");
    ASSERT_EQ(list.Count(), 1) << c.name;
    const TDIBSurface& p = list.Frame(0).picture;
    EXPECT_EQ(p.BitCount(), 24) << c.name;
    EXPECT_EQ(Pixels(p), (std::vector<uint32_t>{0x0C0B0A, 0x0F0E0D, 0x121110, 0x030201, 0x060504, 0x090807})) << c.name;
    ASSERT_TRUE(list.Frame(0).HasMask()) << c.name;
    const TDIBSurface& m = *p.Mask();
    EXPECT_EQ((std::vector<uint8_t>{m.Row(0)[0], m.Row(0)[1], m.Row(0)[2], m.Row(1)[0], m.Row(1)[1], m.Row(1)[2]}),
              (std::vector<uint8_t>{17, 128, 1, 0, 90, 255}))
        << c.name;
  }
  // A 1 x 1 24-bit row is 3 bytes padded to 4.
  const std::vector<uint8_t> plain = BuildBmp({.width = 1, .height = 1, .bits = 24, .rows = {1, 2, 3, 0}});
  TRimeFrameList list;
  list.LoadBmp(plain.data(), plain.size(), "pic.bmp");
  EXPECT_FALSE(list.Frame(0).HasMask());
}

TEST(RimeImage, DamagedFilesFailCleanly) {
  const int32_t w = 5, h = 3;
  RimeFileSpec f;
  f.compression = 0;
  RimeLayerSpec l;
  l.data = Zlib(Rows24(Gradient(w, h), w, h));
  l.mask = Zlib(Rows8(std::vector<uint8_t>(size_t(w * h), 9), w, h));
  RimeFrameSpec fr = Frame24(w, h, {l, l});
  fr.rects1 = {{0, 0, 1, 1}};
  f.frames = {fr, fr};
  // The undamaged file must load both frames, so each failure below comes from the cut or the
  // damage alone.
  const std::string whole = EncodeRime(f);
  ASSERT_EQ(Decode(whole).Count(), 2);
  // Every proper prefix, including the empty file, must fail with EDataError. rfind(..., 0) == 0
  // tests that the message starts with "pic.rim:".
  for (size_t n = 0; n < whole.size(); ++n) {
    try {
      TRimeFrameList list = Decode(whole.substr(0, n));
      ADD_FAILURE() << "a file cut at " << n << " loaded";
    } catch (const EDataError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("pic.rim:", 0), 0u) << e.what();
    }
  }
  struct Case {
    const char* what;
    std::function<void(RimeFileSpec&)> damage;
  };
  const Case cases[] = {
      {"header larger than 40", [](RimeFileSpec& s) { s.header_size = 41; }},
      {"bit count 7", [](RimeFileSpec& s) { s.frames[0].bits = 7; }},
      {"huge picture", [](RimeFileSpec& s) { s.frames[0].width = 1 << 20; s.frames[0].height = 1 << 20; }},
      {"negative width", [](RimeFileSpec& s) { s.frames[0].width = -5; }},
      {"no width, a vast height", [](RimeFileSpec& s) { s.frames[0].width = 0; s.frames[0].height = 939065344; }},
      {"many layerless frames", [](RimeFileSpec& s) {
         // Forty frames each declare 4096 x 4096 pictures while holding no layer data.
         RimeFrameSpec big;
         big.width = big.height = 4096;
         s.frames.assign(40, big);
       }},
      {"unknown compression", [](RimeFileSpec& s) { s.compression = 9; }},
      {"too few rows", [](RimeFileSpec& s) { s.compression = 1; s.frames[0].layers[0].data = "abc"; }},
  };
  for (const Case& c : cases) {
    RimeFileSpec bad = f;
    c.damage(bad);
    EXPECT_THROW(Decode(EncodeRime(bad)), EDataError) << c.what;
  }
  // Counts far beyond the data are refused before anything is made.
  std::string counts = "Rime106";
  Put32(counts, 40);
  std::string h40(40, '\0');
  // Bytes 16..19 of the header hold the frame count, little-endian 0x7FFFFFFF, and nothing follows
  // the header.
  h40[16] = '\xFF', h40[17] = '\xFF', h40[18] = '\xFF', h40[19] = '\x7F';
  EXPECT_THROW(Decode(counts + h40), EDataError);
}

// Rows of no width hold no bytes: such pictures load empty, whatever the row order.
TEST(RimeImage, PicturesWithoutWidthLoadEmpty) {
  // A zero-width picture loads as an empty surface that still reports its height of 3.
  for (int32_t version : {101, 106})
    for (uint8_t compression : {uint8_t(0), uint8_t(1)}) {
      RimeFileSpec f;
      f.version = version;
      f.compression = compression;
      RimeLayerSpec l;
      l.data = compression == 0 ? Zlib("") : "";
      f.frames = {Frame24(0, 3, {l})};
      TRimeFrameList list = Decode(EncodeRime(f));
      ASSERT_EQ(list.Count(), 1);
      EXPECT_TRUE(list.Frame(0).picture.Empty());
      EXPECT_EQ(list.Frame(0).picture.Height(), 3);
    }
}

TEST(RimeImage, RawLayeredImagesAreTold) {
  auto raw = [](int32_t version, uint8_t compression) {
    RimeFileSpec f;
    f.version = version;
    f.compression = compression;
    std::string bytes = EncodeRime(f);
    TMemoryStream s;
    s.Write(bytes.data(), int64_t(bytes.size()));
    s.SetPosition(0);
    // Each stream is a frame-less file. Only version 106 with raw storage counts; zlib storage,
    // version 102 and a missing signature do not.
    return TRimeFrameList::IsRawLayeredImage(s);
  };
  EXPECT_TRUE(raw(106, 1));
  EXPECT_FALSE(raw(106, 0));
  EXPECT_FALSE(raw(102, 1));
  EXPECT_FALSE(raw(0, 1));
}

}  // namespace
}  // namespace mira

namespace mira {
namespace {

TEST(FrameToSurface, PictureMaskAndRectangles) {
  const int32_t w = 3, h = 2;
  test::RimeFileSpec f;
  test::RimeLayerSpec l;
  l.alpha = 1;
  l.data = test::Rows24({0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112}, w, h);
  l.mask = test::Rows8({0, 50, 100, 150, 200, 255}, w, h);
  test::RimeFrameSpec fr;
  fr.width = w;
  fr.height = h;
  fr.layers = {l};
  fr.rects1 = {{0, 0, 1, 1}};
  f.frames = {fr};
  TRimeFrameList list = Decode(test::EncodeRime(f));
  TDIBX colour, mask;
  // The surface starts at 1 x 1 so that the width check shows AssignToSurface gives it the frame's
  // size.
  colour.SetSize(1, 1, 32);
  AssignToSurface(list.Frame(0), colour);
  EXPECT_EQ(colour.Width(), w);
  EXPECT_EQ(colour.GetPixel(2, 1), 0x101112u);
  EXPECT_EQ(colour.GetPixel(0, 0), 0x010203u);
  ASSERT_EQ(colour.RectList1.size(), 1u);
  // The mask surface has 8 bits. (1, 1) is the fifth value in row order, 200.
  ASSERT_TRUE(MaskToSurface(list.Frame(0), mask));
  EXPECT_EQ(mask.BitCount(), 8);
  EXPECT_EQ(mask.GetPixel(1, 1), 200u);
  TRimeFrame plain;
  // A default frame has no mask, so MaskToSurface returns false.
  EXPECT_FALSE(MaskToSurface(plain, mask));
}

}  // namespace
}  // namespace mira
