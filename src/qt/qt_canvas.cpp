/*
 * Draws lines, ellipses, text and copied rectangles into a QImage. In an RGB32 image, shapes are
 * written straight into the rows, while text and copies that need scaling, clipping or conversion
 * go through a QPainter. That painter is opened on first need and stays open across calls, so
 * Flush has to end it before the image is read elsewhere or replaced. The font and its metrics are
 * cached side by side, and text drawing and measuring share them.
 */
#include "qt_canvas.h"

#include <QFontMetrics>
#include <QString>
#include <algorithm>
#include <cstring>

#include "builtin_fonts.h"
#include "cp1252.h"

namespace {

QColor ToQColor(plat::Color c) { return QColor(c.r, c.g, c.b); }

QString ToQString(std::string_view text) {
  const std::string utf8 = cp1252::ToUtf8(text);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace

QFont ToQFont(const plat::Font& font) { return CaptionFace(font); }

QPainter& QtCanvas::Painter() {
  if (!painter_) {
    painter_.emplace(&image_);
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, true);
  }
  return *painter_;
}

const QFont& QtCanvas::CurrentFont() {
  // The colour is left out of the comparison: TextOut sets it as the painter's pen, so a new
  // colour alone keeps the cached font and metrics.
  const bool same = fontFor_ && fontFor_->name == font.name && fontFor_->bold == font.bold &&
                    fontFor_->size == font.size;
  if (!same) {
    fontFor_ = font;
    qfont_ = ToQFont(font);
    metrics_.emplace(qfont_);
  }
  return qfont_;
}

const QFontMetrics& QtCanvas::Metrics() {
  // Called for its effect: it fills metrics_ before the dereference, and brings qfont_ up to date
  // for TextOut.
  CurrentFont();
  return *metrics_;
}

void QtCanvas::Flush() {
  if (painter_) painter_.reset();
}

void QtCanvas::MoveTo(int x, int y) { position_ = QPoint(x, y); }

void QtCanvas::Fill(const std::vector<pen::Span>& spans, plat::Color colour) {
  const QColor c = ToQColor(colour);
  if (image_.format() != QImage::Format_RGB32) {
    QPainter& painter = Painter();
    for (const pen::Span& span : spans) painter.fillRect(QRect(span.left, span.y, span.right - span.left, 1), c);
    return;
  }
  // Opaque spans are plain words in the rows: the painter's fill costs more
  // than the hands' pixels themselves. The raster painter, if one is open,
  // draws straight into the same memory.
  const quint32 word = c.rgb();
  // Raw writes have no painter to clip them, so each span is cut to the image here. The right end
  // is exclusive: a span from -3 to 5 sets columns 0 to 4.
  for (const pen::Span& span : spans) {
    if (span.y < 0 || span.y >= image_.height()) continue;
    const int left = std::max(span.left, 0), right = std::min(span.right, image_.width());
    if (left >= right) continue;
    auto* row = reinterpret_cast<quint32*>(image_.scanLine(span.y));
    std::fill(row + left, row + right, word);
  }
}

void QtCanvas::LineTo(int x, int y) {
  // GDI's pixels, not Qt's stroke: the hands must look the same on both.
  Fill(pen::LineSpans(position_.x(), position_.y(), x, y, pen.width), pen.color);
  // The end becomes the next start, so successive calls draw a connected line.
  position_ = QPoint(x, y);
}

void QtCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  // GDI's pixels, as for lines: the centre dots must match the Windows build.
  const pen::EllipsePixels pixels = pen::EllipseSpans(x1, y1, x2, y2, pen.width);
  // The outline goes last, so it wins wherever both cover a pixel.
  if (brush.style == plat::BrushStyle::Solid) Fill(pixels.inside, brush.color);
  Fill(pixels.outline, pen.color);
}

void QtCanvas::TextOut(int x, int y, std::string_view text) {
  if (text.empty()) return;
  const QFontMetrics& metrics = Metrics();
  QStaticText layout(ToQString(text));
  layout.setTextFormat(Qt::PlainText);
  layout.prepare(QTransform(), qfont_);
  QPainter& painter = Painter();
  painter.setFont(qfont_);
  // y is the top of the text, not its baseline, for the box and for drawStaticText alike.
  const QRect box(x, y, metrics.horizontalAdvance(layout.text()), metrics.height());
  if (brush.style == plat::BrushStyle::Solid) painter.fillRect(box, ToQColor(brush.color));
  painter.setPen(ToQColor(font.color));
  painter.drawStaticText(QPoint(x, y), layout);
}

int QtCanvas::TextWidth(std::string_view text) {
  return Metrics().horizontalAdvance(ToQString(text));
}

int QtCanvas::TextHeight(std::string_view /*text*/) { return Metrics().height(); }

void QtCanvas::CopyRect(const plat::Rect& dest, plat::Canvas& source, const plat::Rect& src) {
  // The cast is unchecked: source must be a QtCanvas. Its painter is ended before its pixels are
  // read.
  auto& from = static_cast<QtCanvas&>(source);
  from.Flush();
  const QRect target(dest.left, dest.top, dest.Width(), dest.Height());
  const QRect origin(src.left, src.top, src.Width(), src.Height());
  // memcpy neither clips nor scales, so both rectangles must lie inside their images and be equal
  // in size; 10 by 10 onto 20 by 20 takes the painter's way.
  const bool plain = target.size() == origin.size() && image_.rect().contains(target) &&
                     from.image_.rect().contains(origin) &&
                     image_.format() == QImage::Format_RGB32 &&
                     from.image_.format() == QImage::Format_RGB32;
  if (plain) {
    // Same size, same format: rows of pixels, no painter needed. The raster
    // painter, if one is open, draws straight into the same memory.
    for (int row = 0; row < target.height(); ++row) {
      const auto* in = reinterpret_cast<const quint32*>(from.image_.constScanLine(origin.top() + row));
      auto* out = reinterpret_cast<quint32*>(image_.scanLine(target.top() + row));
      std::memcpy(out + target.left(), in + origin.left(), static_cast<std::size_t>(target.width()) * 4);
    }
  } else {
    QPainter& painter = Painter();
    // Source replaces the target's pixels instead of blending. The mode is put back because the
    // painter stays open for later drawing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(target, from.image_, origin);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
}

void QtBitmap::SetSize(int width, int height) {
  // An unchanged size keeps the picture; any other discards it for a white one.
  if (width == image_.width() && height == image_.height()) return;
  // The painter must end before the image under it is replaced. The canvas refers to image_
  // itself, so it goes on with the new one.
  canvas_.Flush();
  image_ = QImage(std::max(0, width), std::max(0, height), QImage::Format_RGB32);
  image_.fill(Qt::white);
}
