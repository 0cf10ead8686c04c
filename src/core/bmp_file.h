// The one BMP writer: 24-bit, bottom-up, with the plain 40-byte info header
// the saver itself reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The file of width x height pixels 0xXXRRGGBB, rows top to bottom stride
// pixels apart. pixelsPerMetre goes into both resolution fields.
std::vector<std::uint8_t> EncodeBmp24(const std::uint32_t* pixels, std::ptrdiff_t stride,
                                      int width, int height, std::uint32_t pixelsPerMetre = 0);
