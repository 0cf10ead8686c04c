// The GDI canvas beyond the contract, and the picture loaded into a bitmap.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "builtin_picture.h"
#include "win_api.h"
#include "win_canvas.h"

namespace {

struct Pixel {
  std::uint8_t r, g, b;
  // Compares the three colours only; At has already dropped the top byte of the pixel word.
  friend bool operator==(Pixel, Pixel) = default;
};

Pixel At(WinBitmap& bitmap, int x, int y) {
  // Drawing still waiting in GDI's batch would be missing from the memory that Row reads.
  GdiFlush();
  const std::uint32_t p = bitmap.Row(y)[x];
  return {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
          static_cast<std::uint8_t>(p)};
}

constexpr Pixel kWhite{255, 255, 255};

void Fill(WinBitmap& bitmap, COLORREF colour) {
  // A COLORREF holds red in its lowest byte, the reverse of the pixel words At takes apart, so the
  // two must not be mixed.
  const HBRUSH brush = CreateSolidBrush(colour);
  const RECT all{0, 0, bitmap.Width(), bitmap.Height()};
  FillRect(bitmap.dc(), &all, brush);
  DeleteObject(brush);
}

}  // namespace

// --- the canvas ------------------------------------------------------------

TEST(Canvas, TextWithAClearBrushPaintsOnlyTheGlyphs) {
  WinBitmap bitmap;
  bitmap.SetSize(300, 100);
  Fill(bitmap, RGB(0, 0, 255));
  plat::Canvas& canvas = bitmap.GetCanvas();
  canvas.font = {"Verdana", false, 40, plat::clWhite};
  canvas.brush.style = plat::BrushStyle::Clear;
  const int width = canvas.TextWidth("Q\xd8");
  const int height = canvas.TextHeight("Q\xd8");
  EXPECT_GT(width, 40);
  EXPECT_GT(height, 40);
  canvas.TextOut(10, 10, "Q\xd8");
  GdiFlush();
  int white = 0, blue = 0;
  for (int y = 10; y < 10 + height; ++y) {
    for (int x = 10; x < 10 + width; ++x) {
      const Pixel p = At(bitmap, x, y);
      // Only exact matches count; the blended pixels at smoothed glyph edges fall into neither
      // sum.
      white += p == kWhite;
      blue += p == (Pixel{0, 0, 255});
    }
  }
  EXPECT_GT(white, 100);
  EXPECT_GT(blue, white);  // the picture shows between the letters
}

TEST(Canvas, CharacterTwoHundredSixteenIsTheSlashedZeroWhateverTheCodePage) {
  WinBitmap ours, direct;
  ours.SetSize(100, 80);
  direct.SetSize(100, 80);
  plat::Canvas& canvas = ours.GetCanvas();
  canvas.font = {"Verdana", false, 40, plat::clBlack};
  canvas.brush.style = plat::BrushStyle::Clear;
  // Byte 0xd8 is 216, which has to come out as U+00D8; the second bitmap gets that character
  // straight from TextOutW for comparison.
  canvas.TextOut(5, 5, "\xd8");
  const HFONT font = MakeFont({"Verdana", false, 40, plat::clBlack}, 96);
  const HGDIOBJ old = SelectObject(direct.dc(), font);
  SetBkMode(direct.dc(), TRANSPARENT);
  SetTextColor(direct.dc(), RGB(0, 0, 0));
  TextOutW(direct.dc(), 5, 5, L"\u00d8", 1);
  // A font must not be deleted while it is selected into a device context, so the old one goes
  // back first.
  SelectObject(direct.dc(), old);
  DeleteObject(font);
  GdiFlush();
  int differing = 0, inked = 0;
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 100; ++x) {
      differing += !(At(ours, x, y) == At(direct, x, y));
      inked += !(At(ours, x, y) == kWhite);
    }
  }
  // Without this, two bitmaps left blank would count as equal.
  EXPECT_GT(inked, 50);
  EXPECT_EQ(differing, 0);
}


// --- the picture -------------------------------------------------------------

TEST(Picture, TheBuiltInBmpLoadsTopRowFirst) {
  const auto bmp = BuiltinPicture();
  WinBitmap picture;
  ASSERT_TRUE(picture.LoadBmp(bmp));
  EXPECT_EQ(picture.Width(), 800);
  EXPECT_EQ(picture.Height(), 600);
  // Stored bottom-up: picture row y is stored row 599 - y.
  for (auto [x, y] : {std::pair{0, 0}, {111, 287}, {799, 599}, {400, 10}}) {
    // The pixels follow 54 bytes of headers, and a row takes 800 * 3 = 2400 bytes, already a
    // multiple of four and so without padding. For (111, 287) that is stored row 312, byte 54 +
    // 748800 + 333 = 749187. Each pixel is stored blue, green, red.
    const std::uint8_t* stored = bmp.data() + 54 + (599 - y) * 2400 + x * 3;
    EXPECT_EQ(At(picture, x, y), (Pixel{stored[2], stored[1], stored[0]})) << x << "," << y;
  }
  // Cut off after 100 bytes, the file is refused, and the picture loaded before keeps its size.
  EXPECT_FALSE(picture.LoadBmp(bmp.first(100)));
  EXPECT_EQ(picture.Width(), 800);
}
