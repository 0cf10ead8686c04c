#include "geometry.h"

#include <cmath>

namespace geometry {
namespace {

// Extended precision, as the hands have always been computed.
constexpr long double kPi = 3.141592653589793238462643383279502884L;
constexpr long double kSixDegrees = kPi / 30;
constexpr long double kThirtyDegrees = kPi / 6;
constexpr long double kHourLength = 0.6L;

// Trunc(sin(a) * length), Trunc(cos(a) * length), toward zero.
Offset HandAt(long double angle, long double length) {
  return {static_cast<int>(std::cos(angle) * length),
          static_cast<int>(std::sin(angle) * length)};
}

Offset MinuteLike(int value, int radius) {
  const long double angle = static_cast<long double>(value - 15) * kSixDegrees;
  return HandAt(angle, static_cast<long double>(radius));
}

}  // namespace

int ScaledHeight(int screenWidth, int pictureWidth, int pictureHeight) {
  const double scale = static_cast<double>(screenWidth) / pictureWidth;
  // scale = mantissa * 2^exponent exactly; the product with the height then
  // fits a 64-bit integer, and rounding it is exact integer work.
  int exponent = 0;
  const double fraction = std::frexp(scale, &exponent);
  const auto mantissa = static_cast<std::int64_t>(std::ldexp(fraction, 53));
  exponent -= 53;
  const std::int64_t product = mantissa * pictureHeight;
  if (exponent >= 0) return static_cast<int>(product << exponent);
  const int shift = -exponent;
  if (shift >= 63) return 0;
  const std::int64_t whole = product >> shift;
  const std::int64_t rest = product - (whole << shift);
  const std::int64_t half = std::int64_t{1} << (shift - 1);
  if (rest > half || (rest == half && (whole & 1) != 0)) return static_cast<int>(whole + 1);
  return static_cast<int>(whole);
}

ImageLayout LayoutForScreen(int screenWidth, int screenHeight, int pictureWidth,
                            int pictureHeight) {
  ImageLayout layout;
  layout.width = screenWidth;
  layout.height = ScaledHeight(screenWidth, pictureWidth, pictureHeight);
  layout.top = (screenHeight - layout.height) / 2;  // C++ division truncates toward zero
  return layout;
}

Offset SecondHand(std::uint8_t seconds, int radius) { return MinuteLike(seconds, radius); }

Offset MinuteHand(std::uint8_t minutes, int radius) { return MinuteLike(minutes, radius); }

Offset HourHand(std::uint8_t hours, std::uint8_t minutes, int radius) {
  const double hourValue = hours + minutes / 60.0;
  const long double angle = (static_cast<long double>(hourValue) - 3) * kThirtyDegrees;
  // sin(a) * r first, then * 0.6, in that order.
  return {static_cast<int>(std::cos(angle) * radius * kHourLength),
          static_cast<int>(std::sin(angle) * radius * kHourLength)};
}

}  // namespace geometry
