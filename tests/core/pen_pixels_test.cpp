// The pixels of lines and ellipses, straight from the span functions: thin
// and axis-parallel lines worked out by hand from how GDI steps (first
// point in, last out, halfway pixels taken towards the smaller minor
// coordinate), slanted wide ones and ellipses as measured on GDI.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pen_pixels.h"

namespace {

using pen::Span;
using Pixels = std::set<std::pair<int, int>>;  // (x, y)

// The pixels of the spans, moved by (dx, dy).
Pixels Expand(const std::vector<Span>& spans, int dx = 0, int dy = 0) {
  Pixels pixels;
  for (const Span& s : spans) {
    for (int x = s.left; x < s.right; ++x) pixels.insert({x + dx, s.y + dy});
  }
  return pixels;
}

std::string Listed(const Pixels& pixels) {
  std::string text;
  for (const auto& [x, y] : pixels) text += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
  return text;
}

// What got has that want has not, and the other way round.
void ExpectSame(const Pixels& got, const Pixels& want, const std::string& what) {
  Pixels extra, missing;
  for (const auto& p : got) {
    if (!want.count(p)) extra.insert(p);
  }
  for (const auto& p : want) {
    if (!got.count(p)) missing.insert(p);
  }
  EXPECT_EQ(Listed(missing), "") << what << " leaves these out";
  EXPECT_EQ(Listed(extra), "") << what << " sets these too";
}

struct LineCase {
  const char* what;
  int x, y;    // the first point
  int dx, dy;  // the last, from the first
  int width;
  std::vector<Span> rows;  // relative to the first point
};

TEST(PenPixels, LinesSetGdisPixels) {
  const LineCase cases[] = {
      {"thin, right", 5, 2, 4, 0, 1, {{0, 0, 4}}},
      {"thin, up: the top left out", 3, 5, 0, -4, 1, {{0, 0, 1}, {-1, 0, 1}, {-2, 0, 1}, {-3, 0, 1}}},
      // Every other pixel lies halfway between two rows.
      {"thin, shallow down", 0, 0, 6, 3, 1, {{0, 0, 2}, {1, 2, 4}, {2, 4, 6}}},
      {"thin, the same line back", 6, 3, -6, -3, 1, {{0, 0, 1}, {-1, -2, 0}, {-2, -4, -2}, {-3, -5, -4}}},
      {"thin, steep left", 0, 0, -3, 6, 1,
       {{0, 0, 1}, {1, -1, 0}, {2, -1, 0}, {3, -2, -1}, {4, -2, -1}, {5, -3, -2}}},
      {"thin, steep right, up", -7, -9, 3, -6, 1,
       {{0, 0, 1}, {-1, 0, 1}, {-2, 1, 2}, {-3, 1, 2}, {-4, 2, 3}, {-5, 2, 3}}},
      // Along an axis a wide pen covers from the smaller end up to the
      // larger, width / 2 above (left of) the line and the rest below.
      {"2 wide, right", 0, 0, 5, 0, 2, {{-1, 0, 5}, {0, 0, 5}}},
      {"3 wide, left: the end in, the start out", 5, 0, -5, 0, 3, {{-1, -5, 0}, {0, -5, 0}, {1, -5, 0}}},
      {"2 wide, up", 2, 7, 0, -5, 2, {{-5, -1, 1}, {-4, -1, 1}, {-3, -1, 1}, {-2, -1, 1}, {-1, -1, 1}}},
      {"3 wide, down", -4, -3, 0, 3, 3, {{0, -1, 2}, {1, -1, 2}, {2, -1, 2}}},
      // Measured on GDI.
      {"2 wide, right and down", 0, 0, 3, 3, 2, {{0, 0, 2}, {1, -1, 3}, {2, 0, 4}, {3, 1, 3}}},
      {"3 wide, up, steep left", -11, -13, -2, -4, 3,
       {{-4, -1, 1}, {-3, -3, 1}, {-2, -2, 2}, {-1, -2, 2}, {0, -1, 1}}},
      {"3 wide, right, shallow down", 30, 1, 4, 2, 3, {{-1, 1, 3}, {0, 0, 5}, {1, -1, 5}, {2, 1, 4}}},
      {"no length", 4, 4, 0, 0, 3, {}},
  };
  for (const LineCase& c : cases) {
    ExpectSame(Expand(pen::LineSpans(c.x, c.y, c.x + c.dx, c.y + c.dy, c.width)),
               Expand(c.rows, c.x, c.y), c.what);
  }
}

struct EllipseCase {
  const char* what;
  int left, top, width, height, penWidth;
  std::vector<Span> outline, inside;  // relative to the box's top left
};

// Measured on GDI: the pen's pixels, and the brush's where the pen leaves
// the inside.
TEST(PenPixels, EllipsesSetGdisPixels) {
  const EllipseCase cases[] = {
      {"4 x 4, thin", 0, 0, 4, 4, 1,
       {{0, 1, 3}, {1, 0, 1}, {1, 3, 4}, {2, 0, 1}, {2, 3, 4}, {3, 1, 3}},
       {{1, 1, 3}, {2, 1, 3}}},
      {"4 x 4, 3 wide: all pen", -3, -2, 4, 4, 3,
       {{-1, 0, 5}, {0, -1, 5}, {1, -1, 5}, {2, -1, 5}, {3, -1, 5}, {4, 0, 5}},
       {}},
      {"11 x 7, thin", 20, 10, 11, 7, 1,
       {{0, 3, 8}, {1, 1, 3}, {1, 8, 10}, {2, 0, 1}, {2, 10, 11}, {3, 0, 1}, {3, 10, 11},
        {4, 0, 1}, {4, 10, 11}, {5, 1, 3}, {5, 8, 10}, {6, 3, 8}},
       {{1, 3, 8}, {2, 1, 10}, {3, 1, 10}, {4, 1, 10}, {5, 3, 8}}},
      {"9 x 6, 2 wide", 5, 5, 9, 6, 2,
       {{-1, 1, 7}, {0, 0, 8}, {1, -1, 3}, {1, 5, 9}, {2, -1, 2}, {2, 6, 9}, {3, -1, 2}, {3, 6, 9},
        {4, -1, 9}, {5, 0, 8}},
       {{1, 3, 5}, {2, 2, 6}, {3, 2, 6}}},
      {"2 x 5, 3 wide: the box's outline", 0, 0, 2, 5, 3,
       {{-1, -1, 3}, {0, -1, 3}, {1, -1, 3}, {2, -1, 3}, {3, -1, 3}, {4, -1, 3}, {5, -1, 3}},
       {}},
      {"no width", 3, 3, 0, 5, 1, {}, {}},
  };
  for (const EllipseCase& c : cases) {
    const pen::EllipsePixels got =
        pen::EllipseSpans(c.left, c.top, c.left + c.width, c.top + c.height, c.penWidth);
    const std::string what = std::string(c.what) + ", ";
    ExpectSame(Expand(got.outline), Expand(c.outline, c.left, c.top), what + "outline");
    ExpectSame(Expand(got.inside), Expand(c.inside, c.left, c.top), what + "inside");
  }
}

}  // namespace
