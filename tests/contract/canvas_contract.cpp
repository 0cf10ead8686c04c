// What the system relies on from a canvas, whatever draws it: pen, brush
// and font stay as set, lines set GDI's pixels (the first point in, the
// last left out, wide pens flat at their ends), ellipses are inscribed
// with right and bottom exclusive and set GDI's pixels, the same call gives the same
// pixels, texts on a clear brush leave the background, and CopyRect copies
// pixel for pixel. Text edges may be antialiased, so texts are checked by
// where they paint, not glyph by glyph.
#include "canvas_contract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace plat {
// So that failures show colours, not bytes.
inline void PrintTo(Color c, std::ostream* os) {
  *os << "(" << int{c.r} << "," << int{c.g} << "," << int{c.b} << ")";
}
}  // namespace plat

namespace {

using contract::PixelAt;

constexpr plat::Color kBlue{0, 0, 255};

std::unique_ptr<plat::Bitmap> NewBitmap(int width, int height) {
  std::unique_ptr<plat::Bitmap> bitmap = contract::ThePlatform().CreateBitmap();
  bitmap->SetSize(width, height);
  return bitmap;
}

// Paints the whole bitmap in one colour, a line a row, and leaves the pen
// as it was.
void Fill(plat::Bitmap& bitmap, plat::Color colour) {
  plat::Canvas& canvas = bitmap.GetCanvas();
  const plat::Pen kept = canvas.pen;
  canvas.pen = {1, colour};
  for (int y = 0; y < bitmap.Height(); ++y) {
    canvas.MoveTo(0, y);
    canvas.LineTo(bitmap.Width(), y);
  }
  canvas.pen = kept;
}

// A new 20 x 20 bitmap with one line on it, from (x1, y1) to (x2, y2).
std::unique_ptr<plat::Bitmap> WithLine(plat::Pen pen, int x1, int y1, int x2, int y2) {
  auto bitmap = NewBitmap(20, 20);
  plat::Canvas& canvas = bitmap->GetCanvas();
  canvas.pen = pen;
  canvas.MoveTo(x1, y1);
  canvas.LineTo(x2, y2);
  return bitmap;
}

// Pixels of that colour in the rectangle.
int Count(plat::Bitmap& bitmap, const plat::Rect& area, plat::Color colour) {
  int n = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) n += PixelAt(bitmap, x, y) == colour;
  }
  return n;
}

// Pixels that differ between the two, over the first one's size.
int Differing(plat::Bitmap& a, plat::Bitmap& b) {
  int n = 0;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) n += !(PixelAt(a, x, y) == PixelAt(b, x, y));
  }
  return n;
}

TEST(CanvasContract, ANewBitmapIsWhiteAtItsSize) {
  auto bitmap = NewBitmap(20, 12);
  EXPECT_EQ(bitmap->Width(), 20);
  EXPECT_EQ(bitmap->Height(), 12);
  EXPECT_EQ(Count(*bitmap, {0, 0, 20, 12}, plat::clWhite), 20 * 12);
}

TEST(CanvasContract, LinesLeaveOutTheirLastPointAndKeepThePen) {
  auto bitmap = WithLine({1, plat::clRed}, 2, 3, 10, 3);
  for (int x = 2; x < 10; ++x) EXPECT_EQ(PixelAt(*bitmap, x, 3), plat::clRed) << x;
  EXPECT_EQ(PixelAt(*bitmap, 10, 3), plat::clWhite);
  EXPECT_EQ(PixelAt(*bitmap, 5, 2), plat::clWhite);
  EXPECT_EQ(PixelAt(*bitmap, 5, 4), plat::clWhite);
  // The pen stays as set, and the line goes on from where the last ended.
  bitmap->GetCanvas().LineTo(10, 8);
  for (int y = 3; y < 8; ++y) EXPECT_EQ(PixelAt(*bitmap, 10, y), plat::clRed) << y;
  EXPECT_EQ(PixelAt(*bitmap, 10, 8), plat::clWhite);
  EXPECT_EQ(Count(*bitmap, {0, 0, 20, 20}, plat::clRed), 8 + 5);
}

TEST(CanvasContract, WiderPensAreWider) {
  auto bitmap = WithLine({3, plat::clYellow}, 3, 10, 16, 10);
  for (int y = 9; y <= 11; ++y) EXPECT_EQ(PixelAt(*bitmap, 8, y), plat::clYellow) << y;
  EXPECT_EQ(PixelAt(*bitmap, 8, 7), plat::clWhite);
  EXPECT_EQ(PixelAt(*bitmap, 8, 13), plat::clWhite);
}

TEST(CanvasContract, WidePensEndAtTheirEndPoint) {
  auto bitmap = NewBitmap(20, 20);
  plat::Canvas& canvas = bitmap->GetCanvas();
  for (int width : {2, 3}) {
    canvas.pen = {width, plat::clYellow};
    canvas.MoveTo(10, 15);
    canvas.LineTo(10, 5);  // upwards, like a hand at 12 o'clock
    EXPECT_EQ(PixelAt(*bitmap, 10, 5), plat::clYellow) << width;
    for (int x = 7; x <= 13; ++x) EXPECT_EQ(PixelAt(*bitmap, x, 4), plat::clWhite) << width << " " << x;
  }
}

// A line's pixels row by row, relative to its first point: in row y the
// columns from left to right - 1. The pixels are GDI's.
struct Row {
  int y, left, right;
};

struct LineCase {
  int width;
  int dx, dy;  // the end point, from the first
  std::vector<Row> rows;
};

// One pixel a row, in rows 0, step, 2 * step, ..., in the columns the
// digits give.
std::vector<Row> OneARow(std::string_view columns, int step) {
  std::vector<Row> rows;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const int x = columns[i] - '0';
    rows.push_back({static_cast<int>(i) * step, x, x + 1});
  }
  return rows;
}

// Draws the line from the middle of a bitmap of its own; every pixel is
// the pen's where the rows say, and white elsewhere.
void ExpectLine(const LineCase& c) {
  const int middle = std::max(std::abs(c.dx), std::abs(c.dy)) + 6;
  auto bitmap = NewBitmap(2 * middle, 2 * middle);
  plat::Canvas& canvas = bitmap->GetCanvas();
  canvas.pen = {c.width, plat::clRed};
  canvas.MoveTo(middle, middle);
  canvas.LineTo(middle + c.dx, middle + c.dy);
  const auto listed = [&](int x, int y) {
    return std::any_of(c.rows.begin(), c.rows.end(),
                       [&](const Row& r) { return r.y == y && r.left <= x && x < r.right; });
  };
  std::string missing, extra;
  for (int y = 0; y < bitmap->Height(); ++y) {
    for (int x = 0; x < bitmap->Width(); ++x) {
      const bool set = PixelAt(*bitmap, x, y) == plat::clRed;
      if (set == listed(x - middle, y - middle)) continue;
      (set ? extra : missing) += " (" + std::to_string(x - middle) + "," + std::to_string(y - middle) + ")";
    }
  }
  EXPECT_EQ(missing, "") << "pen " << c.width << " to (" << c.dx << "," << c.dy << ") leaves these white";
  EXPECT_EQ(extra, "") << "pen " << c.width << " to (" << c.dx << "," << c.dy << ") sets these too";
}

// Whichever way it goes, a 1-pixel line keeps its first point and leaves
// out its last; halfway between two pixels it takes the one GDI takes.
TEST(CanvasContract, AThinLineKeepsItsFirstPointAndLeavesOutItsLastInEveryDirection) {
  const LineCase cases[] = {
    {1, 4, 0, {{0, 0, 4}}},  // right
    {1, 4, 2, {{0, 0, 2}, {1, 2, 4}}},  // right, shallow down
    {1, 3, 3, {{0, 0, 1}, {1, 1, 2}, {2, 2, 3}}},  // right and down
    {1, 2, 4, {{0, 0, 1}, {1, 0, 1}, {2, 1, 2}, {3, 1, 2}}},  // down, steep right
    {1, 0, 4, {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}}},  // down
    {1, -2, 4, {{0, 0, 1}, {1, -1, 0}, {2, -1, 0}, {3, -2, -1}}},  // down, steep left
    {1, -3, 3, {{0, 0, 1}, {1, -1, 0}, {2, -2, -1}}},  // left and down
    {1, -4, 2, {{0, -1, 1}, {1, -3, -1}}},  // left, shallow down
    {1, -4, 0, {{0, -3, 1}}},  // left
    {1, -4, -2, {{-2, -3, -2}, {-1, -2, 0}, {0, 0, 1}}},  // left, shallow up
    {1, -3, -3, {{-2, -2, -1}, {-1, -1, 0}, {0, 0, 1}}},  // left and up
    {1, -2, -4, {{-3, -2, -1}, {-2, -1, 0}, {-1, -1, 0}, {0, 0, 1}}},  // up, steep left
    {1, 0, -4, {{-3, 0, 1}, {-2, 0, 1}, {-1, 0, 1}, {0, 0, 1}}},  // up
    {1, 2, -4, {{-3, 1, 2}, {-2, 1, 2}, {-1, 0, 1}, {0, 0, 1}}},  // up, steep right
    {1, 3, -3, {{-2, 2, 3}, {-1, 1, 2}, {0, 0, 1}}},  // right and up
    {1, 4, -2, {{-2, 3, 4}, {-1, 1, 3}, {0, 0, 1}}},  // right, shallow up
  };
  for (const LineCase& c : cases) ExpectLine(c);
}

// The second hand, 72 pixels long, at 00, 15, 30 and 45 seconds and at 1
// second: its tip is left out.
TEST(CanvasContract, TheSecondHandLeavesOutItsTip) {
  const std::string straight(72, '0');
  const LineCase cases[] = {
      {1, 0, -72, OneARow(straight, -1)},
      {1, 72, 0, {{0, 0, 72}}},
      {1, 0, 72, OneARow(straight, 1)},
      {1, -72, 0, {{0, -71, 1}}},
      {1, 7, -71, OneARow("00000011111111112222222222333333333344444444445555555555666666666677777", -1)},
  };
  for (const LineCase& c : cases) ExpectLine(c);
}

// Pens 2 and 3 wide, as the minute and the hour hand: GDI's pixels in
// every direction, the ends flat at the end points.
TEST(CanvasContract, WidePensCoverTheirPixelsInEveryDirection) {
  const LineCase cases[] = {
    {2, 4, 0, {{-1, 0, 4}, {0, 0, 4}}},  // right
    {2, 4, 2, {{0, 1, 3}, {1, 0, 5}, {2, 2, 5}}},  // right, shallow down
    {2, 3, 3, {{0, 0, 2}, {1, -1, 3}, {2, 0, 4}, {3, 1, 3}}},  // right and down
    {2, 2, 4, {{0, -1, 2}, {1, 0, 2}, {2, 0, 3}, {3, 1, 3}}},  // down, steep right
    {2, 0, 4, {{0, -1, 1}, {1, -1, 1}, {2, -1, 1}, {3, -1, 1}}},  // down
    {2, -2, 4, {{1, -1, 1}, {2, -2, 1}, {3, -2, 0}, {4, -3, 0}}},  // down, steep left
    {2, -3, 3, {{0, -2, 0}, {1, -3, 1}, {2, -4, 0}, {3, -3, -1}}},  // left and down
    {2, -4, 2, {{0, -2, 1}, {1, -4, 1}, {2, -3, -1}}},  // left, shallow down
    {2, -4, 0, {{-1, -4, 0}, {0, -4, 0}}},  // left
    {2, -4, -2, {{-2, -3, -1}, {-1, -4, 1}, {0, -2, 1}}},  // left, shallow up
    {2, -3, -3, {{-3, -3, -1}, {-2, -4, 0}, {-1, -3, 1}, {0, -2, 0}}},  // left and up
    {2, -2, -4, {{-4, -3, 0}, {-3, -2, 0}, {-2, -2, 1}, {-1, -1, 1}}},  // up, steep left
    {2, 0, -4, {{-4, -1, 1}, {-3, -1, 1}, {-2, -1, 1}, {-1, -1, 1}}},  // up
    {2, 2, -4, {{-3, 1, 3}, {-2, 0, 3}, {-1, 0, 2}, {0, -1, 2}}},  // up, steep right
    {2, 3, -3, {{-3, 1, 3}, {-2, 0, 4}, {-1, -1, 3}, {0, 0, 2}}},  // right and up
    {2, 4, -2, {{-2, 2, 5}, {-1, 0, 5}, {0, 1, 3}}},  // right, shallow up
    {3, 4, 0, {{-1, 0, 4}, {0, 0, 4}, {1, 0, 4}}},  // right
    {3, 4, 2, {{-1, 1, 3}, {0, 0, 5}, {1, -1, 5}, {2, 1, 4}}},  // right, shallow down
    {3, 3, 3, {{-1, 1, 3}, {0, 0, 4}, {1, -1, 5}, {2, 0, 4}, {3, 1, 3}}},  // right and down
    {3, 2, 4, {{0, 1, 3}, {1, -1, 3}, {2, 0, 4}, {3, 0, 4}, {4, 1, 3}}},  // down, steep right
    {3, 0, 4, {{0, -1, 2}, {1, -1, 2}, {2, -1, 2}, {3, -1, 2}}},  // down
    {3, -2, 4, {{0, -1, 1}, {1, -2, 2}, {2, -2, 2}, {3, -3, 1}, {4, -1, 1}}},  // down, steep left
    {3, -3, 3, {{0, -2, 0}, {1, -3, 1}, {2, -4, 2}, {3, -3, 1}, {4, -2, 0}}},  // left and down
    {3, -4, 2, {{0, -3, 0}, {1, -5, 1}, {2, -4, 1}, {3, -3, -1}}},  // left, shallow down
    {3, -4, 0, {{-1, -4, 0}, {0, -4, 0}, {1, -4, 0}}},  // left
    {3, -4, -2, {{-3, -3, -1}, {-2, -4, 1}, {-1, -5, 1}, {0, -3, 0}}},  // left, shallow up
    {3, -3, -3, {{-4, -2, 0}, {-3, -3, 1}, {-2, -4, 2}, {-1, -3, 1}, {0, -2, 0}}},  // left and up
    {3, -2, -4, {{-4, -1, 1}, {-3, -3, 1}, {-2, -2, 2}, {-1, -2, 2}, {0, -1, 1}}},  // up, steep left
    {3, 0, -4, {{-4, -1, 2}, {-3, -1, 2}, {-2, -1, 2}, {-1, -1, 2}}},  // up
    {3, 2, -4, {{-4, 1, 3}, {-3, 0, 4}, {-2, 0, 4}, {-1, -1, 3}, {0, 1, 3}}},  // up, steep right
    {3, 3, -3, {{-3, 1, 3}, {-2, 0, 4}, {-1, -1, 5}, {0, 0, 4}, {1, 1, 3}}},  // right and up
    {3, 4, -2, {{-2, 1, 4}, {-1, -1, 5}, {0, 0, 5}, {1, 1, 3}}},  // right, shallow up
  };
  for (const LineCase& c : cases) ExpectLine(c);
}

TEST(CanvasContract, EllipseIsInscribedWithRightAndBottomExclusive) {
  auto bitmap = NewBitmap(20, 20);
  plat::Canvas& canvas = bitmap->GetCanvas();
  canvas.pen = {1, plat::clGray};
  canvas.brush = {plat::BrushStyle::Solid, plat::clGray};
  canvas.Ellipse(5, 5, 15, 15);
  EXPECT_EQ(PixelAt(*bitmap, 10, 10), plat::clGray);
  EXPECT_EQ(PixelAt(*bitmap, 10, 5), plat::clGray);
  EXPECT_EQ(PixelAt(*bitmap, 10, 14), plat::clGray);
  EXPECT_EQ(PixelAt(*bitmap, 5, 10), plat::clGray);
  EXPECT_EQ(PixelAt(*bitmap, 14, 10), plat::clGray);
  EXPECT_EQ(PixelAt(*bitmap, 10, 15), plat::clWhite);
  EXPECT_EQ(PixelAt(*bitmap, 15, 10), plat::clWhite);
  EXPECT_EQ(PixelAt(*bitmap, 10, 4), plat::clWhite);
  EXPECT_EQ(PixelAt(*bitmap, 4, 10), plat::clWhite);
  EXPECT_EQ(PixelAt(*bitmap, 5, 5), plat::clWhite);  // the corner is outside
}

// GDI's pixels for ellipses, pen and brush, measured: the outline runs
// through the pixels nearest the inscribed ellipse, a wide pen reaching
// past the box on its left and top by width / 2 and on its right and
// bottom by the rest, less one; the brush fills what the pen leaves.
TEST(CanvasContract, EllipsesSetGdisPixels) {
  struct Case {
    int width, height, penWidth;
    bool solid;
    std::vector<Row> pen, brush;  // relative to the box's top left
  } cases[] = {
      {4, 4, 3, true, {{-1, 0, 5}, {0, -1, 5}, {1, -1, 5}, {2, -1, 5}, {3, -1, 5}, {4, 0, 5}}, {}},  // the centre dot
      {4, 4, 2, false, {{-1, 0, 3}, {0, -1, 4}, {1, -1, 4}, {2, -1, 4}, {3, -1, 4}}, {}},
      {4, 4, 1, true, {{0, 1, 3}, {1, 0, 1}, {1, 3, 4}, {2, 0, 1}, {2, 3, 4}, {3, 1, 3}}, {{1, 1, 3}, {2, 1, 3}}},
      {5, 7, 3, true, {{-2, 2, 4}, {-1, 1, 5}, {0, 0, 6}, {1, -1, 6}, {2, -1, 6}, {3, -1, 6}, {4, -1, 6}, {5, -1, 6}, {6, 0, 6}, {7, 1, 5}, {8, 2, 4}}, {}},
      {9, 6, 2, true, {{-1, 1, 7}, {0, 0, 8}, {1, -1, 3}, {1, 5, 9}, {2, -1, 2}, {2, 6, 9}, {3, -1, 2}, {3, 6, 9}, {4, -1, 9}, {5, 0, 8}}, {{1, 3, 5}, {2, 2, 6}, {3, 2, 6}}},
      {8, 8, 3, false, {{-1, 1, 8}, {0, 0, 9}, {1, -1, 9}, {2, -1, 4}, {2, 5, 9}, {3, -1, 3}, {3, 6, 9}, {4, -1, 3}, {4, 6, 9}, {5, -1, 4}, {5, 5, 9}, {6, -1, 9}, {7, 0, 9}, {8, 1, 8}}, {}},
      {11, 7, 1, true, {{0, 3, 8}, {1, 1, 3}, {1, 8, 10}, {2, 0, 1}, {2, 10, 11}, {3, 0, 1}, {3, 10, 11}, {4, 0, 1}, {4, 10, 11}, {5, 1, 3}, {5, 8, 10}, {6, 3, 8}}, {{1, 3, 8}, {2, 1, 10}, {3, 1, 10}, {4, 1, 10}, {5, 3, 8}}},
      {6, 10, 3, true, {{-1, 1, 6}, {0, 0, 7}, {1, -1, 7}, {2, -1, 7}, {3, -1, 3}, {3, 4, 7}, {4, -1, 2}, {4, 4, 7}, {5, -1, 2}, {5, 4, 7}, {6, -1, 3}, {6, 4, 7}, {7, -1, 7}, {8, -1, 7}, {9, 0, 7}, {10, 1, 6}}, {{3, 3, 4}, {4, 2, 4}, {5, 2, 4}, {6, 3, 4}}},
      {2, 5, 3, true, {{-1, -1, 3}, {0, -1, 3}, {1, -1, 3}, {2, -1, 3}, {3, -1, 3}, {4, -1, 3}, {5, -1, 3}}, {}},  // thin: the box's outline
  };
  for (const Case& c : cases) {
    constexpr int kAt = 6;
    auto bitmap = NewBitmap(c.width + 2 * kAt, c.height + 2 * kAt);
    plat::Canvas& canvas = bitmap->GetCanvas();
    canvas.pen = {c.penWidth, plat::clRed};
    canvas.brush = {c.solid ? plat::BrushStyle::Solid : plat::BrushStyle::Clear, plat::clYellow};
    canvas.Ellipse(kAt, kAt, kAt + c.width, kAt + c.height);
    const auto in = [](const std::vector<Row>& rows, int x, int y) {
      return std::any_of(rows.begin(), rows.end(), [&](const Row& r) { return r.y == y && r.left <= x && x < r.right; });
    };
    std::string wrong;
    for (int y = 0; y < bitmap->Height(); ++y) {
      for (int x = 0; x < bitmap->Width(); ++x) {
        const plat::Color want = in(c.pen, x - kAt, y - kAt)     ? plat::clRed
                                 : in(c.brush, x - kAt, y - kAt) ? plat::clYellow
                                                                 : plat::clWhite;
        if (PixelAt(*bitmap, x, y) != want) wrong += " (" + std::to_string(x - kAt) + "," + std::to_string(y - kAt) + ")";
      }
    }
    EXPECT_EQ(wrong, "") << c.width << " x " << c.height << " pen " << c.penWidth << (c.solid ? " solid" : " clear");
  }
}

TEST(CanvasContract, TheBrushFillsAndAClearBrushLeavesTheInside) {
  for (plat::BrushStyle style : {plat::BrushStyle::Solid, plat::BrushStyle::Clear}) {
    auto bitmap = NewBitmap(20, 20);
    Fill(*bitmap, kBlue);
    plat::Canvas& canvas = bitmap->GetCanvas();
    canvas.pen = {1, plat::clRed};
    canvas.brush = {style, plat::clYellow};
    canvas.Ellipse(2, 2, 18, 18);
    const bool solid = style == plat::BrushStyle::Solid;
    EXPECT_EQ(PixelAt(*bitmap, 10, 10), solid ? plat::clYellow : kBlue) << solid;
    EXPECT_EQ(PixelAt(*bitmap, 10, 2), plat::clRed) << solid;
    EXPECT_EQ(PixelAt(*bitmap, 0, 0), kBlue) << solid;
  }
}

// Dots are drawn again at every refresh, over whatever lies there: each
// time they must give the very pixels of the first time, on any
// background, wherever the dot lies, even partly off the bitmap.
TEST(CanvasContract, TheSameEllipseGivesTheSamePixelsEveryTime) {
  struct Case {
    plat::Rect box;
    int penWidth;
    plat::BrushStyle brush;
  } cases[] = {{{10, 10, 14, 14}, 3, plat::BrushStyle::Solid}, {{10, 10, 14, 14}, 1, plat::BrushStyle::Solid},
               {{5, 7, 14, 13}, 2, plat::BrushStyle::Clear},   {{-2, -1, 3, 4}, 3, plat::BrushStyle::Solid},
               {{36, 26, 43, 33}, 1, plat::BrushStyle::Clear}};
  const auto background = [](plat::Bitmap& bitmap) {
    plat::Canvas& canvas = bitmap.GetCanvas();
    for (int y = 0; y < bitmap.Height(); ++y) {
      for (int x = 0; x < bitmap.Width(); ++x) {
        canvas.pen = {1, {static_cast<std::uint8_t>(x * 6), static_cast<std::uint8_t>(y * 8), 90}};
        canvas.MoveTo(x, y);
        canvas.LineTo(x + 1, y);
      }
    }
  };
  for (const Case& c : cases) {
    const auto draw = [&](plat::Bitmap& bitmap, int times) {
      plat::Canvas& canvas = bitmap.GetCanvas();
      for (int i = 0; i < times; ++i) {
        canvas.pen = {c.penWidth, plat::clGray};
        canvas.brush = {c.brush, plat::clYellow};
        canvas.Ellipse(c.box.left, c.box.top, c.box.right, c.box.bottom);
        // Another dot between, in other colours, somewhere else.
        canvas.pen = {1, plat::clRed};
        canvas.brush = {plat::BrushStyle::Solid, plat::clRed};
        canvas.Ellipse(30, 2, 34, 6);
      }
    };
    auto once = NewBitmap(40, 30), thrice = NewBitmap(40, 30);
    background(*once);
    background(*thrice);
    draw(*once, 1);
    draw(*thrice, 3);
    EXPECT_EQ(Differing(*once, *thrice), 0) << c.box.left << "," << c.box.top << " pen " << c.penWidth;
    EXPECT_GT(Count(*once, {0, 0, 40, 30}, plat::clGray), 0) << c.box.left << "," << c.box.top;
  }
}

TEST(CanvasContract, CopyRectIsOneToOne) {
  auto from = NewBitmap(10, 10), to = NewBitmap(30, 30);
  Fill(*from, {1, 2, 3});
  plat::Canvas& source = from->GetCanvas();
  source.pen = {1, {200, 100, 50}};
  source.MoveTo(4, 6);
  source.LineTo(5, 6);
  to->GetCanvas().CopyRect({10, 12, 20, 22}, source, {0, 0, 10, 10});
  EXPECT_EQ(PixelAt(*to, 14, 18), (plat::Color{200, 100, 50}));
  EXPECT_EQ(PixelAt(*to, 10, 12), (plat::Color{1, 2, 3}));
  EXPECT_EQ(PixelAt(*to, 19, 21), (plat::Color{1, 2, 3}));
  EXPECT_EQ(Count(*to, {10, 12, 20, 22}, {1, 2, 3}), 99);
  EXPECT_EQ(PixelAt(*to, 20, 22), plat::clWhite);
  EXPECT_EQ(PixelAt(*to, 9, 12), plat::clWhite);
  EXPECT_EQ(PixelAt(*to, 10, 11), plat::clWhite);
  // Drawing on the copy leaves its source as it was.
  to->GetCanvas().pen = {1, plat::clRed};
  to->GetCanvas().MoveTo(10, 12);
  to->GetCanvas().LineTo(20, 12);
  EXPECT_EQ(Count(*from, {0, 0, 10, 10}, {1, 2, 3}), 99);
}

TEST(CanvasContract, TextIsMeasuredInTheCanvasFont) {
  auto bitmap = NewBitmap(10, 10);
  plat::Canvas& canvas = bitmap->GetCanvas();
  canvas.font = {"Verdana", false, 40, plat::clWhite};
  const int width = canvas.TextWidth("Q\xd8");
  const int height = canvas.TextHeight("Q\xd8");
  EXPECT_GT(width, 40);
  EXPECT_GT(height, 40);
  EXPECT_GT(canvas.TextWidth("Q\xd8Q\xd8"), width);
  EXPECT_EQ(canvas.TextWidth("Q\xd8"), width);  // the font stays as set
  canvas.font.size = 20;
  EXPECT_LT(canvas.TextWidth("Q\xd8"), width);
  EXPECT_LT(canvas.TextHeight("Q\xd8"), height);
}

// With a clear brush only the glyphs are painted, the picture shows between
// them; with a solid one the text's box is the brush's. Inside the glyphs
// the font's colour is exact; their edges may be blended.
TEST(CanvasContract, TextPaintsItsGlyphsAndWithASolidBrushItsBox) {
  for (plat::BrushStyle style : {plat::BrushStyle::Clear, plat::BrushStyle::Solid}) {
    const bool solid = style == plat::BrushStyle::Solid;
    auto bitmap = NewBitmap(300, 100);
    Fill(*bitmap, kBlue);
    plat::Canvas& canvas = bitmap->GetCanvas();
    canvas.font = {"Verdana", false, 40, plat::clWhite};
    canvas.brush = {style, plat::clRed};
    const int width = canvas.TextWidth("Q\xd8");
    const int height = canvas.TextHeight("Q\xd8");
    canvas.TextOut(10, 10, "Q\xd8");
    const plat::Rect box{10, 10, 10 + width, 10 + height};
    const int white = Count(*bitmap, box, plat::clWhite);
    EXPECT_GT(white, 100) << solid;
    if (solid) {
      EXPECT_EQ(Count(*bitmap, box, kBlue), 0);
      EXPECT_GT(Count(*bitmap, box, plat::clRed), white);
    } else {
      EXPECT_GT(Count(*bitmap, box, kBlue), white);  // the picture shows between the letters
      EXPECT_EQ(Count(*bitmap, box, plat::clRed), 0);
    }
    // Nothing well away from the text.
    EXPECT_EQ(Count(*bitmap, {0, 0, 300, 5}, kBlue), 300 * 5) << solid;
    EXPECT_EQ(Count(*bitmap, {10 + width + 10, 0, 300, 100}, kBlue), (300 - 20 - width) * 100) << solid;
  }
}

TEST(CanvasContract, TheSameTextGivesTheSamePixelsWhereverItStands) {
  auto here = NewBitmap(300, 80), there = NewBitmap(300, 80);
  for (plat::Bitmap* bitmap : {here.get(), there.get()}) {
    Fill(*bitmap, kBlue);
    plat::Canvas& canvas = bitmap->GetCanvas();
    canvas.font = {"Verdana", true, 30, plat::clYellow};
    canvas.brush.style = plat::BrushStyle::Clear;
  }
  here->GetCanvas().TextOut(10, 10, "12:00");
  there->GetCanvas().TextOut(140, 20, "12:00");
  const int width = here->GetCanvas().TextWidth("12:00");
  const int height = here->GetCanvas().TextHeight("12:00");
  ASSERT_LT(width, 150);
  int differing = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) differing += !(PixelAt(*here, 10 + x, 10 + y) == PixelAt(*there, 140 + x, 20 + y));
  }
  EXPECT_GT(Count(*here, {0, 0, 300, 80}, plat::clYellow), 50);
  EXPECT_EQ(differing, 0);
}

}  // namespace
