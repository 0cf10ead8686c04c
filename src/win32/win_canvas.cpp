/*
 * Draws lines, ellipses, text and copied areas with GDI into a memory DC, whose pixels WinBitmap
 * keeps in a 32-bit DIB section. Pen, brush and font are plain values that callers may change at
 * will; the Use methods turn them into GDI objects just before drawing and keep those until the
 * values differ. WinBitmap swaps the DIB on a change of size and can fill it from a BMP held in
 * memory.
 */
#include "win_canvas.h"

#include <algorithm>
#include <cstring>

#include "win_text.h"

namespace {

bool SamePen(const plat::Pen& a, const plat::Pen& b) {
  return a.width == b.width && a.color == b.color;
}
bool SameBrush(const plat::Brush& a, const plat::Brush& b) {
  return a.style == b.style && a.color == b.color;
}
bool SameFont(const plat::Font& a, const plat::Font& b) {
  return a.name == b.name && a.bold == b.bold && a.size == b.size;  // colour is no font matter
}

}  // namespace

COLORREF ToColorRef(plat::Color c) { return RGB(c.r, c.g, c.b); }

HFONT MakeFont(const plat::Font& font, int pixelsPerInch) {
  const std::wstring face = win::Widen(font.name);
  // A negative height asks for the height of the characters without the internal leading. 12
  // points at 96 per inch give -16.
  return CreateFontW(-MulDiv(font.size, pixelsPerInch, 72), 0, 0, 0,
                     font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, face.c_str());
}

WinCanvas::~WinCanvas() {
  // The DC goes with its bitmap; put the stock objects back before ours go.
  SelectObject(dc_, GetStockObject(BLACK_PEN));
  SelectObject(dc_, GetStockObject(WHITE_BRUSH));
  SelectObject(dc_, GetStockObject(SYSTEM_FONT));
  if (penObject_) DeleteObject(penObject_);
  if (brushObject_) DeleteObject(brushObject_);
  if (fontObject_) DeleteObject(fontObject_);
}

void WinCanvas::UsePen() {
  if (penObject_ && SamePen(pen, penMade_)) return;
  HPEN made = nullptr;
  // A width of 0 or less also draws one pixel wide.
  if (pen.width <= 1) {
    made = CreatePen(PS_SOLID, 1, ToColorRef(pen.color));
  } else {
    // Flat ends: a round end reaches past the line's end point, and a hand
    // pointing at 12, 3, 6 or 9 o'clock would paint outside the dial square
    // that the next refresh restores, leaving its tip behind for good.
    LOGBRUSH lb{BS_SOLID, ToColorRef(pen.color), 0};
    made = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER,
                        static_cast<DWORD>(pen.width), &lb, 0, nullptr);
  }
  // GDI does not delete a pen that is selected into a DC, so the new one goes in before the old
  // one is deleted. Brush and font follow the same order.
  SelectObject(dc_, made);
  if (penObject_) DeleteObject(penObject_);
  penObject_ = made;
  penMade_ = pen;
}

void WinCanvas::UseBrush() {
  if (brushObject_ && SameBrush(brush, brushMade_)) return;
  LOGBRUSH lb{};
  // A null brush leaves the inside of an ellipse as it was.
  lb.lbStyle = brush.style == plat::BrushStyle::Clear ? BS_NULL : BS_SOLID;
  lb.lbColor = ToColorRef(brush.color);
  const HBRUSH made = CreateBrushIndirect(&lb);
  SelectObject(dc_, made);
  if (brushObject_) DeleteObject(brushObject_);
  brushObject_ = made;
  brushMade_ = brush;
}

void WinCanvas::UseFont() {
  if (!fontObject_ || !SameFont(font, fontMade_)) {
    // The picture's pixels are the layout's pixels: points at 96 per inch.
    const HFONT made = MakeFont(font, 96);
    SelectObject(dc_, made);
    if (fontObject_) DeleteObject(fontObject_);
    fontObject_ = made;
    fontMade_ = font;
  }
  // The text colour belongs to the DC and not to the font object, so it is set even when the font
  // is kept.
  SetTextColor(dc_, ToColorRef(font.color));
}

void WinCanvas::MoveTo(int x, int y) {
  MoveToEx(dc_, x, y, nullptr);
  position_ = {x, y};
}

void WinCanvas::LineTo(int x, int y) {
  UsePen();
  // The line starts from position_, whatever the DC's own position is. With a one-pixel pen GDI
  // leaves out the end point: from 0 to 3 it paints 0, 1 and 2.
  MoveToEx(dc_, position_.x, position_.y, nullptr);
  ::LineTo(dc_, x, y);
  position_ = {x, y};
}

void WinCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  UsePen();
  UseBrush();
  ::Ellipse(dc_, x1, y1, x2, y2);
}

void WinCanvas::TextOut(int x, int y, std::string_view text) {
  if (text.empty()) return;
  UseFont();
  // The brush also decides whether the text gets a filled background.
  if (brush.style == plat::BrushStyle::Clear) {
    SetBkMode(dc_, TRANSPARENT);
  } else {
    SetBkMode(dc_, OPAQUE);
    SetBkColor(dc_, ToColorRef(brush.color));
  }
  // Through the Unicode API: 216 is "Ø" whatever the ANSI code page is.
  const std::wstring wide = win::FromCp1252(text);
  TextOutW(dc_, x, y, wide.c_str(), static_cast<int>(wide.size()));
}

int WinCanvas::TextWidth(std::string_view text) {
  UseFont();
  const std::wstring wide = win::FromCp1252(text);
  SIZE size{};
  GetTextExtentPoint32W(dc_, wide.c_str(), static_cast<int>(wide.size()), &size);
  return size.cx;
}

int WinCanvas::TextHeight(std::string_view text) {
  UseFont();
  if (text.empty()) {
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc_, &metrics);
    return metrics.tmHeight;
  }
  const std::wstring wide = win::FromCp1252(text);
  SIZE size{};
  GetTextExtentPoint32W(dc_, wide.c_str(), static_cast<int>(wide.size()), &size);
  return size.cy;
}

void WinCanvas::CopyRect(const plat::Rect& dest, plat::Canvas& source, const plat::Rect& src) {
  // The cast is unchecked: the source has to be a WinCanvas too.
  auto& from = static_cast<WinCanvas&>(source);
  if (dest.Width() == src.Width() && dest.Height() == src.Height()) {
    BitBlt(dc_, dest.left, dest.top, dest.Width(), dest.Height(), from.dc_, src.left, src.top,
           SRCCOPY);
  } else {
    // This mode drops surplus rows and columns when shrinking instead of combining their bits.
    SetStretchBltMode(dc_, COLORONCOLOR);
    StretchBlt(dc_, dest.left, dest.top, dest.Width(), dest.Height(), from.dc_, src.left,
               src.top, src.Width(), src.Height(), SRCCOPY);
  }
}

WinBitmap::WinBitmap() : dc_{CreateCompatibleDC(nullptr)}, canvas_(dc_.dc) {}

WinBitmap::~WinBitmap() {
  // The DIB has to leave the DC before it can be deleted.
  if (original_) SelectObject(dc_.dc, original_);
  if (dib_) DeleteObject(dib_);
}

void WinBitmap::SetSize(int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  // The same size keeps the picture; any other size that succeeds discards it, and the new one
  // starts white.
  if (width == width_ && height == height_) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // rows top to bottom
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = nullptr;
  if (width > 0 && height > 0) {
    dib = CreateDIBSection(dc_.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // On failure the old bitmap and size stay in place, which is how LoadBmp notices it.
    if (!dib) return;
  }
  if (bits) std::memset(bits, 0xFF, static_cast<std::size_t>(width) * height * 4);
  if (dib) {
    const HGDIOBJ previous = SelectObject(dc_.dc, dib);
    // Only the first swap yields the DC's own bitmap; later ones return the previous DIB, which is
    // deleted below.
    if (!original_) original_ = previous;  // the DC's own 1 x 1 bitmap
  } else if (original_) {
    SelectObject(dc_.dc, original_);
  }
  if (dib_) DeleteObject(dib_);
  dib_ = dib;
  bits_ = static_cast<std::uint32_t*>(bits);
  width_ = width;
  height_ = height;
}

bool WinBitmap::LoadBmp(std::span<const std::uint8_t> bmp) {
  // Values are put together byte by byte, low byte first, so their alignment in the file does not
  // matter.
  auto u16 = [&](std::size_t at) { return static_cast<std::uint32_t>(bmp[at] | bmp[at + 1] << 8); };
  auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  // 54 bytes cover the 14-byte file header and the 40-byte info header, so the fixed fields below
  // can be read.
  if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M') return false;
  const std::uint32_t offset = u32(10);
  const auto width = static_cast<std::int32_t>(u32(18));
  const auto rawHeight = static_cast<std::int32_t>(u32(22));
  if (u32(14) < 40 || u16(26) != 1 || u16(28) != 24 || u32(30) != BI_RGB) return false;
  // INT32_MIN has no positive counterpart, so it is refused before the sign is turned.
  if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) return false;
  const int height = rawHeight < 0 ? -rawHeight : rawHeight;
  // Stored rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and fill 16.
  const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  // The offset test keeps the subtraction from wrapping, and dividing by the row size avoids a
  // product that could overflow.
  if (offset > bmp.size() || (bmp.size() - offset) / rowBytes < static_cast<std::size_t>(height)) {
    return false;
  }
  SetSize(width, height);
  if (width_ != width || height_ != height) return false;
  for (int y = 0; y < height; ++y) {
    // In a bottom-up file of 3 rows, the top row y = 0 is stored row 2.
    const int stored = rawHeight > 0 ? height - 1 - y : y;  // positive height: bottom-up
    const std::uint8_t* from = bmp.data() + offset + rowBytes * static_cast<std::size_t>(stored);
    std::uint32_t* to = Row(y);
    for (int x = 0; x < width; ++x, from += 3) {
      // The file has blue first: bytes 0x10, 0x20, 0x30 become 0x302010, with the top byte zero.
      to[x] = std::uint32_t{from[0]} | std::uint32_t{from[1]} << 8 | std::uint32_t{from[2]} << 16;
    }
  }
  return true;
}
