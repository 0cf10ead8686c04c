// The pixels a solid pen sets for a line or an ellipse, the way Windows'
// GDI sets them, so that every canvas draws the hands and dots alike.
//
// A 1-pixel pen steps along the line's longer axis from its first point
// and leaves out the last, whatever the direction. Where the line passes
// exactly between two pixels, GDI takes the one further along the shorter
// axis for some directions and the nearer one for the others; the same
// choice is made here.
//
// A wider pen covers a quadrilateral with flat ends at the end points: a
// line along an axis covers the rows (or columns) from the smaller end
// coordinate up to, not including, the larger one, width/2 pixels to the
// left of (above) the line and the rest to its right (below). A slanted
// line's four corners lie half the width to either side of its end
// points, across the line, rounded to whole pixels; the pixels inside are
// those whose top-left corner lies inside, counting the quadrilateral's
// left and top edges in and its right and bottom edges out.
#pragma once

#include <vector>

namespace pen {

// Pixels left to right on one row, right exclusive.
struct Span {
  int y = 0;
  int left = 0;
  int right = 0;
  friend bool operator==(const Span&, const Span&) = default;
};

// The pixels a solid pen of that width sets for a line from (x1, y1) to
// (x2, y2), as spans in no particular order; none for a line of no length.
std::vector<Span> LineSpans(int x1, int y1, int x2, int y2, int width);

// What Ellipse sets for a box, right and bottom out, the way GDI sets it:
// the outline a pen of that width draws and the inside the brush fills,
// each as spans. The outline runs through the pixels nearest the inscribed
// ellipse; a wide pen covers a flat-ended segment from each of them to the
// next, mitred where two meet. The inside spans each row between the
// outline's pixels, less what the pen covers. A box 2 pixels wide or high
// or less gets the box's own outline.
struct EllipsePixels {
  std::vector<Span> outline;
  std::vector<Span> inside;
};
EllipsePixels EllipseSpans(int left, int top, int right, int bottom, int width);

}  // namespace pen
