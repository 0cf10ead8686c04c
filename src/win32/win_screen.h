// The display form's client area as pixels: black, and within `bild`'s
// bounds the picture scaled by the shared scaler. Any area computed on its
// own gives the pixels of the whole frame, so the display sends only what
// changed and the snapshot tool renders what the display shows.
#pragma once

#include "win_api.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform.h"
#include "scaler.h"
#include "win_canvas.h"

class WinScreen {
 public:
  // `bild`'s bounds in client pixels (the top may be negative).
  void SetLayout(const plat::Rect& bounds, int pictureWidth, int pictureHeight);
  const plat::Rect& Bounds() const { return bounds_; }

  // Computes area (client pixels) into out, 32-bit pixels, outStride
  // pixels from one row to the next.
  void Compute(const WinBitmap& picture, const plat::Rect& area, std::uint32_t* out,
               std::ptrdiff_t outStride) const;

  // The client pixels that show any of the picture pixels in changed.
  plat::Rect Footprint(const plat::Rect& changed) const;

  // Computes area and sends it to dc (client pixels there too), a band of
  // rows at a time through one small buffer.
  void Send(HDC dc, const WinBitmap& picture, const plat::Rect& area);

 private:
  plat::Rect bounds_;
  PictureScaler scaler_;
  std::vector<std::uint32_t> band_;
};
