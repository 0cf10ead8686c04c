// The way from the picture to the screen, once for every platform: the
// picture's pixels, where `bild` shows them on the screen, which screen
// pixels changed since they were last sent, and those pixels computed.
//
// The platform's canvas draws into the picture's pixels; the platform puts
// rows of finished screen pixels into its window, where this says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform.h"
#include "scaler.h"

class ScreenPixels {
 public:
  // The picture's pixels, 0xXXRRGGBB, rows top to bottom stride pixels
  // apart. The memory stays the platform's bitmap's; set again wherever it
  // may have moved.
  void SetPicture(const std::uint32_t* pixels, std::ptrdiff_t stride, int width, int height);
  // The screen (the form's client area) and `bild`'s bounds in it; the top
  // may be negative. Forgets what changed.
  void SetLayout(int screenWidth, int screenHeight, const plat::Rect& bounds);
  const plat::Rect& Bounds() const { return bounds_; }
  int ScreenWidth() const { return screen_.right; }
  int ScreenHeight() const { return screen_.bottom; }

  // The screen pixels that show any of the picture pixels in area.
  plat::Rect Footprint(const plat::Rect& area) const;
  // The picture's pixels changed inside area (picture pixels).
  void Changed(const plat::Rect& area);
  bool HasChanged() const { return !changed_.empty(); }
  const std::vector<plat::Rect>& Changes() const { return changed_; }
  // The screen rectangles to send for what changed since the last call.
  std::vector<plat::Rect> TakeChanged();

  // area (screen pixels): black outside the bounds, the scaled picture
  // inside. Any area gives the pixels of the whole frame there.
  void Render(const plat::Rect& area, std::uint32_t* out, std::ptrdiff_t outStride) const;
  std::vector<std::uint32_t> RenderFrame() const;

  // Renders area a band of rows at a time through one small buffer, and
  // hands each band to present(band, pixels), band.Width() pixels a row.
  template <typename Present>
  void Send(const plat::Rect& area, Present&& present) {
    const plat::Rect cut = Cut(area);
    if (cut.Empty()) return;
    band_.resize(static_cast<std::size_t>(cut.Width()) * BandRows(cut.Width(), cut.Height(), kBandPixels));
    Bands(cut, kBandPixels, [&](const plat::Rect& band) {
      Render(band, band_.data(), band.Width());
      present(band, static_cast<const std::uint32_t*>(band_.data()));
    });
  }

  // Cuts area into bands of whole rows, top to bottom, of at most
  // maxPixels (at least one row each), and hands each to take(band).
  template <typename Take>
  static void Bands(const plat::Rect& area, std::size_t maxPixels, Take&& take) {
    if (area.Empty()) return;
    const int rows = BandRows(area.Width(), area.Height(), maxPixels);
    for (int top = area.top; top < area.bottom; top += rows) {
      take(plat::Rect{area.left, top, area.right, std::min(area.bottom, top + rows)});
    }
  }
  // Pixels computed before a band is sent: what a second changes on a large
  // screen in one piece, a whole screen in a few dozen. Larger costs memory
  // for nothing.
  static constexpr std::size_t kBandPixels = 128 * 1024;

 private:
  void Fit();  // the scaler's tables for the picture's and the bounds' sizes
  plat::Rect Cut(const plat::Rect& area) const;
  static int BandRows(int width, int height, std::size_t maxPixels);

  const std::uint32_t* picture_ = nullptr;
  std::ptrdiff_t stride_ = 0;
  int pictureWidth_ = 0, pictureHeight_ = 0;
  plat::Rect screen_, bounds_;
  PictureScaler scaler_;
  std::vector<plat::Rect> changed_;  // screen pixels, cut to the screen
  std::vector<std::uint32_t> band_;
};
