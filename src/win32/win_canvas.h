// Canvas and bitmap on GDI: a 32-bit DIB section selected into a memory DC.
#pragma once

#include "win_api.h"

#include <cstdint>
#include <span>

#include "platform.h"

class WinBitmap;

class WinCanvas : public plat::Canvas {
 public:
  explicit WinCanvas(HDC dc) : dc_(dc) {}
  WinCanvas(const WinCanvas&) = delete;
  WinCanvas& operator=(const WinCanvas&) = delete;
  ~WinCanvas() override;

  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void Ellipse(int x1, int y1, int x2, int y2) override;
  void TextOut(int x, int y, std::string_view text) override;
  int TextWidth(std::string_view text) override;
  int TextHeight(std::string_view text) override;
  void CopyRect(const plat::Rect& dest, plat::Canvas& source, const plat::Rect& src) override;

  HDC dc() const { return dc_; }

 private:
  void UsePen();
  void UseBrush();
  void UseFont();

  HDC dc_;
  POINT position_{0, 0};
  // The GDI objects made for the settings last used; made again only when
  // the settings change.
  HPEN penObject_ = nullptr;
  plat::Pen penMade_;
  HBRUSH brushObject_ = nullptr;
  plat::Brush brushMade_;
  HFONT fontObject_ = nullptr;
  plat::Font fontMade_;
};

class WinBitmap : public plat::Bitmap {
 public:
  WinBitmap();
  WinBitmap(const WinBitmap&) = delete;
  WinBitmap& operator=(const WinBitmap&) = delete;
  ~WinBitmap() override;

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void SetSize(int width, int height) override;
  plat::Canvas& GetCanvas() override { return canvas_; }

  // Takes the size and pixels of a 24-bit uncompressed BMP file; false,
  // leaving the bitmap as it was, when the bytes are no such file.
  bool LoadBmp(std::span<const std::uint8_t> bmp);

  WinCanvas& canvas() { return canvas_; }
  HDC dc() const { return dc_.dc; }
  // Rows top to bottom, one 32-bit word 0x00RRGGBB a pixel (blue, green,
  // red, unused in memory), as the scaler reads them. Call GdiFlush before
  // reading what GDI drew.
  std::uint32_t* Row(int y) { return bits_ + static_cast<std::size_t>(y) * width_; }
  const std::uint32_t* Row(int y) const { return bits_ + static_cast<std::size_t>(y) * width_; }
  // Pixels from one row to the next.
  int Stride() const { return width_; }

 private:
  // Declared first, so the DC outlives the canvas that draws on it.
  struct OwnedDC {
    HDC dc;
    ~OwnedDC() { DeleteDC(dc); }
  } dc_;
  HGDIOBJ original_ = nullptr;
  HBITMAP dib_ = nullptr;
  std::uint32_t* bits_ = nullptr;
  int width_ = 0, height_ = 0;
  WinCanvas canvas_;
};

COLORREF ToColorRef(plat::Color c);

// The GDI font for a canvas or dialog font; the point size is taken at
// pixelsPerInch.
HFONT MakeFont(const plat::Font& font, int pixelsPerInch);
