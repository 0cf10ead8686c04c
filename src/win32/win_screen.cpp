/*
 * Turns the picture into client pixels and puts them on a device context. SetLayout comes first,
 * since the other methods use the bounds and scaler it sets. Footprint turns a change in the
 * picture into a client area, and Send has Compute fill that area band by band.
 */
#include "win_screen.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kBlack = 0xFF000000;  // as the scaler writes pixels
// Pixels computed before a band is sent: one dial's footprint on a large
// screen in one piece, a whole screen in a few.
constexpr std::size_t kBandPixels = 256 * 1024;

// Without an overlap the edges cross or meet, so callers test Empty() before using the result.
plat::Rect Intersect(const plat::Rect& a, const plat::Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

plat::Rect Offset(const plat::Rect& r, int dx, int dy) {
  return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

}  // namespace

void WinScreen::SetLayout(const plat::Rect& bounds, int pictureWidth, int pictureHeight) {
  if (bounds == bounds_ &&
      scaler_.Fits(pictureWidth, pictureHeight, bounds.Width(), bounds.Height())) {
    return;
  }
  bounds_ = bounds;
  scaler_.SetSize(pictureWidth, pictureHeight, bounds.Width(), bounds.Height());
}

void WinScreen::Compute(const WinBitmap& picture, const plat::Rect& area, std::uint32_t* out,
                        std::ptrdiff_t outStride) const {
  if (area.Empty()) return;
  for (int y = 0; y < area.Height(); ++y) {
    std::fill_n(out + y * outStride, area.Width(), kBlack);
  }
  const plat::Rect shown = Intersect(area, bounds_);
  if (shown.Empty() || !picture.Row(0)) return;
  // The scaler counts from the picture's corner, the buffer from the area's. With bounds from
  // (100, -20) and an area from (90, 0), scaled pixel (0, 20) goes to column 10 of row 0.
  scaler_.Scale(picture.Row(0), picture.Stride(), Offset(shown, -bounds_.left, -bounds_.top),
                out + (shown.top - area.top) * outStride + (shown.left - area.left), outStride);
}

plat::Rect WinScreen::Footprint(const plat::Rect& changed) const {
  const plat::Rect inBounds = scaler_.Footprint(changed);
  if (inBounds.Empty()) return {};
  return Offset(inBounds, bounds_.left, bounds_.top);
}

void WinScreen::Send(HDC dc, const WinBitmap& picture, const plat::Rect& area) {
  if (area.Empty()) return;
  const int width = area.Width();
  // At least one row, however wide the area, and no more than it has. An area 1920 wide and 1080
  // high gives 136 rows a band: seven full bands and a last one of 128.
  const int rows = static_cast<int>(
      std::clamp<std::size_t>(kBandPixels / static_cast<std::size_t>(width), 1, area.Height()));
  band_.resize(static_cast<std::size_t>(width) * rows);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  for (int top = area.top; top < area.bottom; top += rows) {
    const int height = std::min(rows, area.bottom - top);
    Compute(picture, {area.left, top, area.right, top + height}, band_.data(), width);
    info.bmiHeader.biHeight = -height;  // rows top to bottom
    SetDIBitsToDevice(dc, area.left, top, static_cast<DWORD>(width), static_cast<DWORD>(height),
                      0, 0, 0, static_cast<UINT>(height), band_.data(), &info, DIB_RGB_COLORS);
  }
}
