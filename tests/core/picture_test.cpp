// The embedded picture: the BMP header the loader relies on, and the dial
// faces painted exactly where the saver draws its hands.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <ostream>
#include <string>

#include "builtin_picture.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr std::size_t kPixelOffset = 54;
// 2400 bytes is already a multiple of 4, so the BMP format adds no padding and the rows follow one
// another directly.
constexpr std::size_t kRowBytes = kWidth * 3;

// Goes from the last byte to the first, so the first ends up lowest: 36 F9 15 00 reads as 0x15F936
// = 1440054. Nothing checks the bounds here, so the tests assert the picture's size beforehand.
std::uint32_t LittleEndian(std::size_t offset, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | kBuiltinPicture[offset + i];
  return v;
}

struct Pixel {
  int r, g, b;
};

// y counts from the top; the file stores rows bottom-up as B, G, R.
Pixel At(int x, int y) {
  // At(0, 599) starts at byte 54 and At(0, 0) at 54 + 599 * 2400 = 1437654. Both x and y must lie
  // inside the picture, which RedAround tests before it calls.
  const std::size_t p = kPixelOffset + (kHeight - 1 - y) * kRowBytes + x * 3;
  return {kBuiltinPicture[p + 2], kBuiltinPicture[p + 1], kBuiltinPicture[p]};
}

bool IsRed(Pixel p) { return p.r > 200 && p.g < 60 && p.b < 60; }

struct HeaderField {
  const char* name;
  std::size_t offset;
  int bytes;
  std::uint32_t expected;
};

// Lets gtest print a parameter by its name; it has to stay in the namespace of HeaderField to be
// found.
std::ostream& operator<<(std::ostream& os, const HeaderField& f) { return os << f.name; }

class PictureHeader : public testing::TestWithParam<HeaderField> {};

TEST(Picture, HasTheSizeTheHeaderClaims) {
  // An ASSERT, so that a wrong size ends the test before any byte is indexed. 54 + 800 * 600 * 3 =
  // 1440054.
  ASSERT_EQ(kBuiltinPictureSize, 1440054u);
  EXPECT_EQ(kBuiltinPicture[0], 'B');
  EXPECT_EQ(kBuiltinPicture[1], 'M');
}

TEST_P(PictureHeader, FieldIsExact) {
  // The last field ends at 50 + 4 = 54, so this much covers the reads of all the cases.
  ASSERT_GE(kBuiltinPictureSize, kPixelOffset);
  const HeaderField& f = GetParam();
  EXPECT_EQ(LittleEndian(f.offset, f.bytes), f.expected) << f.name;
}

INSTANTIATE_TEST_SUITE_P(
    Bmp, PictureHeader,
    testing::Values(HeaderField{"file size", 2, 4, 1440054}, HeaderField{"reserved 1", 6, 2, 0},
                    HeaderField{"reserved 2", 8, 2, 0}, HeaderField{"pixel offset", 10, 4, 54},
                    HeaderField{"info header size", 14, 4, 40}, HeaderField{"width", 18, 4, 800},
                    HeaderField{"height (bottom-up)", 22, 4, 600}, HeaderField{"planes", 26, 2, 1},
                    HeaderField{"bits per pixel", 28, 2, 24}, HeaderField{"compression", 30, 4, 0},
                    HeaderField{"image size", 34, 4, 1440000}, HeaderField{"x pixels per metre", 38, 4, 11810},
                    HeaderField{"y pixels per metre", 42, 4, 11810}, HeaderField{"colours used", 46, 4, 0},
                    HeaderField{"important colours", 50, 4, 0}),
    [](const testing::TestParamInfo<HeaderField>& info) {
      // gtest allows only letters, digits and underscores in these names and wants them distinct:
      // "height (bottom-up)" becomes heightbottomup.
      std::string name;
      for (const char* c = info.param.name; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      return name;
    });

// The two faces and the square the saver saves and restores around each.
struct Face {
  const char* name;
  int cx, cy;
  int squareLeft, squareTop;  // 145 x 145, right and bottom exclusive
};

std::ostream& operator<<(std::ostream& os, const Face& f) { return os << f.name << " face"; }

// The square reaches 72 pixels from the centre each way: 39 + 72 = 111, 215 + 72 = 287, and 2 * 72
// + 1 = 145.
constexpr Face kUpper{"upper", 111, 287, 39, 215};
constexpr Face kLower{"lower", 111, 487, 39, 415};
constexpr int kSquare = 145;
constexpr double kMarkRadius = 83;

// While RedAround counts, x and y are sums; afterwards they are means. With no red pixel they stay
// 0, far from either face, so the nearness checks in the tests fail as they should.
struct Centroid {
  int count = 0;
  double x = 0, y = 0;
  bool anyInsideSquare = false;
};

// Red pixels in a square window of half-size `reach` around (x, y).
Centroid RedAround(const Face& face, double x, double y, int reach) {
  Centroid c;
  // The cast drops the fraction, so a computed 193.99 centres the window on 193; the reach must
  // leave room for that pixel besides the mark itself.
  for (int py = static_cast<int>(y) - reach; py <= static_cast<int>(y) + reach; ++py)
    for (int px = static_cast<int>(x) - reach; px <= static_cast<int>(x) + reach; ++px) {
      if (px < 0 || py < 0 || px >= kWidth || py >= kHeight || !IsRed(At(px, py))) continue;
      ++c.count;
      c.x += px;
      c.y += py;
      if (px >= face.squareLeft && px < face.squareLeft + kSquare && py >= face.squareTop &&
          py < face.squareTop + kSquare)
        c.anyInsideSquare = true;
    }
  if (c.count > 0) {
    c.x /= c.count;
    c.y /= c.count;
  }
  return c;
}

class FaceCentre : public testing::TestWithParam<Face> {};

TEST_P(FaceCentre, HasARedDotAtTheCentre) {
  ASSERT_EQ(kBuiltinPictureSize, 1440054u);
  const Face& f = GetParam();
  EXPECT_TRUE(IsRed(At(f.cx, f.cy)));
  const Centroid dot = RedAround(f, f.cx, f.cy, 6);
  EXPECT_NEAR(dot.x, f.cx, 1.0);
  EXPECT_NEAR(dot.y, f.cy, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Faces, FaceCentre, testing::Values(kUpper, kLower),
                         [](const testing::TestParamInfo<Face>& info) { return std::string(info.param.name); });

struct Mark {
  Face face;
  int hour;  // 12, 3, 6 or 9
};

std::ostream& operator<<(std::ostream& os, const Mark& m) {
  return os << m.face << ", " << m.hour << " o'clock";
}

class HourMark : public testing::TestWithParam<Mark> {};

TEST_P(HourMark, SitsOnTheRingOutsideTheSavedSquare) {
  ASSERT_EQ(kBuiltinPictureSize, 1440054u);
  const Mark& m = GetParam();
  // An hour is 30 degrees clockwise from the top. For 3 on the upper face, x = 111 + 83 = 194 and
  // y = 287; the cosine is subtracted because y grows downward.
  const double a = m.hour * std::numbers::pi / 6;
  const double x = m.face.cx + kMarkRadius * std::sin(a);
  const double y = m.face.cy - kMarkRadius * std::cos(a);
  const Centroid mark = RedAround(m.face, x, y, 7);
  // A 6 to 8 pixel square holds at least 25 fully red pixels.
  EXPECT_GE(mark.count, 25);
  // The window holds 15 x 15 = 225 pixels, so a mark painted larger than about 9 x 9 is noticed.
  EXPECT_LE(mark.count, 81);
  EXPECT_NEAR(mark.x, x, 1.5);
  EXPECT_NEAR(mark.y, y, 1.5);
  EXPECT_FALSE(mark.anyInsideSquare);
}

INSTANTIATE_TEST_SUITE_P(Faces, HourMark,
                         testing::Values(Mark{kUpper, 12}, Mark{kUpper, 3}, Mark{kUpper, 6}, Mark{kUpper, 9},
                                         Mark{kLower, 12}, Mark{kLower, 3}, Mark{kLower, 6}, Mark{kLower, 9}),
                         [](const testing::TestParamInfo<Mark>& info) {
                           return std::string(info.param.face.name) + "_" + std::to_string(info.param.hour);
                         });

}  // namespace
