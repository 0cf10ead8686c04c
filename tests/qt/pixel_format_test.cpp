// Rows packed for X servers of other visuals, byte for byte, and the
// 15-, 16- and 30-bit pixels the same as Qt's painter put on those servers.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstring>
#include <vector>

#include "x11/pixel_format.h"

namespace {

// The fields run depth, bits per pixel, the red, green and blue masks, then the byte order, where
// false puts the low byte first. Depth counts the bits in use, bits per pixel the storage: 15 in
// 16 leaves one spare bit, 24 in 32 a spare byte.
constexpr PixelFormat kRgb565{16, 16, 0xF800, 0x07E0, 0x001F, false};
constexpr PixelFormat kRgb555{15, 16, 0x7C00, 0x03E0, 0x001F, false};
constexpr PixelFormat kRgb24{24, 32, 0xFF0000, 0x00FF00, 0x0000FF, false};
constexpr PixelFormat kBgr24{24, 32, 0x0000FF, 0x00FF00, 0xFF0000, false};
constexpr PixelFormat kRgb30{30, 32, 0x3FF00000, 0x000FFC00, 0x000003FF, false};
constexpr PixelFormat kBgr30{30, 32, 0x000003FF, 0x000FFC00, 0x3FF00000, false};

// Takes the format by value, so the constants above keep their byte order and just the returned
// copy is flipped.
constexpr PixelFormat Msb(PixelFormat f) {
  f.msbFirst = true;
  return f;
}

struct PackCase {
  const char* name;
  PixelFormat format;
  // Red, green and blue from the top down, 0xRRGGBB.
  std::uint32_t pixel;
  // In memory order; the length also says how many bytes one pixel must take.
  std::vector<std::uint8_t> bytes;
};

// 565 keeps the top bits of each channel: grey 0x80 gives 16, 32 and 16, the word 0x8410, stored
// as 10 84. Ten bits repeat the top bits at the bottom: 0x80 becomes 0x202, so that 0xFF reaches
// the full 0x3FF.
TEST(PixelFormat, PacksOnePixelForEachVisual) {
  const PackCase cases[] = {
      {"565 white", kRgb565, 0xFFFFFF, {0xFF, 0xFF}},
      {"565 grey", kRgb565, 0x808080, {0x10, 0x84}},
      {"565 red", kRgb565, 0xFF0000, {0x00, 0xF8}},
      {"565 yellow", kRgb565, 0xFFFF00, {0xE0, 0xFF}},
      {"565 drops the low bits", kRgb565, 0x07030F, {0x01, 0x00}},
      {"565 big-endian", Msb(kRgb565), 0x808080, {0x84, 0x10}},
      {"555 white, top bit clear", kRgb555, 0xFFFFFF, {0xFF, 0x7F}},
      {"555 grey", kRgb555, 0x808080, {0x10, 0x42}},
      {"555 green drops three bits", kRgb555, 0x000700, {0x00, 0x00}},
      {"555 big-endian", Msb(kRgb555), 0xFF0000, {0x7C, 0x00}},
      {"24 in 32, as it is", kRgb24, 0x123456, {0x56, 0x34, 0x12, 0x00}},
      {"24 in 32, big-endian", Msb(kRgb24), 0x123456, {0x00, 0x12, 0x34, 0x56}},
      {"24 in 32, blue on top", kBgr24, 0x123456, {0x12, 0x34, 0x56, 0x00}},
      {"24 in 32, blue on top, big-endian", Msb(kBgr24), 0x123456, {0x00, 0x56, 0x34, 0x12}},
      {"24 in 24", {24, 24, 0xFF0000, 0xFF00, 0xFF, false}, 0x123456, {0x56, 0x34, 0x12}},
      {"32 deep: the alpha is opaque", {32, 32, 0xFF0000, 0xFF00, 0xFF, false}, 0x123456,
       {0x56, 0x34, 0x12, 0xFF}},
      {"30 white fills ten bits", kRgb30, 0xFFFFFF, {0xFF, 0xFF, 0xFF, 0x3F}},
      {"30 grey", kRgb30, 0x808080, {0x02, 0x0A, 0x28, 0x20}},
      {"30 low values", kRgb30, 0x010203, {0x0C, 0x20, 0x40, 0x00}},
      {"30 red on the bottom", kBgr30, 0xFF0000, {0xFF, 0x03, 0x00, 0x00}},
      {"30 big-endian", Msb(kRgb30), 0x808080, {0x20, 0x28, 0x0A, 0x02}},
  };
  for (const PackCase& c : cases) {
    // One byte more than the pixel needs; it must still hold 0xAA after the call.
    std::vector<std::uint8_t> out(c.bytes.size() + 1, 0xAA);
    PackRow(&c.pixel, 1, c.format, out.data());
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.end() - 1), c.bytes) << c.name;
    EXPECT_EQ(out.back(), 0xAA) << c.name << ": wrote past the pixel";
  }
}

TEST(PixelFormat, PacksARowPixelAfterPixel) {
  const std::uint32_t row[] = {0xFF0000, 0x00FF00, 0x0000FF};
  std::uint8_t out[6];
  PackRow(row, 3, kRgb565, out);
  // The words 0xF800, 0x07E0 and 0x001F, low byte first, with no gap between pixels.
  const std::uint8_t expected[] = {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00};
  EXPECT_EQ(std::memcmp(out, expected, sizeof out), 0);
}

// One difference from 24 in 32 with red on top and the low byte first is enough to need packing.
// Depth 32 has the same masks, yet its fourth byte must come out as 0xFF.
TEST(PixelFormat, OnlyTheNativeWordGoesUnpacked) {
  const struct {
    const char* name;
    PixelFormat format;
    bool needs;
  } cases[] = {
      {"24 in 32", kRgb24, false},
      {"big-endian", Msb(kRgb24), true},
      {"blue on top", kBgr24, true},
      {"24 in 24", {24, 24, 0xFF0000, 0xFF00, 0xFF, false}, true},
      {"32 deep", {32, 32, 0xFF0000, 0xFF00, 0xFF, false}, true},
      {"16", kRgb565, true},
      {"15", kRgb555, true},
      {"30", kRgb30, true},
  };
  for (const auto& c : cases) EXPECT_EQ(NeedsPacking(c.format), c.needs) << c.name;
}

// What those servers have shown so far: Qt's painter drawing the frame into
// its buffer of the visual's format. Every value of each channel, against
// the other two.
TEST(PixelFormat, SameAsQtsPainterOn15_16And30Bits) {
  QImage source(256, 256, QImage::Format_RGB32);
  for (int y = 0; y < 256; ++y) {
    auto* line = reinterpret_cast<std::uint32_t*>(source.scanLine(y));
    // For a fixed x or y, x ^ y runs through all 256 values, so each pair of values in two
    // channels occurs once: x = 5, y = 3 gives 0x050306.
    for (int x = 0; x < 256; ++x) line[x] = (x << 16) | (y << 8) | (x ^ y);
  }
  const struct {
    PixelFormat format;
    QImage::Format qt;
  } cases[] = {
      {kRgb565, QImage::Format_RGB16},
      {kRgb555, QImage::Format_RGB555},
      {kRgb30, QImage::Format_RGB30},
      {kBgr30, QImage::Format_BGR30},
  };
  for (const auto& c : cases) {
    QImage drawn(256, 256, c.qt);
    drawn.fill(0);
    // The painter is a temporary that ends with this statement, so the drawing is finished before
    // its pixels are read.
    QPainter(&drawn).drawImage(0, 0, source);
    const int bytes = c.format.bitsPerPixel / 8;
    // Leaves the spare bits out of the comparison: depth 15 gives 0x7FFF. The 64-bit one keeps the
    // shift defined even for a depth of 32.
    const std::uint32_t depth = (std::uint64_t{1} << c.format.depth) - 1;
    std::vector<std::uint8_t> packed(256 * bytes);
    int differing = 0;
    for (int y = 0; y < 256; ++y) {
      PackRow(reinterpret_cast<const std::uint32_t*>(source.constScanLine(y)), 256, c.format,
              packed.data());
      for (int x = 0; x < 256; ++x) {
        // Zeroed because a 16-bit format fills just two of the four bytes.
        std::uint32_t ours = 0, qts = 0;
        std::memcpy(&ours, packed.data() + x * bytes, bytes);
        std::memcpy(&qts, drawn.constScanLine(y) + x * bytes, bytes);
        // Counted rather than expected one by one, so a wrong format fails once and not up to
        // 65,536 times.
        differing += (ours & depth) != (qts & depth);
      }
    }
    EXPECT_EQ(differing, 0) << "depth " << c.format.depth << ", Qt format " << c.qt;
  }
}

}  // namespace
