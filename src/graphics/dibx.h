// Drawing surfaces. TCustomDIBX carries every drawing operation, written against Lock/Pitch so
// that it works on any concrete storage; TDIBX keeps its pixels in memory. Pixels are native
// values of the surface (0x00RRGGBB on 32 bits); ColorToPixel converts from Windows colours.
//
// Blending works on 32-bit surfaces (the format of everything the player shows). Fills, plain
// copies and pixel access also work on 8, 15/16 and 24 bits; 1-bit and 4-bit surfaces serve as
// glyph and indexed sources, 8-bit surfaces as masks, coverage and indexed sources.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <string_view>
#include <vector>

#include "graphics/rect.h"

namespace mira {

class TStream;

class TCustomDIBX {
 public:
  TCustomDIBX() = default;
  virtual ~TCustomDIBX() = default;
  TCustomDIBX(const TCustomDIBX&) = delete;
  TCustomDIBX& operator=(const TCustomDIBX&) = delete;

  // Update rectangle grown by AddClipRect; Right == 0 means unset (the whole surface).
  TRect ClipRect{};
  // Transparent colour when this surface is the source of keyed drawing; -1 = none.
  int32_t ColorKey = -1;
  // Rectangle lists of the layered-image frame last converted into this surface.
  std::vector<TRect> RectList1;
  std::vector<TRect> RectList2;

  virtual bool IsEmpty() const { return width_ == 0 || height_ == 0; }
  virtual int BitCount() const { return 0; }
  virtual void SetBitCount(int /*BitCount*/) {}
  virtual uint32_t RMask() const { return 0; }
  virtual uint32_t GMask() const { return 0; }
  virtual uint32_t BMask() const { return 0; }
  virtual ptrdiff_t Pitch() const { return 0; }
  virtual uint32_t GetPixel(int /*X*/, int /*Y*/) const { return 0; }
  virtual void SetPixel(int /*X*/, int /*Y*/, uint32_t /*Pixel*/) {}
  virtual int BShift() const { return 0; }
  virtual int GShift() const { return 0; }
  virtual int RShift() const { return 0; }
  virtual int Height() const { return height_; }
  virtual int Width() const { return width_; }
  virtual TCustomDIBX* Target() const { return nullptr; }
  virtual int StoredBitCount() const { return 0; }
  virtual void SetSize(int Width, int Height, int BitCount);
  // Address of pixel (X, Y), or nullptr when the surface has no pixels of its own.
  virtual uint8_t* Lock(int /*X*/, int /*Y*/) { return nullptr; }
  virtual void Unlock() {}

  virtual void ResetClipRect() { ClipRect.Right = 0; }
  virtual void AddClipRect(const TRect& R);
  virtual int32_t ColorToPixel(int32_t Color) const { return Color; }

  virtual void Fill(uint32_t Pixel);
  virtual void FillRect(const TRect& R, uint32_t Pixel);
  virtual void FillRectAlpha(const TRect& R, uint32_t Pixel, int Alpha);
  virtual void FillRectAdd(const TRect& R, uint32_t Pixel);
  virtual void FillRectSub(const TRect& R, uint32_t Pixel);
  virtual void FrameRect(const TRect& R, int Width, uint32_t Pixel);
  virtual void FrameRectAlpha(const TRect& R, int Width, uint32_t Pixel, int Alpha);
  virtual void FrameRectAdd(const TRect& R, int Width, uint32_t Pixel);

  virtual void Assign(TCustomDIBX* Source);
  virtual void Draw(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, bool Transparent, bool FlipH, bool FlipV);
  virtual void DrawMask(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, bool FlipH, bool FlipV,
                        TCustomDIBX* Mask);
  virtual void DrawAlpha(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, bool Transparent, bool FlipH,
                         bool FlipV, int Alpha);
  virtual void DrawAlphaMask(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, bool FlipH, bool FlipV,
                             TCustomDIBX* Mask, int Alpha);
  virtual void DrawAdd(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, bool Transparent, bool FlipH,
                       bool FlipV, int Alpha);
  virtual void DrawAddMask(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, bool FlipH, bool FlipV,
                           TCustomDIBX* Mask, int Alpha);
  virtual void DrawRotate(int CX, int CY, int ZoomX, int ZoomY, TCustomDIBX* Source, const TRect& SrcRect, int PivotX,
                          int PivotY, int Angle, bool Transparent, bool FlipH, bool FlipV, int Alpha);
  virtual void DrawRotateMask(int CX, int CY, int ZoomX, int ZoomY, TCustomDIBX* Source, const TRect& SrcRect,
                              int PivotX, int PivotY, int Angle, bool FlipH, bool FlipV, TCustomDIBX* Mask, int Alpha);
  virtual void StretchDraw(const TRect& DestRect, TCustomDIBX* Source, const TRect& SrcRect, bool Transparent,
                           bool FlipH, bool FlipV, int Alpha);
  virtual void StretchDrawMask(const TRect& DestRect, TCustomDIBX* Source, const TRect& SrcRect, bool FlipH, bool FlipV,
                               TCustomDIBX* Mask, int Alpha);
  virtual void StretchDrawAdd(const TRect& DestRect, TCustomDIBX* Source, const TRect& SrcRect, bool Transparent,
                              bool FlipH, bool FlipV, int Alpha);
  virtual void StretchDrawAddMask(const TRect& DestRect, TCustomDIBX* Source, const TRect& SrcRect, bool FlipH,
                                  bool FlipV, TCustomDIBX* Mask, int Alpha);
  virtual void DrawMonoGlyph(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, uint32_t Pixel, bool FlipH,
                             bool FlipV, int Alpha, int Scale);
  // Colors: body, edge and shadow.
  virtual void DrawCodedGlyph(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, std::span<const uint32_t> Colors,
                              bool FlipH, bool FlipV, int Alpha, int Scale);
  virtual void TileDraw(const TRect& DestRect, int GapX, int GapY, TCustomDIBX* Source, const TRect& SrcRect,
                        bool Transparent, int OffsetX, int OffsetY);
  virtual void TileDrawAlpha(const TRect& DestRect, int GapX, int GapY, TCustomDIBX* Source, const TRect& SrcRect,
                             bool Transparent, int Alpha, int OffsetX, int OffsetY);
  virtual void TileDrawAdd(const TRect& DestRect, int GapX, int GapY, TCustomDIBX* Source, const TRect& SrcRect,
                           bool Transparent, int Alpha, int OffsetX, int OffsetY);
  virtual void TileDrawMask(const TRect& DestRect, int GapX, int GapY, TCustomDIBX* Source, const TRect& SrcRect,
                            TCustomDIBX* Mask, int OffsetX, int OffsetY);
  virtual void TileDrawAlphaMask(const TRect& DestRect, int GapX, int GapY, TCustomDIBX* Source, const TRect& SrcRect,
                                 TCustomDIBX* Mask, int Alpha, int OffsetX, int OffsetY);
  virtual void TileDrawAddMask(const TRect& DestRect, int GapX, int GapY, TCustomDIBX* Source, const TRect& SrcRect,
                               TCustomDIBX* Mask, int Alpha, int OffsetX, int OffsetY);
  virtual void TileStretch(const TRect& DestRect, int StepX, int StepY, int ZoomX, int ZoomY, TCustomDIBX* Source,
                           const TRect& SrcRect, bool Transparent, bool FlipH, bool FlipV, int Alpha, int OffsetX,
                           int OffsetY);
  virtual void TileStretchMask(const TRect& DestRect, int StepX, int StepY, int ZoomX, int ZoomY, TCustomDIBX* Source,
                               const TRect& SrcRect, TCustomDIBX* Mask, bool FlipH, bool FlipV, int Alpha, int OffsetX,
                               int OffsetY);
  virtual void FrameRectPattern(const TRect& R, int Width, TCustomDIBX* Pattern, int OffsetX, int OffsetY);
  // Colors: 16 native pixels.
  virtual void DrawIndexed4(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, bool FlipH, bool FlipV, int Alpha,
                            std::span<const uint32_t> Colors);
  // Colors: 256 native pixels.
  virtual void DrawIndexedAdd(int X, int Y, TCustomDIBX* Source, const TRect& SrcRect, int Threshold, bool FlipH,
                              bool FlipV, int Alpha, std::span<const uint32_t> Colors);
  virtual void StretchIndexedAdd(const TRect& DestRect, TCustomDIBX* Source, const TRect& SrcRect, int Threshold,
                                 bool FlipH, bool FlipV, int Alpha, std::span<const uint32_t> Colors);
  virtual void PatternFillZoom(const TRect& DestRect, int ZoomX, int ZoomY, TCustomDIBX* Pattern, int OffsetX,
                               int OffsetY, bool Transparent, bool FlipH, bool FlipV, int Alpha);
  virtual void PatternFillZoomMask(const TRect& DestRect, int ZoomX, int ZoomY, TCustomDIBX* Pattern, int OffsetX,
                                   int OffsetY, bool FlipH, bool FlipV, TCustomDIBX* Mask, int Alpha);
  virtual void PatternFill(const TRect& DestRect, TCustomDIBX* Pattern, int OffsetX, int OffsetY, bool FlipH,
                           bool FlipV);
  // A .bmp file (by its extension, in any letter case) is read as LoadFromMemory does; a missing
  // file or another extension leaves the surface unchanged.
  virtual void LoadFromFile(std::string_view FileName);
  // A picture recognised by its first bytes: "BM" a bitmap, "PNG" after one byte a PNG picture,
  // "Rime" a layered image whose first frame is read with the image key Key. The stream is read
  // from its start; the surface takes the picture's size and keeps its own bit count. A null
  // stream, another signature or an empty picture leave the surface unchanged; damaged data
  // raises EDataError.
  virtual void LoadFromStream(TStream* Stream, uint32_t Key);
  // Writes the surface as a 24-bit .bmp file; names with another extension are ignored. Raises
  // EMiraError when the file cannot be written.
  virtual void SaveToFile(std::string_view FileName);

  virtual void Release() { width_ = height_ = 0; }
  // Palettes are 256 entries of 4 bytes (B, G, R, 0).
  virtual void GetPalette(uint8_t* /*Entries*/) const {}
  virtual void GetPaletteEntries(uint8_t* /*Entries*/, int /*Index*/, int /*Count*/) const {}
  virtual void SetPalette(const uint8_t* /*Entries*/) {}
  virtual void SetPaletteEntries(const uint8_t* /*Entries*/, int /*Index*/, int /*Count*/) {}
  virtual void DrawCoverage(int X, int Y, TCustomDIBX* Coverage, const TRect& SrcRect, bool FlipH, bool FlipV,
                            uint32_t Pixel, int Alpha);
  virtual void Changed() {}

  // Reads a .bmp picture; the surface takes its size and keeps its own bit count. A damaged
  // file raises EDataError and leaves the surface unchanged; an empty picture changes nothing.
  void LoadFromMemory(const uint8_t* Data, size_t Size);
  // The surface as a 24-bit .bmp file.
  std::vector<uint8_t> SaveToMemory() const;

  // ClipRect when set, else the whole surface.
  TRect GetClipRect() const;
  void SetClipRect(const TRect& R) { ClipRect = R; }
  // The destination area DrawRotate touches, for update rectangles.
  TRect RotatedBounds(int CX, int CY, int PivotX, int PivotY, int Angle, const TRect& SrcRect, int ZoomX, int ZoomY,
                      int SrcWidth, int SrcHeight, bool FlipH, bool FlipV) const;

  // GetClipRect limited to the surface's pixels: a stored clip rectangle may reach beyond them.
  virtual TRect DrawableRect() const;

 protected:
  int height_ = 0;
  int width_ = 0;
};

// Bitmap storage that starts on a cache line, so that the vector kernels' wide loads and stores of
// rows whose length is a multiple of the line never straddle two lines.
template <class T>
struct CacheLineAllocator {
  using value_type = T;
  static constexpr std::align_val_t kAlign{64};
  CacheLineAllocator() = default;
  template <class U>
  CacheLineAllocator(const CacheLineAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kAlign)); }
  void deallocate(T* p, size_t) { ::operator delete(p, kAlign); }
  template <class U>
  bool operator==(const CacheLineAllocator<U>&) const {
    return true;
  }
};

class TDIBX : public TCustomDIBX {
 public:
  // A new surface is 1 x 1 at 16 bits with 5-5-5 masks.
  TDIBX();

  int BitCount() const override;
  void SetBitCount(int BitCount) override;
  uint32_t RMask() const override { return rmask_; }
  uint32_t GMask() const override { return gmask_; }
  uint32_t BMask() const override { return bmask_; }
  ptrdiff_t Pitch() const override { return pitch_; }
  uint32_t GetPixel(int X, int Y) const override;
  void SetPixel(int X, int Y, uint32_t Pixel) override;
  int BShift() const override;
  int GShift() const override;
  int RShift() const override;
  int StoredBitCount() const override { return bits_per_pixel_; }
  void SetSize(int Width, int Height, int BitCount) override;
  uint8_t* Lock(int X, int Y) override;
  int32_t ColorToPixel(int32_t Color) const override;
  void Fill(uint32_t Pixel) override;
  void Release() override;
  void GetPalette(uint8_t* Entries) const override;
  void GetPaletteEntries(uint8_t* Entries, int Index, int Count) const override;
  void SetPalette(const uint8_t* Entries) override;
  void SetPaletteEntries(const uint8_t* Entries, int Index, int Count) override;

 private:
  void Allocate(int Width, int Height, int Bits);

  std::vector<uint8_t, CacheLineAllocator<uint8_t>> bits_;  // rows top-down, each padded to 4 bytes as in a DIB
  ptrdiff_t pitch_ = 0;
  int bits_per_pixel_ = 16;
  uint32_t rmask_ = 0x7C00, gmask_ = 0x03E0, bmask_ = 0x001F;
  std::vector<uint8_t> palette_ = std::vector<uint8_t>(256 * 4, 0);
};

}  // namespace mira
