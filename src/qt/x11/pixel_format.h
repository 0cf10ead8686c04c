// Screen pixels for X servers whose visual is not 32-bit words of
// 0x00RRGGBB in the machine's own byte order: 15 and 16 bits, other channel
// orders, 10 bits a channel, a big-endian server.
#pragma once

#include <cstdint>

struct PixelFormat {
  int depth;
  int bitsPerPixel;
  std::uint32_t redMask, greenMask, blueMask;
  bool msbFirst;  // the server's image byte order is MSBFirst
};

// n pixels of 0x00RRGGBB packed for the format, bitsPerPixel/8 bytes each,
// in the server's byte order. A channel of fewer than 8 bits keeps the high
// bits of its value (as Qt's painter does); one of more repeats them from
// the top (8 to 10 bits: 0xFF becomes 0x3FF). Bits of the depth that no
// channel holds, an alpha channel, are set.
void PackRow(const std::uint32_t* xrgb, int n, const PixelFormat& format, std::uint8_t* out);

// Whether PackRow is needed at all (false for 24/32-bit 0x00RRGGBB
// little-endian).
bool NeedsPacking(const PixelFormat& format);
