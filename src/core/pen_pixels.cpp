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

// One side of a wide segment: its corner on the one side of the line and
// its corner on the other, and the segment's direction.
struct Face {
  Point start, end;
  int dx, dy;
};

// The pixels a wide pen covers for one segment, with flat ends, and the
// segment's faces at its first and its last point; none for a segment of
// no length.
bool WideSegment(Point a, Point b, int width, std::vector<Span>& spans, Face& first, Face& last) {
  const int dx = b.x - a.x, dy = b.y - a.y;
  if (dx == 0 && dy == 0) return false;
  if (dy == 0) {
    const int top = a.y - width / 2, left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    for (int y = top; y < top + width; ++y) spans.push_back({y, left, right});
    if (dx > 0) {
      first = {{left, top + width}, {left, top}, dx, dy};
      last = {{right - 1, top}, {right - 1, top + width}, dx, dy};
    } else {
      first = {{right, top}, {right, top + width}, dx, dy};
      last = {{left + 1, top + width}, {left + 1, top}, dx, dy};
    }
    return true;
  }
  if (dx == 0) {
    const int left = a.x - width / 2, top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
    for (int y = top; y < bottom; ++y) spans.push_back({y, left, left + width});
    if (dy > 0) {
      first = {{left, top}, {left + width, top}, dx, dy};
      last = {{left + width, bottom - 1}, {left, bottom - 1}, dx, dy};
    } else {
      first = {{left + width, bottom}, {left, bottom}, dx, dy};
      last = {{left, top + 1}, {left + width, top + 1}, dx, dy};
    }
    return true;
  }
  // How far the pen's width reaches along x and along y, across the line;
  // one side takes the half rounded from half a pixel more.
  const double length = std::hypot(dx, dy);
  const double acrossX = width * std::abs(dy) / length;
  const double acrossY = width * std::abs(dx) / length;
  Point narrow{RoundHalfAway(acrossX / 2), RoundHalfAway(acrossY / 2)};
  Point wide{RoundHalfAway((acrossX + 1) / 2), RoundHalfAway((acrossY + 1) / 2)};
  if (dx < 0) {
    narrow.y = -narrow.y;
    wide.y = -wide.y;
  }
  if (dy < 0) {
    std::swap(narrow, wide);
    narrow.x = -narrow.x;
    wide.x = -wide.x;
  }
  const Point corners[4] = {{a.x - narrow.x, a.y + narrow.y},
                            {a.x + wide.x, a.y - wide.y},
                            {b.x + wide.x, b.y - wide.y},
                            {b.x - narrow.x, b.y + narrow.y}};
  FillPolygon(corners, 4, spans);
  first = {corners[0], corners[1], dx, dy};
  last = {corners[2], corners[3], dx, dy};
  return true;
}

// The corner between two segments meeting at a point: mitred, the outer
// edges carried on to where they cross; bevelled where they run on in one
// line.
void Join(const Face& in, const Face& out, std::vector<Span>& spans) {
  const Face* f1 = &in;
  const Face* f2 = &out;
  long long det = static_cast<long long>(f1->dx) * f2->dy - static_cast<long long>(f1->dy) * f2->dx;
  if (det == 0) {
    const Point bevel[4] = {in.start, out.end, in.end, out.start};
    FillPolygon(bevel, 4, spans);
    return;
  }
  if (det < 0) {
    std::swap(f1, f2);
    det = -det;
  }
  // Where the edge through f1's start and the edge through f2's end cross.
  const Point p = f1->start, q = f2->end;
  const double u = static_cast<double>(static_cast<long long>(q.x) * f2->dy - static_cast<long long>(q.y) * f2->dx) / det;
  const double v = static_cast<double>(static_cast<long long>(p.x) * f1->dy - static_cast<long long>(p.y) * f1->dx) / det;
  const Point tip{RoundHalfAway(u * f1->dx - v * f2->dx), RoundHalfAway(u * f1->dy - v * f2->dy)};
  const Point miter[5] = {f2->start, f1->start, tip, f2->end, f1->end};
  FillPolygon(miter, 5, spans);
}

// The points of the 1-pixel outline of the ellipse in the box, in order
// around it. A quarter is found stepping from the right end of the middle
// row down to the bottom, choosing at each step the pixel nearest the
// ellipse (by the usual error term); the others are its mirror images.
std::vector<Point> OutlinePoints(int left, int top, int right, int bottom) {
  const int w = right - left, h = bottom - top;
  const long long a = w - 1, b = h - 1;
  const long long aStep = 8 * a * a, bStep = 8 * b * b;
  long long ex = 4 * b * b * (1 - a), ey = 4 * a * a * (1 + b % 2);
  long long err = ex + ey + a * a * (b % 2);
  std::vector<Point> quarter;
  for (Point p{static_cast<int>(a), h / 2}; p.x >= w / 2;) {
    quarter.push_back({left + p.x, top + p.y});
    const long long twice = 2 * err;
    if (twice >= ex) {
      --p.x;
      err += ex += bStep;
    }
    if (twice <= ey) {
      ++p.y;
      err += ey += aStep;
    }
  }
  // The bottom half: this quarter, then its mirror across the middle
  // column backwards; a middle column of odd widths only once.
  std::vector<Point> half = quarter;
  const std::size_t skipX = w % 2 ? 1 : 0;
  for (std::size_t i = quarter.size() - skipX; i-- > 0;) {
    half.push_back({left + right - 1 - quarter[i].x, quarter[i].y});
  }
  std::vector<Point> points = half;
  const std::size_t skipY = h % 2 ? 1 : 0;
  for (std::size_t i = half.size() - skipY; i-- > 0;) {
    points.push_back({half[i].x, top + bottom - 1 - half[i].y});
  }
  return points;
}

// The closed outline through the points, a wide segment from each to the
// next with a join at each point.
void ClosedWideOutline(const std::vector<Point>& points, int width, std::vector<Span>& spans) {
  const std::size_t n = points.size();
  Face first{}, previous{}, in{}, out{};
  bool any = false;
  for (std::size_t i = 0; i < n; ++i) {
    if (!WideSegment(points[i], points[(i + 1) % n], width, spans, in, out)) continue;
    if (any) {
      Join(previous, in, spans);
    } else {
      first = in;
    }
    any = true;
    previous = out;
  }
  if (any) Join(previous, first, spans);
}

// Pixels of a small area, set or not.
class Grid {
 public:
  Grid(int left, int top, int right, int bottom)
      : left_(left), top_(top), width_(right - left), height_(bottom - top),
        set_(static_cast<std::size_t>(width_) * height_, false) {}
  void Set(const std::vector<Span>& spans, bool on) {
    for (const Span& s : spans) {
      if (s.y < top_ || s.y >= top_ + height_) continue;
      for (int x = std::max(s.left, left_); x < std::min(s.right, left_ + width_); ++x) {
        set_[Index(x, s.y)] = on;
      }
    }
  }
  std::vector<Span> Spans() const {
    std::vector<Span> spans;
    for (int y = top_; y < top_ + height_; ++y) {
      for (int x = left_; x < left_ + width_; ++x) {
        if (set_[Index(x, y)]) Add(spans, x, y);
      }
    }
    return spans;
  }

 private:
  std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y - top_) * width_ + (x - left_); }
  int left_, top_, width_, height_;
  std::vector<bool> set_;
};

}  // namespace

std::vector<Span> LineSpans(int x1, int y1, int x2, int y2, int width) {
  std::vector<Span> spans;
  if (x1 == x2 && y1 == y2) return spans;
  if (width <= 1) {
    ThinLine(x1, y1, x2, y2, spans);
  } else {
    Face first, last;
    WideSegment({x1, y1}, {x2, y2}, width, spans, first, last);
  }
  return spans;
}

EllipsePixels EllipseSpans(int left, int top, int right, int bottom, int width) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  EllipsePixels pixels;
  if (left == right || top == bottom) return pixels;
  if (right - left <= 2 || bottom - top <= 2) {
    // Too thin for a curve: the box's own outline.
    const std::vector<Point> corners = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}};
    if (width <= 1) {
      for (int y = top; y < bottom; ++y) pixels.outline.push_back({y, left, right});
      return pixels;
    }
    std::vector<Span> outline;
    ClosedWideOutline(corners, width, outline);
    Grid grid(left - width - 2, top - width - 2, right + width + 2, bottom + width + 2);
    grid.Set(outline, true);
    pixels.outline = grid.Spans();
    return pixels;
  }
  const std::vector<Point> points = OutlinePoints(left, top, right, bottom);
  // The inside: on each row, from the outline's leftmost point to its
  // rightmost.
  std::vector<Span> inside;
  for (const Point& p : points) {
    auto row = std::find_if(inside.begin(), inside.end(), [&](const Span& s) { return s.y == p.y; });
    if (row == inside.end()) {
      inside.push_back({p.y, p.x, p.x + 1});
    } else {
      row->left = std::min(row->left, p.x);
      row->right = std::max(row->right, p.x + 1);
    }
  }
  std::vector<Span> outline;
  if (width <= 1) {
    for (const Point& p : points) Add(outline, p.x, p.y);
  } else {
    ClosedWideOutline(points, width, outline);
  }
  const int reach = width + 2;
  Grid grid(left - reach, top - reach, right + reach, bottom + reach);
  grid.Set(outline, true);
  pixels.outline = grid.Spans();
  Grid inner(left, top, right, bottom);
  inner.Set(inside, true);
  inner.Set(outline, false);
  pixels.inside = inner.Spans();
  return pixels;
}

}  // namespace pen
