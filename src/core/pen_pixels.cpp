#include "pen_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pen {
namespace {

// Adds the pixel (x, y), joining it to the span it continues.
void Add(std::vector<Span>& spans, int x, int y) {
  if (!spans.empty()) {
    Span& last = spans.back();
    if (last.y == y && last.right == x) {
      ++last.right;
      return;
    }
    if (last.y == y && last.left == x + 1) {
      --last.left;
      return;
    }
  }
  spans.push_back({y, x, x + 1});
}

void ThinLine(int x1, int y1, int x2, int y2, std::vector<Span>& spans) {
  const int dx = x2 - x1, dy = y2 - y1;
  const bool alongX = std::abs(dx) > std::abs(dy);
  const long long major = alongX ? std::abs(dx) : std::abs(dy);
  const long long minor = alongX ? std::abs(dy) : std::abs(dx);
  // Halfway between two pixels, a shallow line going up and a steep line
  // going left take the one further along; the others the nearer one.
  const bool further = alongX ? dy < 0 : dx < 0;
  const int stepX = dx < 0 ? -1 : 1, stepY = dy < 0 ? -1 : 1;
  for (long long i = 0; i < major; ++i) {
    // i * minor / major, rounded to the nearest whole pixel.
    const int m = static_cast<int>((2 * i * minor + major - (further ? 0 : 1)) / (2 * major));
    const int n = static_cast<int>(i);
    if (alongX) {
      Add(spans, x1 + stepX * n, y1 + stepY * m);
    } else {
      Add(spans, x1 + stepX * m, y1 + stepY * n);
    }
  }
}

int RoundHalfAway(double v) { return static_cast<int>(v > 0 ? v + 0.5 : v - 0.5); }

// The smallest whole number not below n / d, for d > 0.
long long CeilDiv(long long n, long long d) { return n >= 0 ? (n + d - 1) / d : -(-n / d); }

struct Point {
  int x, y;
};

// The pixels whose top-left corner lies inside the polygon, counting its
// left and top edges in, its right and bottom edges out; where edges
// cross, inside and outside alternate.
void FillPolygon(const Point* corners, int count, std::vector<Span>& spans) {
  int top = corners[0].y, bottom = corners[0].y;
  for (int i = 1; i < count; ++i) {
    top = std::min(top, corners[i].y);
    bottom = std::max(bottom, corners[i].y);
  }
  std::vector<long long> crossings;
  for (int y = top; y < bottom; ++y) {
    crossings.clear();
    for (int i = 0; i < count; ++i) {
      Point a = corners[i], b = corners[(i + 1) % count];
      if (a.y == b.y) continue;
      if (a.y > b.y) std::swap(a, b);
      if (y < a.y || y >= b.y) continue;
      // The first whole x at or right of where the edge crosses row y.
      crossings.push_back(a.x + CeilDiv(static_cast<long long>(b.x - a.x) * (y - a.y), b.y - a.y));
    }
    std::sort(crossings.begin(), crossings.end());
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
      if (crossings[i] < crossings[i + 1]) {
        spans.push_back({y, static_cast<int>(crossings[i]), static_cast<int>(crossings[i + 1])});
      }
    }
  }
}

void WideLine(int x1, int y1, int x2, int y2, int width, std::vector<Span>& spans) {
  const int dx = x2 - x1, dy = y2 - y1;
  if (dy == 0) {
    const int top = y1 - width / 2;
    for (int y = top; y < top + width; ++y) spans.push_back({y, std::min(x1, x2), std::max(x1, x2)});
    return;
  }
  if (dx == 0) {
    const int left = x1 - width / 2;
    for (int y = std::min(y1, y2); y < std::max(y1, y2); ++y) spans.push_back({y, left, left + width});
    return;
  }
  // How far the pen's width reaches along x and along y, across the line.
  const double length = std::hypot(dx, dy);
  const double acrossX = width * std::abs(dy) / length;
  const double acrossY = width * std::abs(dx) / length;
  // The right side (larger x) takes the half rounded from half a pixel
  // more; it lies above the line when the line runs down to the right or
  // up to the left, below it otherwise.
  const int sign = (dx > 0) == (dy > 0) ? -1 : 1;
  const Point left{-RoundHalfAway(acrossX / 2), -sign * RoundHalfAway(acrossY / 2)};
  const Point right{RoundHalfAway((acrossX + 1) / 2), sign * RoundHalfAway((acrossY + 1) / 2)};
  const Point corners[4] = {{x1 + left.x, y1 + left.y},
                            {x1 + right.x, y1 + right.y},
                            {x2 + right.x, y2 + right.y},
                            {x2 + left.x, y2 + left.y}};
  FillPolygon(corners, 4, spans);
}

}  // namespace

std::vector<Span> LineSpans(int x1, int y1, int x2, int y2, int width) {
  std::vector<Span> spans;
  if (x1 == x2 && y1 == y2) return spans;
  if (width <= 1) {
    ThinLine(x1, y1, x2, y2, spans);
  } else {
    WideLine(x1, y1, x2, y2, width, spans);
  }
  return spans;
}

}  // namespace pen
