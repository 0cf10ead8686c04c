// What bench/xlib_floor and bench/wine_floor_drawing share: the built-in
// picture decoded, and the hands drawn straight in screen pixels, with the
// boxes around what they set.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <vector>

#include "builtin_picture.h"
#include "geometry.h"

namespace floor_hands {

constexpr int kPictureWidth = 800, kPictureHeight = 600;
constexpr int kDialSize = 145;
constexpr int kDialLeft = 39, kUtcTop = 215, kLocalTop = 415;

inline std::uint32_t Le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24; }

// The built-in 24-bit bottom-up BMP as 0x00RRGGBB words.
inline std::vector<std::uint32_t> DecodePicture() {
  const auto bmp = BuiltinPicture();
  std::vector<std::uint32_t> pixels(kPictureWidth * kPictureHeight);
  const std::uint8_t* data = bmp.data() + Le32(bmp.data() + 10);
  const int stride = (kPictureWidth * 3 + 3) & ~3;
  for (int y = 0; y < kPictureHeight; ++y) {
    const std::uint8_t* row = data + static_cast<std::size_t>(kPictureHeight - 1 - y) * stride;
    for (int x = 0; x < kPictureWidth; ++x) {
      pixels[y * kPictureWidth + x] = row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16;
    }
  }
  return pixels;
}

struct Frame {
  std::uint32_t* pixels;
  int width, height;
};

struct Box {
  int left, top, right, bottom;
};

// A line of the given width in screen pixels, a filled square brush along
// it; the box around what it may have set.
inline Box Line(Frame& f, double x0, double y0, double x1, double y1, double width, std::uint32_t c) {
  const int steps = static_cast<int>(std::max(std::abs(x1 - x0), std::abs(y1 - y0))) + 1;
  const int half = std::max(0, static_cast<int>(width / 2));
  for (int i = 0; i <= steps; ++i) {
    const int x = static_cast<int>(x0 + (x1 - x0) * i / steps);
    const int y = static_cast<int>(y0 + (y1 - y0) * i / steps);
    for (int dy = -half; dy <= half; ++dy) {
      for (int dx = -half; dx <= half; ++dx) {
        const int px = x + dx, py = y + dy;
        if (px >= 0 && py >= 0 && px < f.width && py < f.height) f.pixels[py * f.width + px] = c;
      }
    }
  }
  const auto lo = [](double a, double b) { return static_cast<int>(std::floor(std::min(a, b))); };
  const auto hi = [](double a, double b) { return static_cast<int>(std::ceil(std::max(a, b))); };
  return {std::max(0, lo(x0, x1) - half - 1), std::max(0, lo(y0, y1) - half - 1),
          std::min(f.width, hi(x0, x1) + half + 2), std::min(f.height, hi(y0, y1) + half + 2)};
}

struct Dial {
  int left, top;  // picture pixels
  int offsetHours;
  std::vector<Box> drawn;  // around the hands on screen now
};

inline std::vector<Box> DrawHands(Frame& f, const Dial& d, double scale, int top, std::time_t now) {
  std::tm t{};
  t = *std::gmtime(&now);  // single-threaded
  const auto h = static_cast<std::uint8_t>((t.tm_hour + 24 + d.offsetHours) % 24);
  const auto m = static_cast<std::uint8_t>(t.tm_min), s = static_cast<std::uint8_t>(t.tm_sec);
  const int r = kDialSize / 2;
  const double cx = (d.left + r) * scale, cy = (d.top + r) * scale + top;
  const auto hand = [&](geometry::Offset o, double width, std::uint32_t c) {
    return Line(f, cx, cy, cx + o.dx * scale, cy + o.dy * scale, width * scale, c);
  };
  return {hand(geometry::SecondHand(s, r), 1, 0xFF0000), hand(geometry::MinuteHand(m, r), 2, 0xFFFF00),
          hand(geometry::HourHand(h, m, r), 3, 0xFFFF00), hand({0, 0}, 4, 0x808080)};
}

}  // namespace floor_hands
