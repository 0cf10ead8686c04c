#include "pixel_format.h"

#include <bit>

namespace {

// One channel's 8 bits, of the pixel at position from, placed in mask.
struct Channel {
  int from;   // bit of the 8-bit value's lowest in 0x00RRGGBB
  int width;  // bits in the mask
  int shift;  // the mask's lowest bit

  explicit Channel(std::uint32_t mask, int at)
      : from(at), width(std::popcount(mask)), shift(mask ? std::countr_zero(mask) : 0) {}

  std::uint32_t Place(std::uint32_t xrgb) const {
    const std::uint32_t v = (xrgb >> from) & 0xFF;
    if (width <= 8) return (v >> (8 - width)) << shift;
    // Wider than 8 bits: the value repeated, so that full stays full.
    std::uint32_t wide = 0;
    int bits = 0;
    for (; bits < width; bits += 8) wide = (wide << 8) | v;
    return (wide >> (bits - width)) << shift;
  }
};

std::uint32_t DepthMask(int depth) {
  return depth >= 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << depth) - 1;
}

}  // namespace

void PackRow(const std::uint32_t* xrgb, int n, const PixelFormat& format, std::uint8_t* out) {
  const Channel red(format.redMask, 16), green(format.greenMask, 8), blue(format.blueMask, 0);
  const std::uint32_t spare =
      DepthMask(format.depth) & ~(format.redMask | format.greenMask | format.blueMask);
  const int bytes = format.bitsPerPixel / 8;
  for (int i = 0; i < n; ++i) {
    const std::uint32_t c = xrgb[i];
    const std::uint32_t p = red.Place(c) | green.Place(c) | blue.Place(c) | spare;
    for (int b = 0; b < bytes; ++b) {
      const int byte = format.msbFirst ? bytes - 1 - b : b;
      *out++ = static_cast<std::uint8_t>(p >> (8 * byte));
    }
  }
}

bool NeedsPacking(const PixelFormat& format) {
  const bool sameOrder = format.msbFirst == (std::endian::native == std::endian::big);
  return !(format.depth == 24 && format.bitsPerPixel == 32 && format.redMask == 0xFF0000 &&
           format.greenMask == 0xFF00 && format.blueMask == 0xFF && sameOrder);
}
