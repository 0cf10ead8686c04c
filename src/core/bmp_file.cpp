/*
 * Builds a complete uncompressed 24-bit BMP in memory: a 54-byte header, then the pixel rows from
 * bottom to top. Numbers are stored byte by byte, lowest first, so the result does not depend on
 * the byte order of the machine.
 */
#include "bmp_file.h"

namespace {

void Put16(std::uint8_t* at, std::uint32_t v) {
  at[0] = static_cast<std::uint8_t>(v);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* at, std::uint32_t v) {
  Put16(at, v & 0xFFFF);
  Put16(at + 2, v >> 16);
}

}  // namespace

// The stride counts pixels, not bytes, and the top byte of each pixel is dropped.
std::vector<std::uint8_t> EncodeBmp24(const std::uint32_t* pixels, std::ptrdiff_t stride,
                                      int width, int height, std::uint32_t pixelsPerMetre) {
  constexpr std::uint32_t kHeader = 14 + 40;
  const auto w = static_cast<std::uint32_t>(width), h = static_cast<std::uint32_t>(height);
  const std::uint32_t rowBytes = (w * 3 + 3) & ~3u;  // rows padded to 4 bytes
  // The zero fill matters: header fields not set below, such as the compression, and the row
  // padding rely on it.
  std::vector<std::uint8_t> file(kHeader + rowBytes * h, 0);
  std::uint8_t* f = file.data();
  f[0] = 'B';
  f[1] = 'M';
  Put32(f + 2, static_cast<std::uint32_t>(file.size()));
  Put32(f + 10, kHeader);
  Put32(f + 14, 40);
  Put32(f + 18, w);
  Put32(f + 22, h);  // positive: rows run bottom-up
  Put16(f + 26, 1);
  Put16(f + 28, 24);
  Put32(f + 34, rowBytes * h);
  Put32(f + 38, pixelsPerMetre);
  Put32(f + 42, pixelsPerMetre);
  for (std::uint32_t y = 0; y < h; ++y) {
    const std::uint32_t* in = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    // In a picture of 3 rows, input row 0 goes to file row 2.
    std::uint8_t* out = f + kHeader + rowBytes * (h - 1 - y);
    for (std::uint32_t x = 0; x < w; ++x) {
      out[x * 3] = static_cast<std::uint8_t>(in[x]);
      out[x * 3 + 1] = static_cast<std::uint8_t>(in[x] >> 8);
      out[x * 3 + 2] = static_cast<std::uint8_t>(in[x] >> 16);
    }
  }
  return file;
}
