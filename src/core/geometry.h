// Layout and hand geometry of the display, in plain arithmetic.
#pragma once

#include <cstdint>

namespace geometry {

// Where the picture control goes on a screen: full width, height in
// proportion, centred vertically (the top may be negative).
struct ImageLayout {
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const ImageLayout&, const ImageLayout&) = default;
};

ImageLayout LayoutForScreen(int screenWidth, int screenHeight, int pictureWidth,
                            int pictureHeight);

// pictureHeight * (screenWidth / pictureWidth as a double), rounded to the
// nearest integer with halves to even; exact, not subject to the compiler's
// floating-point width.
int ScaledHeight(int screenWidth, int pictureWidth, int pictureHeight);

struct Offset {
  int dx = 0;
  int dy = 0;
  friend bool operator==(const Offset&, const Offset&) = default;
};

// End point of a hand relative to the dial centre, y pointing down.
Offset SecondHand(std::uint8_t seconds, int radius);
Offset MinuteHand(std::uint8_t minutes, int radius);
Offset HourHand(std::uint8_t hours, std::uint8_t minutes, int radius);

}  // namespace geometry
